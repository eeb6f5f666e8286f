#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace store {

// One row of REPORT: an estate archived when it was sold or rented.
struct ReportEntry {
    QDate dateRemoved;
    QString address;
    QString type;
    QString city;
    QString state;
    std::optional<Money> price; // none when the estate had no price
};

class ReportEntries {
public:
    // The years in which entries were recorded, ascending, once each. Throws StoreError.
    static QList<int> years();

    // The entries of every type dated in `month` of `year`, oldest first, those of one day
    // in the order they were recorded. A year without dates in the file (before 1 or after
    // 9999) has none. Throws StoreError.
    static QList<ReportEntry> inMonth(int year, int month);

    // Whether an entry of one type is dated from the first day of `month` in `year` up to and
    // including the first day of the same month a year later. Throws StoreError.
    static bool anyInYearFrom(const QString &type, int year, int month);
};

} // namespace store
