#pragma once

#include "legacy/LegacySource.h"

#include <QHash>
#include <QList>
#include <vector>

namespace legacy {

// Old tables held in memory: generated data for benchmarks, and rows no real file of the
// tests holds (a text too long, a price that is no amount).
class MemorySource : public LegacySource {
public:
    using Row = std::vector<Field>;

    // The five tables of an old database with their columns and no rows.
    static MemorySource withOldTables();

    // Adds (or replaces) a table with its column names; rows follow with addRow.
    void addTable(const QString &name, const QStringList &columns);
    void addRow(const QString &table, Row row);
    void reserve(const QString &table, qsizetype rows);
    // The number the table's AutoNumber column `column` has given, as an Access file keeps it.
    void setKeyCounter(const QString &table, const QString &column, qint64 counter);

    QString kind() const override { return QStringLiteral("rows in memory"); }
    bool hasTable(const QString &table) override;
    qint64 rowCount(const QString &table) override;
    std::unique_ptr<LegacyRows> rows(const QString &table, const QStringList &columns) override;
    std::optional<qint64> keyCounter(const QString &table, const QString &column) override;

private:
    struct Table {
        QStringList columns;
        std::vector<Row> rows;
        QString countedColumn;
        qint64 counter = 0;
    };
    Table *find(const QString &name);

    QList<std::pair<QString, Table>> m_tables;
};

} // namespace legacy
