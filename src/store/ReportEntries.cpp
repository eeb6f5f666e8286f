#include "store/ReportEntries.h"

#include "store/Database.h"
#include "store/Dialect.h"

namespace store {

namespace {

QString yearsText()
{
    return QStringLiteral("SELECT DISTINCT %1 AS Year FROM REPORT ORDER BY Year")
        .arg(Dialect::yearOf(QStringLiteral("DateRemoved")));
}

// Dates are ISO texts, so text order is date order, and a range of dates is a range of
// REPORT_DATE, whose entries of one date stand in the order they were recorded.
const QString EntriesBetween = QStringLiteral("SELECT DateRemoved, Address, Type, City, State, Price FROM REPORT "
                                              "WHERE DateRemoved BETWEEN ? AND ? ORDER BY DateRemoved ASC, rowid ASC");
const QString AnyBetween =
    QStringLiteral("SELECT 1 FROM REPORT WHERE DateRemoved BETWEEN ? AND ? AND Type = ? LIMIT 1");

constexpr int LastYearOnFile = 9999;

// The first day of `month` in `year`, or none for a year without dates in the file.
std::optional<QDate> firstDay(int year, int month)
{
    const QDate first(year, month, 1);
    if (year < 1 || year > LastYearOnFile || !first.isValid())
        return std::nullopt;
    return first;
}

QVariantList dateRange(const QDate &first, const QDate &last)
{
    return {first.toString(Qt::ISODate), last.toString(Qt::ISODate)};
}

} // namespace

QList<int> ReportEntries::years()
{
    QSqlQuery query = Database::exec(yearsText());
    QList<int> years;
    while (query.next())
        years.append(query.value(0).toInt());
    return years;
}

QList<ReportEntry> ReportEntries::inMonth(int year, int month)
{
    const std::optional<QDate> first = firstDay(year, month);
    if (!first)
        return {};
    const QDate last = first->addDays(first->daysInMonth() - 1);
    QSqlQuery query = Database::exec(EntriesBetween, dateRange(*first, last));
    QList<ReportEntry> entries;
    QString dateText;
    QDate date;
    while (query.next()) {
        // Entries come by date: most share the date of the one before.
        if (const QString text = query.value(0).toString(); text != dateText) {
            dateText = text;
            date = QDate::fromString(text, Qt::ISODate);
        }
        entries.append({date, query.value(1).toString(), query.value(2).toString(), query.value(3).toString(),
                        query.value(4).toString(), Money::fromColumn(query.value(5))});
    }
    return entries;
}

bool ReportEntries::anyInYearFrom(const QString &type, int year, int month)
{
    const std::optional<QDate> first = firstDay(year, month);
    if (!first)
        return false;
    const QDate last = year < LastYearOnFile ? first->addYears(1) : QDate(LastYearOnFile, 12, 31);
    return Database::hasRows(AnyBetween, dateRange(*first, last) << type);
}

} // namespace store
