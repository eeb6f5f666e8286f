#include "store/ReportEntries.h"

#include "store/Database.h"

namespace store {

namespace {

const QString Years = QStringLiteral(
    "SELECT DISTINCT CAST(strftime('%Y', DateRemoved) AS INTEGER) AS Year FROM REPORT ORDER BY Year");

// Dates are ISO texts, so text order is date order.
const QString EntriesBetween = QStringLiteral(
    "SELECT DateRemoved, Address, Type, City, State, Price FROM REPORT "
    "WHERE Type = ? AND DateRemoved BETWEEN ? AND ? ORDER BY DateRemoved ASC, rowid ASC");

constexpr int LastYearOnFile = 9999;

} // namespace

QList<int> ReportEntries::years()
{
    QSqlQuery query = Database::exec(Years);
    QList<int> years;
    while (query.next())
        years.append(query.value(0).toInt());
    return years;
}

QList<ReportEntry> ReportEntries::yearFrom(const QString &type, int year, int month)
{
    const QDate first(year, month, 1);
    if (year < 1 || year > LastYearOnFile || !first.isValid())
        return {};
    const QDate last = year < LastYearOnFile ? first.addYears(1) : QDate(LastYearOnFile, 12, 31);
    QSqlQuery query =
        Database::exec(EntriesBetween, {type, first.toString(Qt::ISODate), last.toString(Qt::ISODate)});
    QList<ReportEntry> entries;
    while (query.next()) {
        entries.append({QDate::fromString(query.value(0).toString(), Qt::ISODate), query.value(1).toString(),
                         query.value(2).toString(), query.value(3).toString(), query.value(4).toString(),
                         Money::fromColumn(query.value(5))});
    }
    return entries;
}

} // namespace store
