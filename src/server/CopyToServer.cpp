/*
 * Copies a desk's database rows and picture files into a server database and reports how much was
 * copied. copy reads the source database file, points the store at the server, and refuses with a
 * StoreError when the server already holds data. Otherwise it copies rows, then picture files,
 * then moves the sequences, and commits the transaction only after all of these succeed. describe
 * turns the returned Counts into one sentence.
 */
#include "server/CopyToServer.h"

#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/PictureFileRows.h"
#include "store/ServerAddress.h"
#include "store/ServerCopy.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace server {

namespace {

qint64 copyPictureFiles(const QString &folder)
{
    qint64 copied = 0;
    // Takes only the folder's files, hidden ones included, in name order; subfolders are not
    // copied.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        QFile file(info.absoluteFilePath());
        // A file that cannot be opened throws here, so copy stops before the commit.
        if (!file.open(QIODevice::ReadOnly))
            throw store::StoreError(QStringLiteral("The picture file %1 cannot be read: %2")
                                        .arg(info.absoluteFilePath(), file.errorString()));
        store::PictureFileRows::add(info.fileName(), file.readAll());
        ++copied;
    }
    return copied;
}

} // namespace

CopyToServer::Counts CopyToServer::copy(const QString &databaseFile, const QString &picturesFolder,
                                        const store::ServerAddress &server)
{
    const store::DatabaseFile source(databaseFile);
    store::Database::useServer(server);
    if (store::ServerCopy::serverHoldsData())
        throw store::StoreError(
            QStringLiteral("The database %1 holds listings already; nothing was copied.").arg(server.shownText()));
    Counts counts;
    const store::LongStatements longer(std::chrono::minutes(30));
    store::Transaction transaction;
    counts.rows = store::ServerCopy::copyRows(source);
    counts.pictureFiles = copyPictureFiles(picturesFolder);
    // Runs only after every row and picture is in, and before the commit.
    store::ServerCopy::moveSequencesPastKeys();
    store::ServerCopy::moveSequencesPastCounters(source);
    transaction.commit();
    return counts;
}

QString CopyToServer::describe(const Counts &counts)
{
    QStringList parts;
    for (const store::ServerCopy::Count &count : counts.rows)
        parts.append(QStringLiteral("%1 %2").arg(count.count).arg(count.rows));
    // The row parts are joined by ", ", so two parts give "Copied A, B and 40 picture files."
    return QStringLiteral("Copied %1 and %2 picture files.")
        .arg(parts.join(QStringLiteral(", ")))
        .arg(counts.pictureFiles);
}

} // namespace server
