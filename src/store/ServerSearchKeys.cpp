/*
 * Keeps the search keys of a server database current. For every keyed table, rows whose key is
 * cleared are read, each of their texts is folded with SearchKeys::keyOf, and the keys are written
 * back with one prepared UPDATE per row. A one-row table, SEARCH_KEY_FOLDING, records which
 * folding made the keys. bringUpToDate compares it with this program's folding; when they differ,
 * it clears every key and records this folding inside one transaction.
 */
#include "store/ServerSearchKeys.h"

#include "store/Database.h"
#include "store/SearchKeyColumns.h"
#include "store/SearchKeys.h"

namespace store {

namespace {

// The row's key, then each text whose search key is cleared or not.
QString clearedRowsSql(const SearchKeyColumns &keyed)
{
    return QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
        .arg(keyed.rowKey, keyed.textNames().join(QStringLiteral(", ")), keyed.table, keyed.clearedCondition());
}

QString makeKeysSql(const SearchKeyColumns &keyed)
{
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
        .arg(keyed.table, keyed.assignments(QStringLiteral("?")), keyed.rowKey);
}

void makeClearedKeysOf(const SearchKeyColumns &keyed)
{
    // Every row is gathered before any is written: the inner block ends the SELECT's query before
    // the UPDATEs run on the same table.
    QList<QVariantList> rows;
    {
        QSqlQuery query = Database::exec(clearedRowsSql(keyed));
        while (query.next()) {
            QVariantList values;
            // Column 0 is the row key, so texts start at 1. The keys come first and the row key
            // last, which is the order of the UPDATE's placeholders: one ? per key, then the
            // WHERE's.
            for (qsizetype text = 1; text <= keyed.keys.size(); ++text)
                values.append(SearchKeys::keyOf(query.value(int(text))));
            values.append(query.value(0));
            rows.append(values);
        }
    }
    const QString makeKeys = makeKeysSql(keyed);
    for (const QVariantList &values : rows)
        Database::execPrepared(makeKeys, values).finish();
}

bool foldingMatches()
{
    QSqlQuery query = Database::exec(QStringLiteral("SELECT FOLDING FROM SEARCH_KEY_FOLDING"));
    // With no row recorded, the folding counts as different, so every key is made anew.
    return query.next() && query.value(0).toByteArray() == SearchKeys::folding();
}

void noteThisFolding()
{
    Database::exec(QStringLiteral("DELETE FROM SEARCH_KEY_FOLDING"));
    // The delete before the insert leaves exactly one row for foldingMatches to read.
    Database::exec(QStringLiteral("INSERT INTO SEARCH_KEY_FOLDING (FOLDING) VALUES (?)"),
                   {QString::fromLatin1(SearchKeys::folding())});
}

bool anyCleared()
{
    for (const SearchKeyColumns &keyed : SearchKeyColumns::everyTable()) {
        // LIMIT 1 lets the check stop at the first cleared row of a table.
        if (Database::hasRows(clearedRowsSql(keyed) + QStringLiteral(" LIMIT 1")))
            return true;
    }
    return false;
}

} // namespace

void ServerSearchKeys::makeCleared()
{
    for (const SearchKeyColumns &keyed : SearchKeyColumns::everyTable())
        makeClearedKeysOf(keyed);
}

void ServerSearchKeys::bringUpToDate()
{
    const bool sameFolding = foldingMatches();
    // A connection whose keys are current writes nothing and opens no transaction.
    if (sameFolding && !anyCleared())
        return;
    Transaction transaction;
    if (!sameFolding) {
        for (const SearchKeyColumns &keyed : SearchKeyColumns::everyTable())
            Database::exec(keyed.clearEveryKey());
        noteThisFolding();
    }
    transaction.commit(); // makes the cleared keys
}

} // namespace store
