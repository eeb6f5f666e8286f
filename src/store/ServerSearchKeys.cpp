#include "store/ServerSearchKeys.h"

#include "store/Database.h"
#include "store/SearchKeys.h"

namespace store {

namespace {

struct KeyedTable {
    const char *cleared;  // key, text, text of every row with a cleared key of a text
    const char *makeKeys; // key columns, then the row's key
    const char *clearAll;
};

const KeyedTable KeyedTables[] = {
    {"SELECT EMLAK_ID, IL, ILCE FROM EMLAK"
     " WHERE (IL_KEY IS NULL AND IL IS NOT NULL) OR (ILCE_KEY IS NULL AND ILCE IS NOT NULL)",
     "UPDATE EMLAK SET IL_KEY = ?, ILCE_KEY = ? WHERE EMLAK_ID = ?", "UPDATE EMLAK SET IL_KEY = NULL, ILCE_KEY = NULL"},
    {"SELECT MUSTERI_ID, ISIM, SOYAD FROM MUSTERI"
     " WHERE (ISIM_KEY IS NULL AND ISIM IS NOT NULL) OR (SOYAD_KEY IS NULL AND SOYAD IS NOT NULL)",
     "UPDATE MUSTERI SET ISIM_KEY = ?, SOYAD_KEY = ? WHERE MUSTERI_ID = ?",
     "UPDATE MUSTERI SET ISIM_KEY = NULL, SOYAD_KEY = NULL"},
};

struct ClearedRow {
    QVariant key;
    QVariant first;
    QVariant second;
};

QList<ClearedRow> clearedRowsOf(const KeyedTable &table)
{
    QSqlQuery query = Database::exec(QString::fromLatin1(table.cleared));
    QList<ClearedRow> rows;
    while (query.next())
        rows.append({query.value(0), query.value(1), query.value(2)});
    return rows;
}

bool foldingMatches()
{
    QSqlQuery query = Database::exec(QStringLiteral("SELECT FOLDING FROM SEARCH_KEY_FOLDING"));
    return query.next() && query.value(0).toByteArray() == SearchKeys::folding();
}

void noteThisFolding()
{
    Database::exec(QStringLiteral("DELETE FROM SEARCH_KEY_FOLDING"));
    Database::exec(QStringLiteral("INSERT INTO SEARCH_KEY_FOLDING (FOLDING) VALUES (?)"),
                   {QString::fromLatin1(SearchKeys::folding())});
}

bool anyCleared()
{
    for (const KeyedTable &table : KeyedTables) {
        if (Database::hasRows(QString::fromLatin1(table.cleared) + QStringLiteral(" LIMIT 1")))
            return true;
    }
    return false;
}

} // namespace

void ServerSearchKeys::makeCleared()
{
    for (const KeyedTable &table : KeyedTables) {
        for (const ClearedRow &row : clearedRowsOf(table))
            Database::execPrepared(QString::fromLatin1(table.makeKeys),
                                   {SearchKeys::keyOf(row.first), SearchKeys::keyOf(row.second), row.key})
                .finish();
    }
}

void ServerSearchKeys::bringUpToDate()
{
    const bool sameFolding = foldingMatches();
    if (sameFolding && !anyCleared())
        return;
    Transaction transaction;
    if (!sameFolding) {
        for (const KeyedTable &table : KeyedTables)
            Database::exec(QString::fromLatin1(table.clearAll));
        noteThisFolding();
    }
    transaction.commit(); // makes the cleared keys
}

} // namespace store
