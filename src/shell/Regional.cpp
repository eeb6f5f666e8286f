#include "shell/Regional.h"

#include <QRegularExpression>
#include <QtNumeric>
#include <algorithm>
#include <limits>

namespace shell {

using store::Money;

namespace {

QDate &pinnedToday()
{
    static QDate date;
    return date;
}

// Removes `part` from the front of `text` when it stands there (blanks around dropped).
bool takePrefix(QString &text, const QString &part)
{
    if (part.isEmpty() || !text.startsWith(part))
        return false;
    text = text.mid(part.size()).trimmed();
    return true;
}

bool takeSuffix(QString &text, const QString &part)
{
    if (part.isEmpty() || !text.endsWith(part))
        return false;
    text.chop(part.size());
    text = text.trimmed();
    return true;
}

bool isGroupSeparator(QChar c, const QString &group)
{
    if (group.contains(c))
        return true;
    // Locales that group with a (narrow) no-break space accept a plain blank too.
    const bool spaceGroup = group.contains(QChar(0x00A0)) || group.contains(QChar(0x202F));
    return spaceGroup && (c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F));
}

// What a number text reads as: whether it is a number at all, and its amount when the
// amount fits the money range.
struct Reading {
    bool numeric = false;
    std::optional<Money> amount;
};

// Grouping is well formed when the first group holds one to three digits and every
// later group exactly three ("1,500,000"); "1,5" or "15,00,000" are not a number.
bool groupsAreWellFormed(const QList<int> &groupSizes)
{
    if (groupSizes.size() < 2)
        return true;
    if (groupSizes.first() < 1 || groupSizes.first() > 3)
        return false;
    return std::all_of(groupSizes.begin() + 1, groupSizes.end(), [](int size) { return size == 3; });
}

// Digits with grouping and one decimal point into ten-thousandths; decimals past the
// fourth are rounded half to even, as the money columns round.
Reading readUnsignedNumber(const QString &text, const QLocale &loc)
{
    const QString group = loc.groupSeparator();
    const QString point = loc.decimalPoint();
    QString whole;
    QString fraction;
    QList<int> groupSizes{0};
    bool inFraction = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            (inFraction ? fraction : whole).append(c);
            if (!inFraction)
                ++groupSizes.last();
        } else if (!inFraction && text.mid(i, point.size()) == point) {
            inFraction = true;
            i += point.size() - 1;
        } else if (!inFraction && !whole.isEmpty() && isGroupSeparator(c, group)) {
            groupSizes.append(0);
        } else {
            return {};
        }
    }
    if ((whole.isEmpty() && fraction.isEmpty()) || !groupsAreWellFormed(groupSizes))
        return {};
    const Reading tooLarge{true, std::nullopt};
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 15) // beyond the money range (922,337,203,685,477.5807)
        return tooLarge;

    // Fifteen digits can still pass the range (999,999,999,999,999), so every step is checked.
    qint64 value = 0;
    const QString kept = fraction.left(4).leftJustified(4, QLatin1Char('0'));
    if (qMulOverflow(whole.isEmpty() ? qint64(0) : whole.toLongLong(), Money::Scale, &value)
        || qAddOverflow(value, kept.toLongLong(), &value))
        return tooLarge;
    const QString dropped = fraction.mid(4);
    if (!dropped.isEmpty()) {
        const int first = dropped.at(0).digitValue();
        const bool restNonZero = dropped.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        if ((first > 5 || (first == 5 && (restNonZero || value % 2 != 0))) && qAddOverflow(value, qint64(1), &value))
            return tooLarge;
    }
    if (value > std::numeric_limits<qint64>::max() - 1)
        return tooLarge;
    return {true, Money::fromTenThousandths(value)};
}

// The number of decimals the locale writes amounts of its currency with (yen none, dollars two),
// read from Qt's own currency format of one unit. Kept for the last locale asked, as a list
// formats thousands of prices in a row.
int currencyDecimals(const QLocale &loc)
{
    static QLocale known(QLocale::C);
    static int knownDecimals = -1;
    if (knownDecimals >= 0 && loc == known)
        return knownDecimals;
    const QString oneUnit = loc.toCurrencyString(1.0);
    int decimals = 4;
    while (decimals > 0 && !oneUnit.contains(loc.toString(1.0, 'f', decimals)))
        --decimals;
    known = loc;
    knownDecimals = decimals;
    return decimals;
}

__extension__ typedef unsigned __int128 UnsignedWide;

// Ten-thousandths rounded to the given number of decimals (0 to 4), halves away from zero, as
// Money::roundedToDecimals rounds; the result is scaled (2 decimals: cents).
store::MoneyTotal::Wide roundedToDecimals(store::MoneyTotal::Wide value, int decimals)
{
    store::MoneyTotal::Wide step = 1;
    for (int i = qBound(0, decimals, 4); i < 4; ++i)
        step *= 10;
    store::MoneyTotal::Wide q = value / step;
    const store::MoneyTotal::Wide rest = value % step;
    if (rest * 2 >= step)
        ++q;
    else if (rest * 2 <= -step)
        --q;
    return q;
}

