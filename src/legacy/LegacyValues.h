#pragma once

#include "legacy/LegacySource.h"
#include "store/Money.h"

#include <QDate>
#include <QLocale>
#include <optional>

namespace legacy {

// A price as an old row holds it: no price, an amount, or a text that is no amount.
struct PriceValue {
    bool readable = true;
    std::optional<store::Money> amount;
};

// Reads old values into the values Kelvora keeps.
class LegacyValues {
public:
    // A key: a whole number above zero.
    static std::optional<qint64> key(const Field &field);
    // A text; no value is an empty text.
    static QString text(const Field &field);
    // An amount: currency exactly; a text as the machine that wrote it formatted it, in
    // `locale`, its currency mark included ("$1,500.00", "1.500,00 TL"). An empty text is no price.
    static PriceValue price(const Field &field, const QLocale &locale);
    // A day: a date value, or a text holding a date with a four-digit year (ISO, or the
    // locale's short date).
    static std::optional<QDate> date(const Field &field, const QLocale &locale);

    // A price text written in `locale`, well formed there (see AmountFormats::read).
    static std::optional<store::Money> priceText(const QString &text, const QLocale &locale);
    // The number of characters in the text, as the database counts them.
    static qsizetype characters(const QString &text);
};

} // namespace legacy
