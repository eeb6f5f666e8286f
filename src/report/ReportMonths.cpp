/*
 * Gives the month list's twelve items in calendar order and maps a month text back to its number
 * by comparing trimmed texts regardless of case.
 */
#include "report/ReportMonths.h"

namespace ReportMonths {

QStringList listItems()
{
    return {QStringLiteral("January"),  QStringLiteral("February"), QStringLiteral("March "),
            QStringLiteral("April"),    QStringLiteral("May "),     QStringLiteral("June"),
            QStringLiteral("July "),    QStringLiteral("August "),  QStringLiteral("September"),
            QStringLiteral("October "), QStringLiteral("November"), QStringLiteral("December")};
}

std::optional<int> monthNamed(const QString &text)
{
    const QString name = text.trimmed();
    const QStringList items = listItems();
    for (int i = 0; i < items.size(); ++i) {
        // Both sides are trimmed, so "march" or " MARCH" matches the item "March " at place 2 and
        // gives 3; an empty text matches no item.
        if (!name.isEmpty() && items.at(i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return std::nullopt;
}

} // namespace ReportMonths
