/*
 * Turns the typed values of old rows into the values Kelvora keeps, each function choosing how to
 * read by the Field's kind. A price comes out as no price (readable, no amount), an amount, or
 * unreadable (readable false), so callers can tell an empty cell from one holding something that
 * is no amount. Texts are read in the given locale, Number fields with a '.' decimal point.
 */
#include "legacy/LegacyValues.h"

#include "legacy/AmountFormats.h"
#include "shell/Regional.h"

namespace legacy {

using store::Money;

namespace {

std::optional<Money> plainNumber(const QString &text)
{
    // Number fields hold a '.' decimal point whatever the old machine's locale, so the C locale
    // reads them.
    return shell::Regional::readAmount(text, QLocale::c());
}

} // namespace

std::optional<qint64> LegacyValues::key(const Field &field)
{
    qint64 value = 0;
    bool ok = false;
    switch (field.kind) {
    case Field::Kind::Integer:
        value = field.integer;
        ok = true;
        break;
    case Field::Kind::Number:
    case Field::Kind::Text:
        // Trimmed first, so " 42 " gives 42; a text with a fraction such as "12.0" does not parse
        // and gives no key.
        value = field.text.trimmed().toLongLong(&ok);
        break;
    default:
        break;
    }
    if (!ok || value <= 0)
        return std::nullopt;
    return value;
}

QString LegacyValues::text(const Field &field)
{
    switch (field.kind) {
    case Field::Kind::Null:
        return QStringLiteral("");
    case Field::Kind::Integer:
        return QString::number(field.integer);
    case Field::Kind::Money:
        return Money::fromTenThousandths(field.integer).toPlainString();
    case Field::Kind::Date:
        return field.date.toString(Qt::ISODate);
    default:
        return field.text;
    }
}

PriceValue LegacyValues::price(const Field &field, const QLocale &locale)
{
    switch (field.kind) {
    case Field::Kind::Null:
        return {};
    case Field::Kind::Money:
        return {true, Money::fromTenThousandths(field.integer)};
    case Field::Kind::Integer:
        // A whole number is taken as whole currency units; one whose value times Money::Scale
        // would not fit in qint64 is unreadable.
        if (field.integer > std::numeric_limits<qint64>::max() / Money::Scale
            || field.integer < std::numeric_limits<qint64>::min() / Money::Scale)
            return {false, std::nullopt};
        return {true, Money::fromUnits(field.integer)};
    case Field::Kind::Number: {
        const auto amount = plainNumber(field.text);
        return {amount.has_value(), amount};
    }
    case Field::Kind::Text: {
        // Blank text counts as no price, not as unreadable.
        if (field.text.trimmed().isEmpty())
            return {};
        const auto amount = priceText(field.text, locale);
        return {amount.has_value(), amount};
    }
    case Field::Kind::Date:
        break;
    }
    return {false, std::nullopt};
}

std::optional<Money> LegacyValues::priceText(const QString &text, const QLocale &locale)
{
    return AmountFormats::read(text, locale);
}

std::optional<QDate> LegacyValues::date(const Field &field, const QLocale &locale)
{
    if (field.kind == Field::Kind::Date && field.date.isValid())
        return field.date;
    if (field.kind != Field::Kind::Text)
        return std::nullopt;
    const QString text = field.text.trimmed();
    // Only the first ten characters are tried as ISO, so "2004-03-15 10:30:00" still gives
    // 2004-03-15; failing that, the whole trimmed text is tried in the locale's short date format.
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid()) {
        date = locale.toDate(text, shell::Regional::shortDateFormat(locale));
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

qsizetype LegacyValues::characters(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one closes a pair and is not counted again, so a
        // letter and an emoji (three UTF-16 units) count as 2; a lone low surrogate counts as one.
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate())
            ++count;
    }
    return count;
}

} // namespace legacy
