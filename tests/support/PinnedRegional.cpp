/*
 * Pins Qt's default locale, ICU's default locale and the program's today for a scope. The previous
 * values are stored at construction and put back in the destructor. Failures on the ICU side only
 * log a warning.
 */
#include "PinnedRegional.h"

#include "shell/Regional.h"

namespace testsupport {

namespace {

// The today pinned now (invalid: the clock's), as the program cannot tell it.
QDate &pinnedToday()
{
    static QDate date;
    return date;
}

void pinToday(const QDate &date)
{
    pinnedToday() = date;
    shell::Regional::setToday(date);
}

void setIcuLocale(const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
    if (U_FAILURE(status))
        qWarning("ICU does not take the locale %s: %s", locale.getName(), u_errorName(status));
}

} // namespace

PinnedRegional::PinnedRegional(const QLocale &locale, const QDate &today)
    : m_previousLocale(QLocale())
    , m_previousIcuLocale(icu::Locale::getDefault())
    , m_previousToday(pinnedToday())
{
    QLocale::setDefault(locale);
    // The ICU locale is built from Qt's locale name, for example "de_DE" for German in Germany.
    setIcuLocale(icu::Locale(locale.name().toLatin1().constData()));
    // An invalid today leaves the current pin alone. The destructor still re-pins the value saved
    // at construction.
    if (today.isValid())
        pinToday(today);
}

PinnedRegional::PinnedRegional(const QDate &today)
    : PinnedRegional(QLocale(QLocale::English, QLocale::UnitedStates), today)
{}

PinnedRegional::~PinnedRegional()
{
    QLocale::setDefault(m_previousLocale);
    setIcuLocale(m_previousIcuLocale);
    // If the saved date is invalid, restoring it hands today back to the clock.
    pinToday(m_previousToday);
}

} // namespace testsupport
