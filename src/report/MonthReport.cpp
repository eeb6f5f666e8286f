/*
 * Turns a month name and a year text into that month's stored entries, then splits them by type
 * into the column lines and price totals the report page shows. read parses both texts and loads
 * the month from the store once; section filters those loaded entries for one type and asks the
 * store only whether the type turns up later in the year; summary adds the two section totals. A
 * failure in parsing or in the store always leaves as a Failure that carries its message and the
 * name of where it arose.
 */
#include "report/MonthReport.h"

#include "report/ReportMonths.h"
#include "shell/Regional.h"
#include "store/StoreError.h"

using shell::Regional;
using store::Money;

namespace {

const QString NoAmount = QStringLiteral("$0");
const QString ProgramSource = QStringLiteral("Kelvora");
const QString DatabaseSource = QStringLiteral("SQLite");

// Tries a plain integer first, then the regional locale's reading of the same text, so " 2005 "
// trims to 2005 on the first try; only when both readings fail does it throw.
int yearNumber(const QString &yearText)
{
    const QString text = yearText.trimmed();
    bool ok = false;
    int year = text.toInt(&ok);
    if (!ok)
        year = Regional::locale().toInt(text, &ok);
    if (!ok)
        throw MonthReport::Failure{QStringLiteral("Type mismatch: the year \"%1\" is not a number.").arg(yearText),
                                   ProgramSource};
    return year;
}

int monthNumber(const QString &monthText)
{
    const std::optional<int> month = ReportMonths::monthNamed(monthText);
    // monthNamed gives no value for text that names no month, such as a prompt or a typo left in
    // the box.
    if (!month)
        throw MonthReport::Failure{QStringLiteral("\"%1\" is not the name of a month.").arg(monthText), ProgramSource};
    return *month;
}

QList<store::ReportEntry> entriesOf(int year, int month)
{
    // Store errors become a Failure with the database source, so callers need to catch only one
    // type.
    try {
        return store::ReportEntries::inMonth(year, month);
    } catch (const store::StoreError &error) {
        throw MonthReport::Failure{error.message(), DatabaseSource};
    }
}

// The month's entries of one type; none at all (rather than an empty month) when the year
// from that month on holds no entry of the type either, which leaves the section's total empty.
std::optional<QList<store::ReportEntry>> ofType(const QString &type, const QList<store::ReportEntry> &month, int year,
                                                int monthNumber)
{
    QList<store::ReportEntry> entries;
    for (const store::ReportEntry &entry : month) {
        if (entry.type == type)
            entries.append(entry);
    }
    // The store is asked only when the month itself has no entry of the type; a month with entries
    // never makes this query.
    try {
        if (entries.isEmpty() && !store::ReportEntries::anyInYearFrom(type, year, monthNumber))
            return std::nullopt;
    } catch (const store::StoreError &error) {
        throw MonthReport::Failure{error.message(), DatabaseSource};
    }
    return entries;
}

} // namespace

MonthReport MonthReport::read(const QString &monthText, const QString &yearText)
{
    MonthReport report;
    report.m_month = monthNumber(monthText);
    report.m_year = yearNumber(yearText);
    report.m_entries = entriesOf(report.m_year, report.m_month);
    return report;
}

std::optional<MonthReport::Section> MonthReport::section(const QString &type) const
{
    const std::optional<QList<store::ReportEntry>> entries = ofType(type, m_entries, m_year, m_month);
    if (!entries)
        return std::nullopt;
    Section section;
    for (QStringList &column : section.lines)
        column.append(QString()); // the first line of every column stays empty
    QDate shownDate;
    QString dateText;
    for (const store::ReportEntry &entry : *entries) {
        // Only a change of date formats the text again. shownDate starts null, so the first entry
        // is always formatted unless its own date is null, in which case its date text stays
        // empty.
        if (entry.dateRemoved != shownDate) { // entries come by date
            shownDate = entry.dateRemoved;
            dateText = Regional::shortDate(shownDate);
        }
        section.lines[0].append(dateText);
        section.lines[1].append(entry.address);
        section.lines[2].append(entry.city);
        section.lines[3].append(entry.state);
        // An entry without a price shows "$0" and adds nothing to the total.
        section.lines[4].append(entry.price ? Regional::currencyText(*entry.price) : NoAmount);
        if (entry.price)
            section.total += *entry.price;
    }
    return section;
}

std::optional<store::MoneyTotal> MonthReport::summary(std::optional<store::MoneyTotal> rented,
                                                      std::optional<store::MoneyTotal> sold)
{
    // With no sold total the rented one is returned as it is, possibly none; with both, their sum;
    // with only sold, sold alone.
    if (!sold)
        return rented;
    return rented ? *rented + *sold : *sold;
}
