/*
 * Lists, for each table with search-key columns, which key column is derived from which text
 * column, and builds the SQL fragments SearchKeys uses to detect and refill keys.
 */
#include "store/SearchKeyColumns.h"

namespace store {

namespace {

QList<SearchKeyColumns> keyedTables()
{
    QList<SearchKeyColumns> keyed;
    for (const DataTable &table : DataColumns::tables()) {
        const QList<DataColumn> keys = table.columnsOf(ColumnKind::SearchKey);
        if (!keys.isEmpty())
            keyed.append({table.name, table.rowKey, keys});
    }
    return keyed;
}

} // namespace

const QList<SearchKeyColumns> &SearchKeyColumns::everyTable()
{
    // Built once, on first call, from DataColumns; tables without search keys are left out.
    static const QList<SearchKeyColumns> keyed = keyedTables();
    return keyed;
}

QString SearchKeyColumns::clearedCondition(const QString &row) const
{
    QStringList cleared;
    for (const DataColumn &key : keys)
        cleared.append(QStringLiteral("(%1%2 IS NULL AND %1%3 IS NOT NULL)").arg(row, key.name, key.source));
    return cleared.join(QStringLiteral(" OR "));
}

QString SearchKeyColumns::assignments(const QString &made) const
{
    QStringList set;
    for (const DataColumn &key : keys)
        set.append(key.name + QStringLiteral(" = ")
                   + (made.contains(QLatin1String("%1")) ? made.arg(key.source) : made));
    return set.join(QStringLiteral(", "));
}

QString SearchKeyColumns::clearEveryKey() const
{
    QStringList cleared;
    for (const DataColumn &key : keys)
        cleared.append(key.name + QStringLiteral(" = NULL"));
    return QStringLiteral("UPDATE %1 SET %2").arg(table, cleared.join(QStringLiteral(", ")));
}

QStringList SearchKeyColumns::keyNames() const
{
    QStringList names;
    for (const DataColumn &key : keys)
        names.append(key.name);
    return names;
}

QStringList SearchKeyColumns::textNames() const
{
    QStringList names;
    for (const DataColumn &key : keys)
        names.append(key.source);
    return names;
}

} // namespace store
