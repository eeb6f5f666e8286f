#pragma once

#include <QLocale>
#include <QString>
#include <QTest>

// Price texts as users type them in their own regional settings, and what each is stored as:
// a text that is not well formed in the locale is refused (stored -1), never read as another
// amount. Each row once with the box left before saving (formatted on leaving) and once saved
// from the box.
namespace recordstests {

constexpr qint64 Refused = -1;

inline void addPriceTextRows()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaveTheBox");
    QTest::addColumn<qint64>("stored"); // ten-thousandths, or Refused
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    const QLocale french(QLocale::French, QLocale::France);
    const struct {
        const char *name;
        QLocale locale;
        QString typed;
        qint64 stored;
    } rows[] = {
        {"de_DE, a dot as the decimal point", german, QStringLiteral("1.5"), Refused},
        {"de_DE, a dot before two zeros", german, QStringLiteral("1.00"), Refused},
        {"de_DE, a dot before one digit", german, QStringLiteral("1000.5"), Refused},
        {"de_DE, two dots out of step", german, QStringLiteral("1.000.5"), Refused},
        {"de_DE, two decimal commas", german, QStringLiteral("1,5,0"), Refused},
        {"de_DE, a decimal comma", german, QStringLiteral("1,5"), 15000},
        {"de_DE, grouping and decimals", german, QStringLiteral("1.000,5"), 10005000},
        {"de_DE, a group of three", german, QStringLiteral("1.500"), 15000000},
        {"de_DE, with the euro sign", german, QStringLiteral("1.234.567,89 €"), 12345678900},
        {"de_DE, with the currency code", german, QStringLiteral("1500 EUR"), 15000000},
        {"en_US, a comma before one digit", american, QStringLiteral("1,5"), Refused},
        {"en_US, groups of two", american, QStringLiteral("15,00,000"), Refused},
        {"en_US, two decimal points", american, QStringLiteral("1.2.3"), Refused},
        {"en_US, grouping after the point", american, QStringLiteral("1.500,5"), Refused},
        {"en_US, a decimal point", american, QStringLiteral("1.5"), 15000},
        {"en_US, grouping and decimals", american, QStringLiteral("$1,500.5"), 15005000},
        {"en_US, with the currency code", american, QStringLiteral("1500 USD"), 15000000},
        {"fr_FR, a blank between groups", french, QStringLiteral("1 500,5"), 15005000},
        {"fr_FR, a dot", french, QStringLiteral("1.5"), Refused},
    };
    for (const auto &row : rows) {
        for (const bool leave : {false, true}) {
            const QString name = QString::fromLatin1(row.name)
                                 + (leave ? QStringLiteral(", box left") : QStringLiteral(", saved from the box"));
            QTest::newRow(qPrintable(name)) << row.locale << row.typed << leave << row.stored;
        }
    }
}

} // namespace recordstests
