/*
 * Runs the two server commands through runOnServer, which prints the command's text to stdout and
 * returns 0, or prints the StoreError to stderr and returns Failed. addressFrom turns a parse
 * failure into a StoreError, so a bad address is reported by that same catch.
 */
#include "server/ServerCommandLine.h"

#include "server/CopyToServer.h"
#include "shell/Paths.h"
#include "store/Database.h"
#include "store/ServerAddress.h"
#include "store/ServerSchema.h"
#include "store/StoreError.h"

#include <QTextStream>
#include <functional>

namespace server {

namespace {

store::ServerAddress addressFrom(const QString &text)
{
    QString error;
    const std::optional<store::ServerAddress> address = store::ServerAddress::parse(text, &error);
    if (!address)
        throw store::StoreError(error);
    return *address;
}

// Runs a command against a server; the server connection ends before the program does.
int runOnServer(const std::function<QString()> &command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        const QString done = command();
        // Both paths close the database before printing, so the connection is ended before the
        // exit code goes back.
        store::Database::close();
        out << done << Qt::endl;
        return 0;
    } catch (const store::StoreError &error) {
        store::Database::close();
        err << "Kelvora: " << error.message() << Qt::endl;
        return ServerCommandLine::Failed;
    }
}

} // namespace

int ServerCommandLine::createDatabase(const QString &address)
{
    return runOnServer([&] {
        const store::ServerAddress server = addressFrom(address);
        store::ServerSchema::create(server);
        return QStringLiteral("Kelvora's tables are made in %1.").arg(server.shownText());
    });
}

int ServerCommandLine::copyTo(const QString &address, const QString &dataFolder)
{
    return runOnServer([&] {
        const store::ServerAddress server = addressFrom(address);
        // The database file and the Pictures folder are both found inside the one dataFolder.
        const CopyToServer::Counts counts = CopyToServer::copy(shell::Paths::databaseFileIn(dataFolder),
                                                               shell::Paths::picturesFolderIn(dataFolder), server);
        return CopyToServer::describe(counts);
    });
}

} // namespace server
