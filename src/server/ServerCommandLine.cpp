#include "server/ServerCommandLine.h"

#include "backup/RestoreSwap.h"
#include "server/CopyToServer.h"
#include "shell/DataFolder.h"
#include "shell/Paths.h"
#include "store/Database.h"
#include "store/ServerAddress.h"
#include "store/ServerSchema.h"
#include "store/StoreError.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <cstring>

namespace server {

namespace {

const char *const CreateOption = "--create-server-database";
const char *const CopyOption = "--copy-to";

bool names(const char *argument, const char *option)
{
    const size_t length = std::strlen(option);
    return std::strncmp(argument, option, length) == 0 && (argument[length] == '\0' || argument[length] == '=');
}

store::ServerAddress addressFrom(const QString &text)
{
    QString error;
    const std::optional<store::ServerAddress> address = store::ServerAddress::parse(text, &error);
    if (!address)
        throw store::StoreError(error);
    return *address;
}

// The desk's data folder: the one given, or the one the program itself would use.
QString deskFolder(const QCommandLineParser &parser, const QCommandLineOption &dataFolder)
{
    if (parser.isSet(dataFolder)) {
        shell::Paths::setProgramFolder(parser.value(dataFolder));
        return shell::Paths::dataFolder();
    }
    QString unfinishedRestore;
    const QString folder =
        backup::RestoreSwap::chooseDataFolder(shell::DataFolder::places(), &unfinishedRestore).folder;
    if (!unfinishedRestore.isEmpty())
        throw store::StoreError(unfinishedRestore);
    return folder;
}

} // namespace

bool ServerCommandLine::isRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (names(argv[i], CreateOption) || names(argv[i], CopyOption))
            return true;
    }
    return false;
}

int ServerCommandLine::run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    const QCommandLineOption create(QStringLiteral("create-server-database"),
                                    QStringLiteral("Make Kelvora's tables in the empty database at ADDRESS."),
                                    QStringLiteral("ADDRESS"));
    const QCommandLineOption copyTo(QStringLiteral("copy-to"),
                                    QStringLiteral("Copy this desk's data and pictures to the database at ADDRESS."),
                                    QStringLiteral("ADDRESS"));
    const QCommandLineOption dataFolder(QStringLiteral("data-folder"),
                                        QStringLiteral("The folder that holds DB/ and Pictures/."),
                                        QStringLiteral("DIR"));
    parser.addOptions({create, copyTo, dataFolder});
    if (!parser.parse(arguments) || parser.isSet(create) == parser.isSet(copyTo)) {
        err << "Kelvora: "
            << (parser.errorText().isEmpty()
                    ? QStringLiteral("give --create-server-database ADDRESS or --copy-to ADDRESS")
                    : parser.errorText())
            << Qt::endl;
        return Usage;
    }
    try {
        if (parser.isSet(create)) {
            const store::ServerAddress address = addressFrom(parser.value(create));
            store::ServerSchema::create(address);
            out << "Kelvora's tables are made in " << address.shownText() << "." << Qt::endl;
        } else {
            const store::ServerAddress address = addressFrom(parser.value(copyTo));
            const QString folder = deskFolder(parser, dataFolder);
            const CopyToServer::Counts counts = CopyToServer::copy(shell::Paths::databaseFileIn(folder),
                                                                   shell::Paths::picturesFolderIn(folder), address);
            out << CopyToServer::describe(counts) << Qt::endl;
        }
    } catch (const store::StoreError &error) {
        store::Database::close();
        err << "Kelvora: " << error.message() << Qt::endl;
        return Failed;
    }
    store::Database::close(); // the server connection ends before the program does
    return 0;
}

} // namespace server
