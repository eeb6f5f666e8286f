/*
 * Keeps old tables in memory as column lists with rows of Fields and serves them through
 * LegacySource. Tables are found by name without regard to case; addTable must come before addRow,
 * reserve or setKeyCounter, which use the lookup unchecked. MemoryRows refer to a table's row
 * vector, so the source must stay alive and unchanged while they are read.
 */
#include "legacy/MemorySource.h"

#include "legacy/OldTables.h"

namespace legacy {

namespace {

class MemoryRows : public LegacyRows {
public:
    MemoryRows(const std::vector<MemorySource::Row> &rows, std::vector<int> columns)
        : m_rows(rows)
        , m_columns(std::move(columns))
    {}

    // m_current starts at -1, so the first call moves to row 0 and an empty table gives false at
    // once.
    bool next() override { return ++m_current < qsizetype(m_rows.size()); }

    Field field(int column) const override
    {
        const MemorySource::Row &row = m_rows.at(m_current);
        const int at = m_columns.at(column);
        // For table columns A, B, C asked as C, A, the map is {2, 0}; a row shorter than the
        // mapped position reads as null.
        return at < int(row.size()) ? row.at(at) : Field::null();
    }

private:
    const std::vector<MemorySource::Row> &m_rows;
    std::vector<int> m_columns;
    qsizetype m_current = -1;
};

} // namespace

MemorySource::Table *MemorySource::find(const QString &name)
{
    for (auto &[tableName, table] : m_tables) {
        if (tableName.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

void MemorySource::addTable(const QString &name, const QStringList &columns)
{
    // Adding a name again, in any case, empties that table and keeps its first spelling.
    if (Table *table = find(name)) {
        *table = {columns, {}, {}, 0};
        return;
    }
    m_tables.append({name, {columns, {}, {}, 0}});
}

void MemorySource::addRow(const QString &table, Row row)
{
    find(table)->rows.push_back(std::move(row));
}

void MemorySource::reserve(const QString &table, qsizetype rows)
{
    find(table)->rows.reserve(rows);
}

void MemorySource::setKeyCounter(const QString &table, const QString &column, qint64 counter)
{
    Table *t = find(table);
    t->countedColumn = column;
    t->counter = counter;
}

std::optional<qint64> MemorySource::keyCounter(const QString &table, const QString &column)
{
    const Table *t = find(table);
    // A counter is given only for the column it was set on, compared without regard to case.
    if (!t || t->countedColumn.compare(column, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return t->counter;
}

bool MemorySource::hasTable(const QString &table)
{
    return find(table) != nullptr;
}

qint64 MemorySource::rowCount(const QString &table)
{
    const Table *t = find(table);
    return t ? qint64(t->rows.size()) : 0;
}

std::unique_ptr<LegacyRows> MemorySource::rows(const QString &table, const QStringList &columns)
{
    const Table *t = find(table);
    if (!t)
        throw LegacyError(QStringLiteral("The old database has no table %1.").arg(table));
    std::vector<int> at;
    for (const QString &column : columns) {
        const qsizetype i = t->columns.indexOf(column);
        if (i < 0)
            throw LegacyError(QStringLiteral("The table %1 of the old database has no column %2.").arg(table, column));
        at.push_back(int(i));
    }
    return std::make_unique<MemoryRows>(t->rows, std::move(at));
}

MemorySource MemorySource::withOldTables()
{
    MemorySource source;
    for (const oldtables::Table &table : oldtables::All)
        source.addTable(table.name, table.columns);
    return source;
}

} // namespace legacy
