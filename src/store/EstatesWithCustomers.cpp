/*
 * Reads every estate joined with its customers for the export, building one SELECT from the
 * exported columns that DataColumns lists for the estate and customer tables. columns() and the
 * select list both come from exportedColumnsOf, in the same order (estate columns, then customer
 * columns), so read() can copy each row's fields by position. The LEFT JOINs keep an estate that
 * has no link row, with its customer fields NULL.
 */
#include "store/EstatesWithCustomers.h"

#include "store/Database.h"

#include <QSqlError>

namespace store {

namespace {

QList<DataColumn> exportedColumnsOf(const QString &table)
{
    QList<DataColumn> exported;
    // A column counts as exported when its exported text is non-empty, and the order follows the
    // table's column list, which both columns() and the select list rely on.
    for (const DataColumn &column : DataColumns::table(table).columns) {
        if (!column.exported.isEmpty())
            exported.append(column);
    }
    return exported;
}

QStringList selectedColumns(const QString &alias, const QString &table)
{
    QStringList selected;
    for (const DataColumn &column : exportedColumnsOf(table))
        selected.append(alias + QLatin1Char('.') + column.name);
    return selected;
}

QString everyEstateSql()
{
    const QStringList selected = selectedColumns(QStringLiteral("E"), DataColumns::Estates)
                                 + selectedColumns(QStringLiteral("M"), DataColumns::Customers);
    return QStringLiteral("SELECT %1 "
                          "  FROM EMLAK E "
                          "  LEFT JOIN MUSTERI_EMLAK L ON L.EMLAK_ID = E.EMLAK_ID "
                          "  LEFT JOIN MUSTERI M ON M.MUSTERI_ID = L.MUSTERI_ID "
                          " ORDER BY E.EMLAK_ID, M.MUSTERI_ID")
        .arg(selected.join(QStringLiteral(", ")));
}

} // namespace

QList<DataColumn> EstatesWithCustomers::columns()
{
    return exportedColumnsOf(DataColumns::Estates) + exportedColumnsOf(DataColumns::Customers);
}

void EstatesWithCustomers::read(const std::function<void(const QVariantList &values)> &row)
{
    // Built once, on the first call, and kept for the rest of the program's run.
    static const QString sql = everyEstateSql();
    // The field count matches the select list because both come from exportedColumnsOf.
    const int count = int(columns().size());
    QSqlQuery query = Database::exec(sql);
    QVariantList values;
    while (query.next()) {
        // The list is reused for every row, and row() gets only a const reference, so a callback
        // must copy whatever it keeps.
        values.clear();
        for (int field = 0; field < count; ++field)
            values.append(query.value(field));
        row(values);
    }
    // next() returns false both at the end and on an error, so this check tells the two apart
    // after any rows were already passed to row().
    if (query.lastError().isValid())
        throw Database::failure(query.lastError());
}

} // namespace store
