#pragma once

#include <QDate>
#include <QLocale>
#include <unicode/locid.h>

namespace testsupport {

// The regional settings a test runs under, pinned while the object lives: the default
// locale (Qt's, and ICU's beside it) and, when a date is given, the program's today. The
// settings before come back when it ends, so a test class or a data row leaves none behind.
//   const PinnedRegional m_regional{QDate(2005, 4, 9)}; // a test class in US English on that day
//   PinnedRegional german(QLocale(QLocale::German, QLocale::Germany)); // one test function
class PinnedRegional {
public:
    explicit PinnedRegional(const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedStates),
                            const QDate &today = QDate());
    explicit PinnedRegional(const QDate &today);
    ~PinnedRegional();
    PinnedRegional(const PinnedRegional &) = delete;
    PinnedRegional &operator=(const PinnedRegional &) = delete;

private:
    QLocale m_previousLocale;
    icu::Locale m_previousIcuLocale;
    QDate m_previousToday;
};

} // namespace testsupport
