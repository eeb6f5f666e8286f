#include "store/ServerCopy.h"

#include "store/DataColumns.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/SearchKeys.h"
#include "store/StoreError.h"

#include <QSqlError>
#include <QSqlRecord>

namespace store {

namespace {

const char *const FileTables = "SELECT name FROM sqlite_schema WHERE type = 'table'";
const char *const FileCounters = "SELECT name, seq FROM sqlite_sequence";
const char *const SequencePast = "SELECT setval(pg_get_serial_sequence(?, ?), "
                                 "greatest(nextval(pg_get_serial_sequence(?, ?)), ?), false)";
const char *const SequencePastStoredKeys = "SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                           "coalesce((SELECT max(%2) FROM %1), 0) + 1, false)";

bool isRowNumber(const QString &column)
{
    return column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0;
}

QList<const DataTable *> copiedTables()
{
    QList<const DataTable *> copied;
    for (const DataTable &table : DataColumns::tables()) {
        if (table.use == TableUse::Data)
            copied.append(&table);
    }
    return copied;
}

QList<const DataTable *> serverDataTables()
{
    QList<const DataTable *> tables;
    for (const DataTable &table : DataColumns::tables()) {
        if (table.use == TableUse::Data || table.use == TableUse::ServerData)
            tables.append(&table);
    }
    return tables;
}

// The columns read from the file, in order: a desk's own row numbers first where the server
// keeps them in a column, then every described column but the search keys, which are made.
QStringList readColumns(const DataTable &table)
{
    QStringList columns;
    if (isRowNumber(table.rowKey))
        columns.append(table.rowKey);
    for (const DataColumn &column : table.columns) {
        if (column.kind != ColumnKind::SearchKey)
            columns.append(column.name);
    }
    return columns;
}

QString readSql(const DataTable &table)
{
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(readColumns(table).join(QStringLiteral(", ")), table.name, table.rowKey);
}

QString writeSql(const DataTable &table)
{
    QStringList columns = readColumns(table);
    for (const DataColumn &key : table.columnsOf(ColumnKind::SearchKey))
        columns.append(key.name);
    QStringList marks(columns.size(), QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table.name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// The positions, among the read columns, of the texts each search key folds.
QList<int> foldedPositions(const DataTable &table)
{
    const QStringList read = readColumns(table);
    QList<int> positions;
    for (const DataColumn &key : table.columnsOf(ColumnKind::SearchKey))
        positions.append(int(read.indexOf(key.source)));
    return positions;
}

qint64 copyTable(const DatabaseFile &source, const DataTable &table)
{
    QSqlQuery rows = source.read(readSql(table));
    const QString write = writeSql(table);
    const QList<int> folded = foldedPositions(table);
    qint64 copied = 0;
    while (rows.next()) {
        QVariantList values;
        const int columns = rows.record().count();
        for (int column = 0; column < columns; ++column)
            values.append(rows.value(column));
        for (const int position : folded)
            values.append(SearchKeys::keyOf(rows.value(position)));
        Database::execPrepared(write, values).finish();
        ++copied;
    }
    if (rows.lastError().isValid())
        throw StoreError(QStringLiteral("The database file %1 cannot be read: %2")
                             .arg(source.path(), Database::errorText(rows.lastError())));
    return copied;
}

QStringList tablesOf(const DatabaseFile &source)
{
    QSqlQuery tables = source.read(QString::fromLatin1(FileTables));
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    return names;
}

QString serverHoldsDataSql()
{
    QStringList anyRow;
    for (const DataTable *table : serverDataTables())
        anyRow.append(QStringLiteral("SELECT 1 FROM ") + table->name);
    return anyRow.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1");
}

// The key column each of the file's counters numbers, as the server names it; empty for a
// counter of no copied table.
QString countedKeyOf(const QString &fileTable)
{
    for (const DataTable *table : copiedTables()) {
        if (table->name.compare(fileTable, Qt::CaseInsensitive) == 0 && !isRowNumber(table->rowKey))
            return table->rowKey.toLower();
    }
    return QString();
}

} // namespace

bool ServerCopy::serverHoldsData()
{
    return Database::hasRows(serverHoldsDataSql());
}

ServerCopy::Rows ServerCopy::copyRows(const DatabaseFile &source)
{
    const QStringList fileTables = tablesOf(source);
    Rows rows;
    for (const DataTable *table : copiedTables()) {
        const qint64 copied = fileTables.contains(table->name, Qt::CaseInsensitive) ? copyTable(source, *table) : 0;
        rows.append({table->rows, copied});
    }
    return rows;
}

QStringList ServerCopy::sequencesPastKeys()
{
    QStringList statements;
    for (const DataTable *table : copiedTables())
        statements.append(
            QString::fromLatin1(SequencePastStoredKeys).arg(table->name.toLower(), table->rowKey.toLower()));
    return statements;
}

void ServerCopy::moveSequencesPastKeys()
{
    for (const QString &statement : sequencesPastKeys())
        Database::exec(statement);
}

void ServerCopy::moveSequencesPastCounters(const DatabaseFile &source)
{
    QSqlQuery counters = source.read(QString::fromLatin1(FileCounters));
    while (counters.next()) {
        const QString table = counters.value(0).toString();
        const QString key = countedKeyOf(table);
        if (key.isEmpty())
            continue;
        const QString name = table.toLower();
        Database::exec(QString::fromLatin1(SequencePast), {name, key, name, key, counters.value(1).toLongLong() + 1});
    }
}

} // namespace store