QString decimalDigits(UnsignedWide value)
{
    QString digits;
    do {
        digits.prepend(QChar(u'0' + char16_t(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// A whole number with the locale's grouping. Past the 64-bit range, which Qt's formatting
// ends at, the digits are grouped in threes with the locale's separator.
QString groupedWholeNumber(UnsignedWide value, const QLocale &loc)
{
    if (value <= std::numeric_limits<qulonglong>::max())
        return loc.toString(qulonglong(value));
    QString digits = decimalDigits(value);
    if (loc.numberOptions() & QLocale::OmitGroupSeparator)
        return digits;
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, loc.groupSeparator());
    return digits;
}

Reading readNumberText(const QString &input, const QLocale &loc)
{
    const QString symbol = loc.currencySymbol(QLocale::CurrencySymbol);
    const QString code = loc.currencySymbol(QLocale::CurrencyIsoCode);
    const QString minus = loc.negativeSign();
    const QString plus = loc.positiveSign();
    QString text = input.trimmed();
    if (text.isEmpty())
        return {};

    bool negative = false;
    bool signed_ = false;
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        negative = signed_ = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    bool symbolSeen = false;
    for (bool changed = true; changed;) {
        changed = false;
        if (!symbolSeen
            && (takePrefix(text, symbol) || takeSuffix(text, symbol) || takePrefix(text, code)
                || takeSuffix(text, code)))
            symbolSeen = changed = true;
        if (!signed_) {
            if (takePrefix(text, minus) || takePrefix(text, QStringLiteral("-")) || takeSuffix(text, minus)
                || takeSuffix(text, QStringLiteral("-"))) {
                negative = signed_ = changed = true;
            } else if (takePrefix(text, plus) || takePrefix(text, QStringLiteral("+"))) {
                signed_ = changed = true;
            }
        }
    }
    Reading reading = readUnsignedNumber(text, loc);
    if (reading.amount && negative)
        reading.amount = Money::fromTenThousandths(-reading.amount->tenThousandths());
    return reading;
}

} // namespace

QLocale Regional::locale()
{
    return QLocale();
}

QString Regional::currencyText(Money amount)
{
    return currencyText(store::MoneyTotal(amount));
}

QString Regional::currencyText(store::MoneyTotal total)
{
    using Wide = store::MoneyTotal::Wide;
    const QLocale loc = locale();
    const int decimals = currencyDecimals(loc);
    const Wide scaled = roundedToDecimals(total.tenThousandths(), decimals);
    const bool negative = scaled < 0;
    const UnsignedWide magnitude = negative ? UnsignedWide(0) - UnsignedWide(scaled) : UnsignedWide(scaled);
    UnsignedWide unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    QString number = groupedWholeNumber(magnitude / unit, loc);
    if (decimals > 0)
        number += loc.decimalPoint() + decimalDigits(magnitude % unit).rightJustified(decimals, QLatin1Char('0'));
    // Qt knows the locale's currency pattern; it is applied to a sample amount whose
    // digits are then replaced by the exact ones.
    const QString sample = loc.toString(1.0, 'f', decimals);
    const QString pattern = loc.toCurrencyString(negative ? -1.0 : 1.0, QString(), decimals);
    const qsizetype at = pattern.indexOf(sample);
    if (at < 0)
        return (negative ? loc.negativeSign() : QString()) + number;
    QString text = pattern;
    text.replace(at, sample.size(), number);
    return text;
}

Money Regional::shownAmount(Money amount)
{
    const int decimals = currencyDecimals(locale());
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    qint64 shown = 0;
    if (qMulOverflow(amount.roundedToDecimals(decimals), step, &shown)) // only at the very end of the range
        return amount;
    return Money::fromTenThousandths(shown);
}

std::optional<Money> Regional::readAmount(const QString &text)
{
    return readNumberText(text, locale()).amount;
}

std::optional<Money> Regional::readAmount(const QString &text, const QLocale &locale)
{
    return readNumberText(text, locale).amount;
}

bool Regional::isNumeric(const QString &text)
{
    return readNumberText(text, locale()).numeric;
}

bool Regional::isTooLarge(const QString &text)
{
    const Reading reading = readNumberText(text, locale());
    return reading.numeric && !reading.amount;
}

std::optional<qint64> Regional::wholeNumber(const QString &text)
{
    const auto amount = readAmount(text);
    if (!amount)
        return std::nullopt;
    return amount->roundedToUnits();
}

QString Regional::amountEditText(Money amount)
{
    QString text = amount.toPlainString();
    return text.replace(QLatin1Char('.'), locale().decimalPoint()).replace(QLatin1Char('-'), locale().negativeSign());
}

QString Regional::shortDateFormat()
{
    return shortDateFormat(locale());
}

QString Regional::shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString Regional::shortDate(const QDate &date)
{
    return locale().toString(date, shortDateFormat());
}

QDate Regional::today()
{
    return pinnedToday().isValid() ? pinnedToday() : QDate::currentDate();
}

void Regional::setToday(const QDate &date)
{
    pinnedToday() = date;
}

} // namespace shell
