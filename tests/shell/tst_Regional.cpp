/*
 * Tests locale-dependent money, number and date text: currency formatting, reading typed amounts
 * back, rounding amounts to what the currency shows, and a pinnable today. Money is kept as a
 * count of ten-thousandths of a currency unit, so 15000000 is 1,500.00. Each test pins the locale
 * through PinnedRegional for the length of its body, on top of the one the test object holds.
 * Several tests pair formatting with reading, requiring the text one function writes to read back
 * through readAmount as the expected amount.
 */
#include "PinnedRegional.h"
#include "TestRegistry.h"

#include "shell/Regional.h"

#include <QTest>
#include <limits>

using shell::Regional;
using store::Money;

namespace {
// Locale names passed to QLocale in each data row; every test pins one before calling Regional.
const QString US = QStringLiteral("en_US");
const QString DE = QStringLiteral("de_DE");
const QString JA = QStringLiteral("ja_JP");
constexpr qint64 TooLarge = -1; // a number beyond the money range: numeric, no amount

// One cent is 100 ten-thousandths, so cents(150000) is 1,500.00.
Money cents(qint64 value)
{
    return Money::fromTenThousandths(value * 100);
}
} // namespace

// The PinnedRegional member is held for the object's life; tests that need a given locale
// construct their own inside the test body as well.
class RegionalTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    void currencyText_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("tenThousandths");
        QTest::addColumn<QString>("expected");
        // 15000000 ten-thousandths is 1,500 units; US text groups by three and shows two decimals.
        QTest::newRow("us whole") << US << qint64(15000000) << QStringLiteral("$1,500.00");
        QTest::newRow("us cents") << US << qint64(12345) << QStringLiteral("$1.23");
        // US currency text shows negatives in parentheses, while the German format uses a leading
        // minus.
        QTest::newRow("us negative") << US << qint64(-15000000) << QStringLiteral("($1,500.00)");
        QTest::newRow("us zero") << US << qint64(0) << QStringLiteral("$0.00");
        // 26750 is 2.675 dollars; the half cent rounds away from zero to 2.68.
        QTest::newRow("us half cent rounds away from zero") << US << qint64(26750) << QStringLiteral("$2.68");
        QTest::newRow("us millions") << US << qint64(12345678900000) << QStringLiteral("$1,234,567,890.00");
        // German text uses a point for grouping, a comma for decimals, and a no-break space before
        // the euro sign.
        QTest::newRow("de whole") << DE << qint64(15000000) << QString::fromUtf8("1.500,00\u00a0€");
        QTest::newRow("de cents") << DE << qint64(25000) << QString::fromUtf8("2,50\u00a0€");
        QTest::newRow("de negative") << DE << qint64(-15000000) << QString::fromUtf8("-1.500,00\u00a0€");
        // Yen are shown with no decimals, so amounts round to whole yen.
        QTest::newRow("ja whole yen") << JA << qint64(15000000) << QString::fromUtf8("￥1,500");
        // 15005000 is 1500.5 yen, which rounds away from zero to 1501.
        QTest::newRow("ja half yen rounds away from zero") << JA << qint64(15005000) << QString::fromUtf8("￥1,501");
        QTest::newRow("ja negative") << JA << qint64(-15000000) << QString::fromUtf8("(￥1,500)");
    }
    void currencyText()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, tenThousandths);
        QFETCH(QString, expected);
        const testsupport::PinnedRegional pinned{QLocale(locale)};
        // The amount is built directly from ten-thousandths, so only formatting is under test
        // here.
        QCOMPARE(Regional::currencyText(Money::fromTenThousandths(tenThousandths)), expected);
    }

    // A report total of many of the largest storable prices is shown exactly, also past the
    // 64-bit range of a single amount and of Qt's own number formatting.
    void totalOfLargestPrices_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // The largest stored price is the top of the signed 64-bit range, 9223372036854775807
        // ten-thousandths, which is 922,337,203,685,477.5807 and shows as .58.
        QTest::newRow("us one") << US << 1 << QStringLiteral("$922,337,203,685,477.58");
        // Two of them total 1,844,674,407,370,955.1614, which no longer fits in one Money but is
        // shown exactly by MoneyTotal.
        QTest::newRow("us two") << US << 2 << QStringLiteral("$1,844,674,407,370,955.16");
        // 20001 maximal prices pass 2^64 ten-thousandths, so the total must be formatted without a
        // 64-bit integer or Qt's number formatting.
        QTest::newRow("us past 64 bits of units") << US << 20001 << QStringLiteral("$18,447,666,410,913,237,091.58");
        QTest::newRow("de past 64 bits of units")
            << DE << 20001 << QString::fromUtf8("18.447.666.410.913.237.091,58\u00a0€");
        QTest::newRow("ja past 64 bits of units") << JA << 20001 << QString::fromUtf8("￥18,447,666,410,913,237,092");
    }
    void totalOfLargestPrices()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(QString, expected);
        const testsupport::PinnedRegional pinned{QLocale(locale)};
        store::MoneyTotal total;
        for (int i = 0; i < count; ++i)
            total += Money::fromTenThousandths(std::numeric_limits<qint64>::max());
        QCOMPARE(Regional::currencyText(total), expected);
    }

    // Each row gives whether the text counts as a number and, when it does, the expected amount,
    // or TooLarge when it exceeds the money range.
    void readAmount_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<qint64>("tenThousandths");
        // Empty and blank-only text is not numeric, so readAmount gives no value.
        QTest::newRow("us empty") << US << QString() << false << qint64(0);
        QTest::newRow("us blanks only") << US << QStringLiteral("   ") << false << qint64(0);
        QTest::newRow("us digits") << US << QStringLiteral("1500") << true << qint64(15000000);
        QTest::newRow("us blanks around") << US << QStringLiteral("  1500 ") << true << qint64(15000000);
        QTest::newRow("us minus") << US << QStringLiteral("-12.5") << true << qint64(-125000);
        QTest::newRow("us plus") << US << QStringLiteral("+7") << true << qint64(70000);
        QTest::newRow("us grouping") << US << QStringLiteral("1,500,000.25") << true << qint64(15000002500);
        QTest::newRow("us currency") << US << QStringLiteral("$1,500.00") << true << qint64(15000000);
        QTest::newRow("us negative currency") << US << QStringLiteral("-$1,500.00") << true << qint64(-15000000);
        // Parentheses mark a negative amount, as in the US currency text.
        QTest::newRow("us parentheses") << US << QStringLiteral("($2.50)") << true << qint64(-25000);
        QTest::newRow("us leading point") << US << QStringLiteral(".5") << true << qint64(5000);
        // 0.00005 is half of the smallest unit and rounds half to even, down to 0; 0.00015 rounds
        // up to 2.
        QTest::newRow("us fifth decimal rounds half even") << US << QStringLiteral("0.00005") << true << qint64(0);
        QTest::newRow("us fifth decimal rounds up") << US << QStringLiteral("0.00015") << true << qint64(2);
        QTest::newRow("us letters") << US << QStringLiteral("abc") << false << qint64(0);
        QTest::newRow("us letters after digits") << US << QStringLiteral("12a") << false << qint64(0);
        QTest::newRow("us two points") << US << QStringLiteral("1.2.3") << false << qint64(0);
        QTest::newRow("us two signs") << US << QStringLiteral("--5") << false << qint64(0);
        QTest::newRow("us symbol alone") << US << QStringLiteral("$") << false << qint64(0);
        // Only the locale's own currency symbol is accepted; the euro sign makes the US text
        // non-numeric.
        QTest::newRow("us foreign symbol") << US << QString::fromUtf8("5 €") << false << qint64(0);
        // Numeric but beyond the range: the top is 922,337,203,685,477.5807, so fifteen nines is
        // already too large.
        QTest::newRow("us beyond money range") << US << QStringLiteral("9999999999999999") << true << TooLarge;
        QTest::newRow("us fifteen digits beyond money range")
            << US << QStringLiteral("999999999999999") << true << TooLarge;
        // One ten-thousandth above the top of the range is too large, while .5806 just below it
        // reads exactly.
        QTest::newRow("us decimals beyond money range")
            << US << QStringLiteral("922337203685477.5808") << true << TooLarge;
        QTest::newRow("us negative beyond money range")
            << US << QStringLiteral("-$999,999,999,999,999.00") << true << TooLarge;
        QTest::newRow("us top of money range")
            << US << QStringLiteral("922337203685477.5806") << true << qint64(9223372036854775806);
        QTest::newRow("de comma decimals") << DE << QStringLiteral("1.500,75") << true << qint64(15007500);
        QTest::newRow("de currency") << DE << QString::fromUtf8("1.500,00 €") << true << qint64(15000000);
        QTest::newRow("de negative currency") << DE << QString::fromUtf8("-2,50\u00a0€") << true << qint64(-25000);
        QTest::newRow("de dollar sign") << DE << QStringLiteral("$5") << false << qint64(0);
        // Grouping only between groups of three before the decimal separator, one separator.
        QTest::newRow("de point inside the fraction digits") << DE << QStringLiteral("1.5") << false << qint64(0);
        // In German a point groups thousands, so it must be followed by exactly three digits
        // before a comma or the end of the number.
        QTest::newRow("de point before two digits") << DE << QStringLiteral("1.00") << false << qint64(0);
        QTest::newRow("de point before one digit") << DE << QStringLiteral("1000.5") << false << qint64(0);
        QTest::newRow("de grouping of three") << DE << QStringLiteral("1.000") << true << qint64(10000000);
        QTest::newRow("de grouping after the comma") << DE << QStringLiteral("1,000.5") << false << qint64(0);
        QTest::newRow("de two decimal commas") << DE << QStringLiteral("1,5,0") << false << qint64(0);
        // A US comma also needs three digits after it; two digits after it, or a first group of
        // four digits, is not a grouped number.
        QTest::newRow("us comma before two digits") << US << QStringLiteral("1,50") << false << qint64(0);
        QTest::newRow("us first group of four") << US << QStringLiteral("1500,000") << false << qint64(0);
        QTest::newRow("us grouping ending the number") << US << QStringLiteral("1,500,") << false << qint64(0);
        QTest::newRow("us grouping before the point") << US << QStringLiteral("1,500,.5") << false << qint64(0);
        // A currency code is accepted before the number or after it, as well as the symbol.
        QTest::newRow("us currency code") << US << QStringLiteral("USD 1,500.00") << true << qint64(15000000);
        QTest::newRow("de currency code after") << DE << QStringLiteral("1.500,00 EUR") << true << qint64(15000000);
        // The French grouping separator is a narrow no-break space, and it also has to separate
        // groups of three.
        QTest::newRow("fr narrow no-break space grouping")
            << QStringLiteral("fr_FR") << QString::fromUtf8("1\u202f500,25") << true << qint64(15002500);
        QTest::newRow("fr space grouping of two digits")
            << QStringLiteral("fr_FR") << QStringLiteral("1 50,25") << false << qint64(0);
    }
    // A number beyond the money range is numeric, and too large to be read as an amount.
    void readAmount()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QFETCH(qint64, tenThousandths);
        const testsupport::PinnedRegional pinned{QLocale(locale)};
        QCOMPARE(Regional::isNumeric(text), numeric);
        // Only rows marked TooLarge may count as too large. Those rows are numeric but give no
        // amount.
        QCOMPARE(Regional::isTooLarge(text), tenThousandths == TooLarge);
        // Numeric rows within range read as the amount; the value is compared only when one
        // exists.
        QCOMPARE(Regional::readAmount(text).has_value(), numeric && tenThousandths != TooLarge);
        if (numeric && tenThousandths != TooLarge)
            QCOMPARE(Regional::readAmount(text)->tenThousandths(), tenThousandths);
    }

    // The amount a currency text shows, rounded as the locale writes its currency.
    void shownAmount_data()
    {
        // shown is the amount the currency text displays: cents for US and German, whole yen for
        // Japanese.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("tenThousandths");
        QTest::addColumn<qint64>("shown");
        // 123456789 is 12,345.6789 and rounds to 12,345.68, which is 123456800.
        QTest::newRow("us cents") << US << qint64(123456789) << qint64(123456800);
        // 1.235 is a half cent and rounds away from zero to 1.24.
        QTest::newRow("us half a cent away from zero") << US << qint64(12350) << qint64(12400);
        QTest::newRow("us negative") << US << qint64(-12345) << qint64(-12300);
        QTest::newRow("de cents") << DE << qint64(123456789) << qint64(123456800);
        // In whole yen 12,345.6789 rounds to 12,346, which is 123460000.
        QTest::newRow("ja whole yen") << JA << qint64(123456789) << qint64(123460000);
        // The top amount ends in .5807 and rounds down to .58, so rounding in cents stays within
        // range.
        QTest::newRow("us top of the range") << US << qint64(9223372036854775807) << qint64(9223372036854775800);
        // Whole yen would round past the top of the range: the amount stays as it is.
        QTest::newRow("ja top of the range stays") << JA << qint64(9223372036854775807) << qint64(9223372036854775807);
    }
    // Besides the rounded amount, the currency text of the rounded amount must read back as that
    // same amount.
    void shownAmount()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, tenThousandths);
        QFETCH(qint64, shown);
        const testsupport::PinnedRegional pinned{QLocale(locale)};
        const Money amount = Regional::shownAmount(Money::fromTenThousandths(tenThousandths));
        QCOMPARE(amount.tenThousandths(), shown);
        // The read-back check runs when rounding changed the amount or the amount is a whole unit.
        // It is skipped for the yen top amount, which stays unrounded while its text shows whole
        // yen.
        if (shown != tenThousandths || shown % 10000 == 0)
            QCOMPARE(Regional::readAmount(Regional::currencyText(amount))->tenThousandths(), shown);
    }

    // Each locale's amounts are ones its currency text can show exactly, so the text must read
    // back to the same ten-thousandths.
    void currencyTextReadsBackAsTheSameAmount_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QList<qint64>>("amountsInCents"); // amounts the locale's currency format can write
        // The same cent amounts serve every locale that writes two decimals, including the British
        // and French formats.
        const QList<qint64> withCents{0, 1, 150000, -250, 123456789012};
        for (const QString &l : {US, DE, QStringLiteral("fr_FR"), QStringLiteral("en_GB")})
            QTest::newRow(qPrintable(l)) << l << withCents;
        // Yen amounts are multiples of 100 cents, that is whole yen, since the Japanese format
        // shows no decimals.
        QTest::newRow("ja_JP") << JA << QList<qint64>{0, 100, 150000, -200, 123456789000};
    }
    void currencyTextReadsBackAsTheSameAmount()
    {
        QFETCH(QString, locale);
        QFETCH(QList<qint64>, amountsInCents);
        const testsupport::PinnedRegional pinned{QLocale(locale)};
        for (qint64 c : amountsInCents) {
            const QString text = Regional::currencyText(cents(c));
            const auto back = Regional::readAmount(text);
            QVERIFY2(back.has_value(), qPrintable(text));
            // c cents are c * 100 ten-thousandths.
            QCOMPARE(back->tenThousandths(), c * 100);
        }
    }

    void amountEditTextReadsBack()
    {
        const testsupport::PinnedRegional pinned{QLocale(DE)};
        // The edit text has no grouping and no trailing zeros: 15005000 is 1500.5, written with
        // the German decimal comma.
        QCOMPARE(Regional::amountEditText(Money::fromTenThousandths(15005000)), QStringLiteral("1500,5"));
        QCOMPARE(Regional::readAmount(QStringLiteral("1500,5"))->tenThousandths(), 15005000);
    }

    // Both directions for the amounts that trip a conversion up: a leading zero in the fraction,
    // the smallest amount, negative half-way amounts. A typed text reads as its exact amount;
    // the currency text rounds halves away from zero, also below zero, and reads back as the
    // rounded amount; the edit box text keeps every decimal and reads back exactly.
    void amountTextsBothWays_data()
    {
        // Each row goes typed text to amount, amount to currency text and back, and amount to edit
        // text and back.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("tenThousandths");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<qint64>("currencyReadsAs");
        QTest::addColumn<QString>("editText");
        QTest::newRow("us leading zero in the fraction")
            << US << "1500.05" << qint64(15000500) << "$1,500.05" << qint64(15000500) << "1500.05";
        QTest::newRow("us five cents") << US << "$0.05" << qint64(500) << "$0.05" << qint64(500) << "0.05";
        // 0.0001 is the smallest amount. Its currency text rounds to zero, while its edit text
        // keeps every decimal and reads back as 1.
        QTest::newRow("us smallest amount") << US << "0.0001" << qint64(1) << "$0.00" << qint64(0) << "0.0001";
        // Minus half a cent rounds away from zero to minus one cent, which is -100 ten-thousandths
        // once read back.
        QTest::newRow("us negative half cent")
            << US << "-0.005" << qint64(-50) << "($0.01)" << qint64(-100) << "-0.005";
        QTest::newRow("us negative half-way, odd cent")
            << US << "-2.675" << qint64(-26750) << "($2.68)" << qint64(-26800) << "-2.675";
        // Halves round away from zero whatever the cent's parity: -2.665 shows as 2.67, not the
        // even 2.66.
        QTest::newRow("us negative half-way, even cent")
            << US << "-2.665" << qint64(-26650) << "($2.67)" << qint64(-26700) << "-2.665";
        QTest::newRow("us negative leading zero in the fraction")
            << US << "($1,500.05)" << qint64(-15000500) << "($1,500.05)" << qint64(-15000500) << "-1500.05";
        QTest::newRow("de leading zero in the fraction")
            << DE << "1.500,05" << qint64(15000500) << QString::fromUtf8("1.500,05\u00a0€") << qint64(15000500)
            << "1500,05";
        QTest::newRow("de negative half cent")
            << DE << "-0,005" << qint64(-50) << QString::fromUtf8("-0,01\u00a0€") << qint64(-100) << "-0,005";
        // Minus 1500.5 yen rounds to minus 1501 yen in the currency text, read back as -15010000.
        QTest::newRow("ja negative half yen")
            << JA << "-1500.5" << qint64(-15005000) << QString::fromUtf8("(￥1,501)") << qint64(-15010000) << "-1500.5";
        QTest::newRow("ja smallest amount")
            << JA << "0.0001" << qint64(1) << QString::fromUtf8("￥0") << qint64(0) << "0.0001";
    }
    void amountTextsBothWays()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(qint64, tenThousandths);
        QFETCH(QString, currency);
        QFETCH(qint64, currencyReadsAs);
        QFETCH(QString, editText);
        const testsupport::PinnedRegional pinned{QLocale(locale)};
        const auto amount = Regional::readAmount(typed);
        QVERIFY(amount.has_value());
        QCOMPARE(amount->tenThousandths(), tenThousandths);
        QCOMPARE(Regional::currencyText(*amount), currency);
        // The currency text reads back as the rounded amount, which can differ from the typed one.
        QCOMPARE(Regional::readAmount(currency)->tenThousandths(), currencyReadsAs);
        QCOMPARE(Regional::amountEditText(*amount), editText);
        // The edit text must reproduce the typed amount exactly, with no rounding.
        QCOMPARE(Regional::readAmount(editText)->tenThousandths(), tenThousandths);
    }

    void shortDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("us") << US << QDate(2005, 12, 31) << QStringLiteral("12/31/2005");
        // The US short date has no leading zeros in month or day.
        QTest::newRow("us january") << US << QDate(2006, 1, 5) << QStringLiteral("1/5/2006");
        QTest::newRow("de") << DE << QDate(2005, 12, 31) << QStringLiteral("31.12.2005");
    }
    void shortDate()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        const testsupport::PinnedRegional pinned{QLocale(locale)};
        QCOMPARE(Regional::shortDate(date), expected);
    }

    // wholeNumber rounds halves to the even whole number, also below zero, and gives a 64-bit
    // result.
    void wholeNumberHalvesToEven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("2.5") << QStringLiteral("2.5") << qint64(2);
        QTest::newRow("3.5") << QStringLiteral("3.5") << qint64(4);
        QTest::newRow("-2.5") << QStringLiteral("-2.5") << qint64(-2);
        QTest::newRow("-3.5") << QStringLiteral("-3.5") << qint64(-4);
        QTest::newRow("2.51") << QStringLiteral("2.51") << qint64(3);
        // Currency text is accepted too; 1500.50 is a half and goes to the even 1500.
        QTest::newRow("currency") << QStringLiteral("$1,500.50") << qint64(1500);
        // Five billion is beyond 32 bits and must come back whole.
        QTest::newRow("beyond 32 bits") << QStringLiteral("5000000000") << qint64(5000000000);
    }
    void wholeNumberHalvesToEven()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(Regional::wholeNumber(text).value(), expected);
    }

    void todayCanBePinned()
    {
        Regional::setToday(QDate(2005, 3, 4));
        QCOMPARE(Regional::today(), QDate(2005, 3, 4));
        // A null date removes the pin, and today is the system's current date again.
        Regional::setToday(QDate());
        QCOMPARE(Regional::today(), QDate::currentDate());
    }
};

KELVORA_TEST(RegionalTest)
#include "tst_Regional.moc"
