#pragma once

#include "store/Money.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace shell {

// Every amount, number and date the program writes or reads, in the user's regional
// settings (QLocale(), which follows the system locale unless a test pins another).
class Regional {
public:
    static QLocale locale();

    // The amount in the currency format: the locale's symbol, number of decimals (two for
    // dollars, none for yen), grouping and negative form ("$1,500.00", "1.500,00 €", "￥1,500").
    static QString currencyText(store::Money amount);
    // A total in the same format, however large.
    static QString currencyText(store::MoneyTotal total);
    // The amount the currency text shows: rounded to the locale's number of decimals.
    static store::Money shownAmount(store::Money amount);

    // Reads a price text into its exact amount: blanks around, a sign (or parentheses),
    // the currency symbol, digit grouping and decimals are accepted. An empty text, letters,
    // or an amount beyond the money range give nothing.
    static std::optional<store::Money> readAmount(const QString &text);
    // The same in the given locale's format (texts written on another machine).
    static std::optional<store::Money> readAmount(const QString &text, const QLocale &locale);
    // The numeric test: the text is a number as readAmount reads them, of any size.
    static bool isNumeric(const QString &text);
    // A number beyond what the program can store (the money range).
    static bool isTooLarge(const QString &text);

    // A whole number read from a numeric text, halves to the even neighbour.
    static std::optional<qint64> wholeNumber(const QString &text);

    // The amount as a plain number for a text box: locale decimal point, no grouping ("1500").
    static QString amountEditText(store::Money amount);

    // The short date with a four-digit year ("12/31/2005" in en_US).
    static QString shortDate(const QDate &date);
    static QString shortDateFormat();
    static QString shortDateFormat(const QLocale &locale);

    // Today's date; tests may pin it.
    static QDate today();
    static void setToday(const QDate &date); // an invalid date returns to the clock
};

} // namespace shell
