/*
 * Imports an old database into a server database by building the result in a temporary local file
 * first. run points the store at the server only long enough to refuse one that holds data. It
 * then creates the working file in a temporary folder, points the store at that file for
 * LegacyImport::run, and closes it. Only an Imported outcome is passed to copyToServer, which
 * writes rows, picture contents and sequence positions inside one transaction. Store errors
 * surface as LegacyError, and a normal return leaves the store pointed at the server.
 */
#include "legacy/ServerImport.h"

#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/PictureFileRows.h"
#include "store/Schema.h"
#include "store/ServerCopy.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace legacy {

namespace {

void refuseServerWithData(const store::ServerAddress &server)
{
    if (store::ServerCopy::serverHoldsData())
        throw LegacyError(QStringLiteral("The database %1 holds listings already. An old database is brought only "
                                         "into an empty one, so that nothing is mixed or doubled.")
                              .arg(server.shownText()));
}

QByteArray contentOf(const PictureFile &picture)
{
    QFile file(picture.source);
    if (!file.open(QIODevice::ReadOnly))
        throw LegacyError(QStringLiteral("The picture %1 could not be read: %2")
                              .arg(QDir::toNativeSeparators(picture.source), file.errorString()));
    // readAll returns whatever it managed to read, so a failure partway through shows only in
    // error() afterwards.
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw LegacyError(QStringLiteral("The picture %1 could not be read: %2")
                              .arg(QDir::toNativeSeparators(picture.source), file.errorString()));
    return content;
}

void copyToServer(const QString &staged, const QList<PictureFile> &pictures, const store::ServerAddress &server)
{
    store::Database::useServer(server);
    const store::DatabaseFile rows(staged);
    store::Transaction transaction;
    // The check is repeated inside the transaction because run's first check happened before the
    // whole import. A throw here comes before commit, so nothing is committed.
    refuseServerWithData(server);
    store::ServerCopy::copyRows(rows);
    for (const PictureFile &picture : pictures)
        store::PictureFileRows::add(picture.name, contentOf(picture));
    // The sequences are moved only after all rows are in, so that they can pass the highest copied
    // keys and the counters the staged file kept.
    store::ServerCopy::moveSequencesPastKeys();
    store::ServerCopy::moveSequencesPastCounters(rows);
    transaction.commit();
}

} // namespace

ImportReport ServerImport::run(LegacySource &source, ImportOptions options, const store::ServerAddress &server,
                               const LegacyImport::Progress &progress)
{
    try {
        store::Database::useServer(server);
        refuseServerWithData(server);

        // The folder and the staged file in it are removed when run returns, which is after
        // copyToServer has read them.
        QTemporaryDir folder;
        QString staged = folder.filePath(QStringLiteral("Kelvora.db"));
        QString error;
        if (!folder.isValid() || !store::Schema::createDatabase(staged, &error))
            throw LegacyError(QStringLiteral("A working copy for the import could not be made in %1: %2")
                                  .arg(QDir::tempPath(), folder.isValid() ? error : folder.errorString()));
        // The server is dropped before the file is located, so LegacyImport writes into the staged
        // file and never into the server.
        store::Database::useServer(std::nullopt);
        store::Database::locateFileWith([staged] { return staged; });
        // Picture files are collected into pictures instead of being copied; copyToServer then
        // stores their contents as server rows.
        options.copyPictureFiles = false;
        QList<PictureFile> pictures;
        ImportReport report = LegacyImport::run(source, options, progress, &pictures);
        // The staged file is closed before copyToServer opens it again as a DatabaseFile.
        store::Database::close();
        report.target = server.shownText();
        if (report.outcome == ImportReport::Outcome::Imported)
            copyToServer(staged, pictures, server);
        store::Database::useServer(server);
        return report;
    } catch (const store::StoreError &error) {
        throw LegacyError(error.message());
    }
}

} // namespace legacy
