#pragma once

#include "store/Money.h"
#include "store/ReportEntries.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// What one month's report shows, apart from how the page lays it out: the month's entries of
// each type as the lines of the section's columns, and the totals.
class MonthReport {
public:
    // A failure while the report is read or added up, with the part of the program that raised it.
    struct Failure {
        QString message;
        QString source;
    };

    // One type's section: the lines of its date, address, city, state and price columns (the
    // first line of every column empty) and the sum of its prices, exact however large.
    struct Section {
        std::array<QStringList, 5> lines;
        store::MoneyTotal total;
    };

    // Reads the month's entries; `monthText` and `yearText` as the user chose or typed them
    // ("March ", "2005"). Throws Failure.
    static MonthReport read(const QString &monthText, const QString &yearText);

    // The section of the estates of `type` ("For Rent", "For Sale"); none at all (rather than
    // an empty section) when the year from that month on holds no entry of the type either,
    // which leaves the section's total empty. Throws Failure.
    std::optional<Section> section(const QString &type) const;

    // The month's total of both sections: the one there is, or none without either.
    static std::optional<store::MoneyTotal> summary(std::optional<store::MoneyTotal> rented,
                                                    std::optional<store::MoneyTotal> sold);

private:
    int m_year = 0;
    int m_month = 0;
    QList<store::ReportEntry> m_entries;
};
