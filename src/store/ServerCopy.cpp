#include "store/ServerCopy.h"

#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/SearchKeys.h"
#include "store/ServerSchema.h"
#include "store/StoreError.h"

#include <QHash>
#include <QSqlError>
#include <QSqlRecord>

namespace store {

namespace {

// What is copied from each table of the file, and how it is written on the server. Search
// keys are made as they are written, so that nothing is left to make at commit.
struct CopiedTable {
    const char *read;
    const char *write;
    qint64 ServerCopy::Rows::*count;
    int foldedFrom[2]; // columns of the read whose search keys end the written values, or -1
};

const CopiedTable CopiedTables[] = {
    {"SELECT EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE FROM EMLAK ORDER BY EMLAK_ID",
     "INSERT INTO EMLAK (EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE, IL_KEY, ILCE_KEY)"
     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
     &ServerCopy::Rows::estates,
     {6, 7}},
    {"SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI ORDER BY MUSTERI_ID",
     "INSERT INTO MUSTERI (MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2, ISIM_KEY, SOYAD_KEY)"
     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
     &ServerCopy::Rows::customers,
     {1, 2}},
    {"SELECT rowid, EMLAK_ID, MUSTERI_ID FROM MUSTERI_EMLAK ORDER BY rowid",
     "INSERT INTO MUSTERI_EMLAK (rowid, EMLAK_ID, MUSTERI_ID) VALUES (?, ?, ?)",
     &ServerCopy::Rows::links,
     {-1, -1}},
    {"SELECT ID, EMLAK_ID, RESIM FROM RESIM ORDER BY ID",
     "INSERT INTO RESIM (ID, EMLAK_ID, RESIM) VALUES (?, ?, ?)",
     &ServerCopy::Rows::pictureRecords,
     {-1, -1}},
    {"SELECT rowid, DateRemoved, Address, Type, City, State, Price FROM REPORT ORDER BY rowid",
     "INSERT INTO REPORT (rowid, DateRemoved, Address, Type, City, State, Price) VALUES (?, ?, ?, ?, ?, ?, ?)",
     &ServerCopy::Rows::reportEntries,
     {-1, -1}},
};

const char *const ServerHoldsData = "SELECT 1 FROM EMLAK UNION ALL SELECT 1 FROM MUSTERI UNION ALL SELECT 1 FROM REPORT"
                                    " UNION ALL SELECT 1 FROM RESIM UNION ALL SELECT 1 FROM PICTURE_FILE LIMIT 1";

const char *const FileCounters = "SELECT name, seq FROM sqlite_sequence";
const char *const SequencePast = "SELECT setval(pg_get_serial_sequence(?, ?), "
                                 "greatest(nextval(pg_get_serial_sequence(?, ?)), ?), false)";

// The key column each counter of the file numbers, as the server names them.
const QHash<QString, QString> CountedKeys = {{QStringLiteral("EMLAK"), QStringLiteral("emlak_id")},
                                             {QStringLiteral("MUSTERI"), QStringLiteral("musteri_id")},
                                             {QStringLiteral("RESIM"), QStringLiteral("id")}};

qint64 copyTable(const DatabaseFile &source, const CopiedTable &table)
{
    QSqlQuery rows = source.read(QString::fromLatin1(table.read));
    qint64 copied = 0;
    while (rows.next()) {
        QVariantList values;
        const int columns = rows.record().count();
        for (int column = 0; column < columns; ++column)
            values.append(rows.value(column));
        for (const int folded : table.foldedFrom) {
            if (folded >= 0)
                values.append(SearchKeys::keyOf(rows.value(folded)));
        }
        Database::execPrepared(QString::fromLatin1(table.write), values).finish();
        ++copied;
    }
    if (rows.lastError().isValid())
        throw StoreError(QStringLiteral("The database file %1 cannot be read: %2")
                             .arg(source.path(), Database::errorText(rows.lastError())));
    return copied;
}

} // namespace

bool ServerCopy::serverHoldsData()
{
    return Database::hasRows(QString::fromLatin1(ServerHoldsData));
}

ServerCopy::Rows ServerCopy::copyRows(const DatabaseFile &source)
{
    Rows rows;
    for (const CopiedTable &table : CopiedTables)
        rows.*table.count = copyTable(source, table);
    return rows;
}

void ServerCopy::moveSequencesPastKeys()
{
    for (const QString &statement : ServerSchema::sequencesPastStoredKeys())
        Database::exec(statement);
}

void ServerCopy::moveSequencesPastCounters(const DatabaseFile &source)
{
    QSqlQuery counters = source.read(QString::fromLatin1(FileCounters));
    while (counters.next()) {
        const QString table = counters.value(0).toString();
        const QString key = CountedKeys.value(table);
        if (key.isEmpty())
            continue;
        const QString name = table.toLower();
        Database::exec(QString::fromLatin1(SequencePast), {name, key, name, key, counters.value(1).toLongLong() + 1});
    }
}

} // namespace store
