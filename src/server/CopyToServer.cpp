#include "server/CopyToServer.h"

#include "store/Database.h"
#include "store/PictureFileRows.h"
#include "store/SearchKeys.h"
#include "store/ServerAddress.h"
#include "store/ServerSchema.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

namespace server {

namespace {

const QString SourceConnection = QStringLiteral("kelvora copy source");

// What is copied from each table of the file, and how it is written on the server. Search
// keys are made as they are written, so that nothing is left to make at commit.
struct CopiedTable {
    const char *read;
    const char *write;
    qint64 CopyToServer::Counts::*count;
    int foldedFrom[2]; // columns of the read whose search keys end the written values, or -1
};

const CopiedTable CopiedTables[] = {
    {"SELECT EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE FROM EMLAK ORDER BY EMLAK_ID",
     "INSERT INTO EMLAK (EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE, IL_KEY, ILCE_KEY)"
     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
     &CopyToServer::Counts::estates,
     {6, 7}},
    {"SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI ORDER BY MUSTERI_ID",
     "INSERT INTO MUSTERI (MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2, ISIM_KEY, SOYAD_KEY)"
     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
     &CopyToServer::Counts::customers,
     {1, 2}},
    {"SELECT rowid, EMLAK_ID, MUSTERI_ID FROM MUSTERI_EMLAK ORDER BY rowid",
     "INSERT INTO MUSTERI_EMLAK (rowid, EMLAK_ID, MUSTERI_ID) VALUES (?, ?, ?)",
     &CopyToServer::Counts::links,
     {-1, -1}},
    {"SELECT ID, EMLAK_ID, RESIM FROM RESIM ORDER BY ID",
     "INSERT INTO RESIM (ID, EMLAK_ID, RESIM) VALUES (?, ?, ?)",
     &CopyToServer::Counts::pictureRecords,
     {-1, -1}},
    {"SELECT rowid, DateRemoved, Address, Type, City, State, Price FROM REPORT ORDER BY rowid",
     "INSERT INTO REPORT (rowid, DateRemoved, Address, Type, City, State, Price) VALUES (?, ?, ?, ?, ?, ?, ?)",
     &CopyToServer::Counts::reportEntries,
     {-1, -1}},
};

const char *const ServerHoldsData = "SELECT 1 FROM EMLAK UNION ALL SELECT 1 FROM MUSTERI UNION ALL SELECT 1 FROM REPORT"
                                    " UNION ALL SELECT 1 FROM RESIM UNION ALL SELECT 1 FROM PICTURE_FILE LIMIT 1";

class SourceFile {
public:
    explicit SourceFile(const QString &path)
    {
        if (!QFileInfo::exists(path))
            throw store::StoreError(QStringLiteral("There is no database file at %1.").arg(path));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), SourceConnection);
        QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        url.setQuery(QStringLiteral("mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        if (!db.open())
            throw store::StoreError(QStringLiteral("The database file %1 cannot be read: %2")
                                        .arg(path, store::Database::errorText(db.lastError())));
    }
    ~SourceFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(SourceConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(SourceConnection);
    }
    SourceFile(const SourceFile &) = delete;
    SourceFile &operator=(const SourceFile &) = delete;

    QSqlQuery read(const char *sql) const
    {
        QSqlQuery query(QSqlDatabase::database(SourceConnection));
        query.setForwardOnly(true);
        if (!query.exec(QString::fromLatin1(sql)))
            throw store::StoreError(QStringLiteral("The database file cannot be read: %1")
                                        .arg(store::Database::errorText(query.lastError())));
        return query;
    }
};

qint64 copyTable(const SourceFile &source, const CopiedTable &table)
{
    QSqlQuery rows = source.read(table.read);
    qint64 copied = 0;
    while (rows.next()) {
        QVariantList values;
        const int columns = rows.record().count();
        for (int column = 0; column < columns; ++column)
            values.append(rows.value(column));
        for (const int folded : table.foldedFrom) {
            if (folded >= 0)
                values.append(store::SearchKeys::keyOf(rows.value(folded)));
        }
        store::Database::execPrepared(QString::fromLatin1(table.write), values).finish();
        ++copied;
    }
    if (rows.lastError().isValid())
        throw store::StoreError(
            QStringLiteral("The database file cannot be read: %1").arg(store::Database::errorText(rows.lastError())));
    return copied;
}

qint64 copyPictureFiles(const QString &folder)
{
    qint64 copied = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : files) {
        QFile file(info.absoluteFilePath());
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
    const SourceFile source(databaseFile);
    store::Database::useServer(server);
    if (store::Database::hasRows(QString::fromLatin1(ServerHoldsData)))
        throw store::StoreError(
            QStringLiteral("The database %1 holds listings already; nothing was copied.").arg(server.shownText()));
    Counts counts;
    store::Transaction transaction;
    for (const CopiedTable &table : CopiedTables)
        counts.*table.count = copyTable(source, table);
    counts.pictureFiles = copyPictureFiles(picturesFolder);
    for (const QString &statement : store::ServerSchema::sequencesPastStoredKeys())
        store::Database::exec(statement);
    transaction.commit();
    return counts;
}

QString CopyToServer::describe(const Counts &counts)
{
    return QStringLiteral("Copied %1 estates, %2 customers, %3 links, %4 picture records, %5 report entries "
                          "and %6 picture files.")
        .arg(counts.estates)
        .arg(counts.customers)
        .arg(counts.links)
        .arg(counts.pictureRecords)
        .arg(counts.reportEntries)
        .arg(counts.pictureFiles);
}

} // namespace server
