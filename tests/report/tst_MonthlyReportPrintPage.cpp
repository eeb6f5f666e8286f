/*
 * Tests the monthly real estate report page, which is built from a month text, a year text and the
 * REPORT rows in a temporary program folder. Each test fills the folder, builds the page and then
 * reads the labels' texts and positions back by object name. Printing and message boxes go to
 * service doubles that record what was printed, saved as PDF or shown. Some tests instead save a
 * real PDF and read its text, word boxes and pictures. The regional settings are pinned for the
 * whole class, so dates and money format the same on every machine.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PdfPages.h"
#include "PrintServers.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "report/MonthlyReportPrintPage.h"
#include "shell/Appearance.h"
#include "shell/PrintSheets.h"
#include "shell/Printing.h"
#include "shell/Regional.h"

#include <QApplication>
#include <QFrame>
#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using shell::Appearance::twipRect;
using shell::Appearance::twips;
using store::Money;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// One REPORT row to insert; every field but the address must be given, and the city and state are
// supplied by the insert itself.
struct Entry {
    QDate date;
    QString type;
    QVariant price; // ten-thousandths; a NULL variant is no price
    QString address = QStringLiteral("1 Report Way");
};

const QString Rent = QStringLiteral("For Rent");
const QString Sale = QStringLiteral("For Sale");

// Turns a whole number of cents into the stored price column by scaling to ten-thousandths, so
// cents(25050) becomes 2505000 ten-thousandths, shown as $250.50.
QVariant cents(qint64 amount)
{
    return Money::fromTenThousandths(amount * 100).toColumn();
}

// Inserts each entry as one REPORT row in list order, with the date in ISO form and the price
// bound as given, so a NULL variant leaves the price NULL.
void addEntries(ProgramFolder &folder, const QList<Entry> &entries)
{
    for (const Entry &e : entries) {
        folder.exec(QStringLiteral("INSERT INTO REPORT (DateRemoved, Address, Type, City, State, Price) "
                                   "VALUES (?, ?, ?, 'Dallas', 'Texas', ?)"),
                    {e.date.toString(Qt::ISODate), e.address, e.type, e.price});
    }
}

// The controls this file reads by place and size; a test requires them of each page it
// reads so, and the readers below take them as found.
const QStringList PlacedControls{"lblAddress",
                                 "lblPrice",
                                 "lblTitle",
                                 "lineRentedTotal",
                                 "lblRentedTotal",
                                 "lblRentedTotalText",
                                 "LineRentSeperator",
                                 "lblSoldTextLine1(0)",
                                 "lblSoldTextLine2(3)",
                                 "lblSoldTextLine3(0)",
                                 "lblSoldTextLine3(4)",
                                 "lineSoldTotal",
                                 "lblSoldTotal",
                                 "lineSoldSeperator",
                                 "lblSummary",
                                 "lblSummaryTotal",
                                 "lblSummaryTotalText",
                                 "STotLine1",
                                 "STotLine2",
                                 "lblDateSold",
                                 "Sheet",
                                 "cmdPrint",
                                 "cmdClose"};

// Looks up a named label on the page; callers first require the name through PlacedControls where
// they read its geometry.
QLabel *label(const QWidget &page, const QString &name)
{
    return ui::child<QLabel>(page, name);
}

// Top edge of the named child in pixels, in its parent's coordinates.
int top(const QWidget &page, const QString &name)
{
    return ui::child(page, name)->y();
}

// First pixel row below the named child (y plus height), so a strict less-than against another top
// means the two do not touch.
int bottom(const QWidget &page, const QString &name)
{
    const QWidget *w = ui::child(page, name);
    return w->y() + w->height();
}

// The column texts as lines: the first line of a filled column is empty.
QString lines(const QStringList &values)
{
    // An empty list gives an empty string, which is what an unfilled column holds. Otherwise a
    // blank first line is prepended, so {"a", "b"} becomes "\na\nb".
    return values.isEmpty() ? QString() : (QStringList{QString()} + values).join(QLatin1Char('\n'));
}

} // namespace

// Needed so QList<Entry> can be a QTest data column.
Q_DECLARE_METATYPE(Entry)

class MonthlyReportPrintPageTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{QDate(2005, 4, 9)};

private slots:
    // Each row lists the entries, the month and year as typed, and the expected texts of the
    // rented and sold date and price columns and of the three totals. The page is always built for
    // the row's own month and year.
    void pageShowsTheMonth_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("rentedDates");
        QTest::addColumn<QString>("rentedPrices");
        QTest::addColumn<QString>("soldDates");
        QTest::addColumn<QString>("soldPrices");
        QTest::addColumn<QString>("rentedTotal");
        QTest::addColumn<QString>("soldTotal");
        QTest::addColumn<QString>("summary");

        // The entries fall a year before and a year after the chosen month, so no column is
        // filled; the rented total still reads $0.00 while the sold total and summary stay blank.
        QTest::newRow("no entries in the month")
            << QList<Entry>{{QDate(2004, 3, 10), Rent, cents(70000)}, {QDate(2006, 3, 2), Sale, cents(90000)}}
            << "March " << "2005" << "" << "" << "" << "" << "$0.00" << "" << "";
        // Only other months of the chosen year have entries. The three totals all read $0.00 here,
        // unlike the blank sold total and summary of the first row.
        QTest::newRow("same year, other months")
            << QList<Entry>{{QDate(2005, 6, 1), Rent, cents(70000)}, {QDate(2006, 2, 28), Sale, cents(90000)}}
            << "March " << "2005" << "" << "" << "" << "" << "$0.00" << "$0.00" << "$0.00";
        // The entries are listed out of date order, and the page lists them by date, so the 2nd
        // comes before the 20th. cents(10000000) is $100,000.00, and the sold total and summary
        // are both $100,250.50.
        QTest::newRow("sold only") << QList<Entry>{{QDate(2005, 3, 20), Sale, cents(25050)},
                                                   {QDate(2005, 3, 2), Sale, cents(10000000)}}
                                   << "March " << "2005" << "" << "" << lines({"3/2/2005", "3/20/2005"})
                                   << lines({"$100,000.00", "$250.50"}) << "$0.00" << "$100,250.50" << "$100,250.50";
        // Both the first and the last day of the month are included. The rented total is 2.50 +
        // 2.50 = $5.00 and the summary adds the sold $3.50 to reach $8.50.
        QTest::newRow("cents add exactly")
            << QList<Entry>{{QDate(2005, 3, 1), Rent, cents(250)},
                            {QDate(2005, 3, 31), Rent, cents(250)},
                            {QDate(2005, 3, 5), Sale, cents(350)}}
            << "March " << "2005" << lines({"3/1/2005", "3/31/2005"}) << lines({"$2.50", "$2.50"})
            << lines({"3/5/2005"}) << lines({"$3.50"}) << "$5.00" << "$3.50" << "$8.50";
        // A rented entry in the same month a year later, and one on the last day of the month
        // before, are both excluded, so only the $10.00 entry counts.
        QTest::newRow("first day of the next year's month left out")
            << QList<Entry>{{QDate(2005, 3, 31), Rent, cents(1000)},
                            {QDate(2006, 3, 1), Rent, cents(2000)},
                            {QDate(2005, 2, 28), Rent, cents(4000)}}
            << "March " << "2005" << lines({"3/31/2005"}) << lines({"$10.00"}) << "" << "" << "$10.00" << ""
            << "$10.00";
        // Entries a day before and a day after the month are excluded on both the rented and the
        // sold side.
        QTest::newRow("neighbouring months' days left out")
            << QList<Entry>{{QDate(2005, 2, 28), Rent, cents(4000)},
                            {QDate(2005, 3, 1), Rent, cents(1000)},
                            {QDate(2005, 4, 1), Sale, cents(8000)},
                            {QDate(2005, 3, 31), Sale, cents(2000)}}
            << "March " << "2005" << lines({"3/1/2005"}) << lines({"$10.00"}) << lines({"3/31/2005"})
            << lines({"$20.00"}) << "$10.00" << "$20.00" << "$30.00";
        // Each rented price is 200,000,000,000 cents, already past the 32-bit range, so the totals
        // require wider arithmetic: 2 × $2,000,000,000.00 plus $1.01 gives the summary of
        // $4,000,000,001.01.
        QTest::newRow("beyond 32 bits") << QList<Entry>{{QDate(2005, 3, 1), Rent, cents(200000000000)},
                                                        {QDate(2005, 3, 2), Rent, cents(200000000000)},
                                                        {QDate(2005, 3, 3), Sale, cents(101)}}
                                        << "March " << "2005" << lines({"3/1/2005", "3/2/2005"})
                                        << lines({"$2,000,000,000.00", "$2,000,000,000.00"}) << lines({"3/3/2005"})
                                        << lines({"$1.01"}) << "$4,000,000,000.00" << "$1.01" << "$4,000,000,001.01";
        // Two closings of the largest price New Record takes add up; the summary adds a third.
        const qint64 largest = 92233720368547700; // cents: $922,337,203,685,477.00
        // Times 100 this price is 9,223,372,036,854,770,000 ten-thousandths, just under the qint64
        // maximum of 9,223,372,036,854,775,807. Any two of them therefore sum past that maximum,
        // and the expected totals are the exact sums.
        QTest::newRow("the largest prices add up")
            << QList<Entry>{{QDate(2005, 3, 1), Rent, cents(largest)},
                            {QDate(2005, 3, 2), Rent, cents(largest)},
                            {QDate(2005, 3, 3), Sale, cents(largest)}}
            << "March " << "2005" << lines({"3/1/2005", "3/2/2005"})
            << lines({"$922,337,203,685,477.00", "$922,337,203,685,477.00"}) << lines({"3/3/2005"})
            << lines({"$922,337,203,685,477.00"}) << "$1,844,674,407,370,954.00" << "$922,337,203,685,477.00"
            << "$2,767,011,611,056,431.00";
        // A NULL price is listed as "$0" and adds nothing, so both the sold total and the summary
        // are the other entry's $5.00.
        QTest::newRow("entry without a price")
            << QList<Entry>{{QDate(2005, 12, 24), Sale, QVariant()}, {QDate(2005, 12, 25), Sale, cents(500)}}
            << "December" << "2005" << "" << "" << lines({"12/24/2005", "12/25/2005"}) << lines({"$0", "$5.00"})
            << "$0.00" << "$5.00" << "$5.00";
        // The month is given with a leading space and in lower case, and the year is padded with
        // spaces. Both are still read as May 2005.
        QTest::newRow("typed month and year")
            << QList<Entry>{{QDate(2005, 5, 5), Rent, cents(100)}} << " may" << " 2005 " << lines({"5/5/2005"})
            << lines({"$1.00"}) << "" << "" << "$1.00" << "" << "$1.00";
        // A year holding no entries behaves like the first row: the rented total is $0.00 and the
        // rest is blank.
        QTest::newRow("year without entries") << QList<Entry>{{QDate(2005, 5, 5), Rent, cents(100)}} << "May "
                                              << "1999" << "" << "" << "" << "" << "$0.00" << "" << "";
        // The last day a QDate can hold in a four-digit year still shows and totals normally.
        QTest::newRow("last year a date can have")
            << QList<Entry>{{QDate(9999, 12, 31), Sale, cents(300)}} << "December" << "9999" << "" << ""
            << lines({"12/31/9999"}) << lines({"$3.00"}) << "$0.00" << "$3.00" << "$3.00";
    }

    // Shared body for the rows above: fill the folder, build the page, then compare every column
    // and total with the row.
    void pageShowsTheMonth()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, month);
        QFETCH(QString, year);

        // The folder is filled before the page is built, so the constructor reads these rows.
        ProgramFolder folder;
        addEntries(folder, entries);
        // Created before the page, so any message box the constructor raises is recorded; the
        // first check then shows its text if one appeared.
        ServiceDoubles doubles;
        MonthlyReportPrintPage page(month, year, nullptr);

        QVERIFY2(doubles.messages->isEmpty(),
                 qPrintable(doubles.messages->isEmpty() ? QString() : doubles.messages->last().text));
        QTEST(ui::text(page, QStringLiteral("lblDateSold")), "rentedDates");
        QTEST(ui::text(page, QStringLiteral("lblPrice")), "rentedPrices");
        QTEST(ui::text(page, QStringLiteral("lblSoldTextLine3(0)")), "soldDates");
        QTEST(ui::text(page, QStringLiteral("lblSoldTextLine3(4)")), "soldPrices");
        QTEST(ui::text(page, QStringLiteral("lblRentedTotal")), "rentedTotal");
        QTEST(ui::text(page, QStringLiteral("lblSoldTotal")), "soldTotal");
        QTEST(ui::text(page, QStringLiteral("lblSummaryTotal")), "summary");
        // The page's date label shows the pinned regional date, not the month chosen.
        QCOMPARE(ui::text(page, QStringLiteral("lblDate")), QStringLiteral("4/9/2005"));
    }

    // Checks the address, city and state columns, which the data rows leave at their defaults.
    void columnsListEveryValueOfAnEntry()
    {
        ProgramFolder folder;
        // Added before the 2nd's entry but listed after it, because the columns run in date order.
        folder.addReportEntry(QDate(2005, 3, 9), Rent, Money::fromUnits(800), QStringLiteral("5 Hill St"),
                              QStringLiteral("Austin"), QStringLiteral("Texas"));
        // An address that looks like markup is shown as typed and keeps its line.
        folder.addReportEntry(QDate(2005, 3, 2), Rent, Money::fromUnits(600), QStringLiteral("<b>2</b> Lake Rd"),
                              QStringLiteral("Reno"), QStringLiteral("Nevada"));
        folder.addReportEntry(QDate(2005, 3, 4), Sale, Money::fromUnits(90000), QStringLiteral("9 Elm Ave"),
                              QStringLiteral("Boise"), QStringLiteral("Idaho"));
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);

        // The sold section's columns are named lblSoldTextLine3 with an index: 0 holds dates, 1 to
        // 3 address, city and state, and 4 prices.
        QCOMPARE(ui::text(page, QStringLiteral("lblAddress")), lines({"<b>2</b> Lake Rd", "5 Hill St"}));
        QCOMPARE(ui::text(page, QStringLiteral("lblCity")), lines({"Reno", "Austin"}));
        QCOMPARE(ui::text(page, QStringLiteral("lblState")), lines({"Nevada", "Texas"}));
        QCOMPARE(ui::text(page, QStringLiteral("lblSoldTextLine3(1)")), lines({"9 Elm Ave"}));
        QCOMPARE(ui::text(page, QStringLiteral("lblSoldTextLine3(2)")), lines({"Boise"}));
        QCOMPARE(ui::text(page, QStringLiteral("lblSoldTextLine3(3)")), lines({"Idaho"}));
        // Every column of a section has as many lines, so the lines of an entry stand side by side.
        KELVORA_REQUIRE_CHILDREN(page, PlacedControls);
        // Address and price label heights match, and each column of a section holds one line per
        // entry.
        QCOMPARE(label(page, QStringLiteral("lblAddress"))->height(),
                 label(page, QStringLiteral("lblPrice"))->height());
    }

    // With the folder empty, the title and summary caption are still built from the month text
    // exactly as passed.
    void titleAndSummaryCaptionKeepTheMonthText()
    {
        ProgramFolder folder;
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
        QCOMPARE(page.windowTitle(), QStringLiteral("Monthly Report"));
        // The month "March " keeps its trailing space, so the title has two spaces before "Report"
        // and the caption two before "Total:".
        QCOMPARE(ui::text(page, QStringLiteral("lblTitle")), QStringLiteral("Real Estate March  Report"));
        QCOMPARE(ui::text(page, QStringLiteral("lblSummaryTotalText")), QStringLiteral("March  Total:"));
        // The page opens maximised with a white window background.
        QVERIFY(page.windowState() & Qt::WindowMaximized);
        QCOMPARE(page.palette().color(QPalette::Window), QColor(Qt::white));

        // The longest title is shown whole, still centred where the title stands.
        MonthlyReportPrintPage september(QStringLiteral("September"), QStringLiteral("2005"), nullptr);
        KELVORA_REQUIRE_CHILDREN(september, PlacedControls);
        const QLabel *title = label(september, QStringLiteral("lblTitle"));
        // The label is wide enough for its whole text. Its centre stays within one pixel of the
        // centre of the title's twip rectangle.
        QVERIFY(title->width() >= title->fontMetrics().horizontalAdvance(title->text()));
        QVERIFY(qAbs(title->geometry().center().x() - twipRect(2520, 600, 6615, 615).center().x()) <= 1);
    }

    // Builds one page over few entries and one over many, then checks that the totals and summary
    // move down with the columns and keep fixed twip offsets from them.
    void manyEntriesPushTotalsAndSummaryDown()
    {
        ProgramFolder folder;
        QList<Entry> few{{QDate(2005, 3, 1), Rent, cents(100)}, {QDate(2005, 3, 1), Sale, cents(100)}};
        addEntries(folder, few);
        // The short page is built now; the 20 rows added below change only pages built after them.
        MonthlyReportPrintPage short_(QStringLiteral("March "), QStringLiteral("2005"), nullptr);

        QList<Entry> more;
        for (int day = 1; day <= 20; ++day)
            more += {{QDate(2005, 3, day), Rent, cents(day * 100)}, {QDate(2005, 3, day), Sale, cents(day * 100)}};
        // The long page sees 21 rented rows: the first $1.00 plus $1 to $20 for the 20 days, or 1
        // + 210 = $211.00.
        addEntries(folder, more);
        MonthlyReportPrintPage long_(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
        QCOMPARE(ui::text(long_, QStringLiteral("lblRentedTotal")), QStringLiteral("$211.00"));

        KELVORA_REQUIRE_CHILDREN(short_, PlacedControls);
        KELVORA_REQUIRE_CHILDREN(long_, PlacedControls);
        // 20 more rows should add about 20 line spacings. Up to 20 pixels of slack is allowed,
        // about one pixel per line.
        const int lineHeight = label(short_, QStringLiteral("lblPrice"))->fontMetrics().lineSpacing();
        const int rentedGrowth =
            label(long_, QStringLiteral("lblPrice"))->height() - label(short_, QStringLiteral("lblPrice"))->height();
        QVERIFY(qAbs(rentedGrowth - 20 * lineHeight) <= 20);
        // The rented total line moves by the same growth as the price column, within one pixel.
        QVERIFY(qAbs(top(long_, QStringLiteral("lineRentedTotal")) - top(short_, QStringLiteral("lineRentedTotal"))
                     - rentedGrowth)
                <= 1);
        // The sold section grew by as many lines as the rented one, so the last summary line moves
        // by twice the growth, within two pixels.
        QVERIFY(
            qAbs(top(long_, QStringLiteral("STotLine2")) - top(short_, QStringLiteral("STotLine2")) - 2 * rentedGrowth)
            <= 2);

        for (const MonthlyReportPrintPage *page : {&short_, &long_}) {
            // Converts the price label's height from pixels to twips at 15 twips a pixel and adds
            // 850. Every control below is then expected at a fixed twip offset from that base.
            const int base = label(*page, QStringLiteral("lblPrice"))->height() * 15 + 850;
            QCOMPARE(top(*page, QStringLiteral("lineRentedTotal")), twips(base + 1400));
            QCOMPARE(top(*page, QStringLiteral("lblRentedTotal")), twips(base + 1550));
            QCOMPARE(top(*page, QStringLiteral("lblRentedTotalText")), twips(base + 1550));
            QCOMPARE(top(*page, QStringLiteral("LineRentSeperator")), twips(base + 1850));
            QCOMPARE(top(*page, QStringLiteral("lblSoldTextLine1(0)")), twips(base + 2000));
            QCOMPARE(top(*page, QStringLiteral("lblSoldTextLine2(3)")), twips(base + 2350));
            QCOMPARE(top(*page, QStringLiteral("lblSoldTextLine3(4)")), twips(base + 2450));
            // The sold section's offsets start again below its price column, whose pixel height is
            // converted to twips the same way.
            const int base2 = base + 2450 + label(*page, QStringLiteral("lblSoldTextLine3(0)"))->height() * 15;
            QCOMPARE(top(*page, QStringLiteral("lineSoldTotal")), twips(base2 + 200));
            QCOMPARE(top(*page, QStringLiteral("lblSoldTotal")), twips(base2 + 400));
            const int separator = base2 + 700;
            QCOMPARE(top(*page, QStringLiteral("lineSoldSeperator")), twips(separator));
            QCOMPARE(top(*page, QStringLiteral("lblSummary")), twips(separator + 200));
            QCOMPARE(top(*page, QStringLiteral("lblSummaryTotal")), twips(separator + 600));
            QCOMPARE(top(*page, QStringLiteral("lblSummaryTotalText")), twips(separator + 600));
            QCOMPARE(top(*page, QStringLiteral("STotLine1")), twips(separator + 950));
            QCOMPARE(top(*page, QStringLiteral("STotLine2")), twips(separator + 1050));
            // Nothing placed below a section overlaps it.
            QVERIFY(bottom(*page, QStringLiteral("lblPrice")) < top(*page, QStringLiteral("lineRentedTotal")));
            QVERIFY(bottom(*page, QStringLiteral("lblSoldTextLine3(4)")) < top(*page, QStringLiteral("lineSoldTotal")));
        }
    }

    // Month or year texts the page cannot read: a misspelt month, an empty month, a year with a
    // letter O in place of a zero, and an empty year.
    void unreadableChoiceShowsTheErrorFormAndOpens_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("no month") << "Marsch" << "2005";
        QTest::newRow("empty month") << "" << "2005";
        QTest::newRow("year no number") << "March " << "20O5";
        QTest::newRow("empty year") << "March " << "";
    }

    // The page is still built, shows exactly one error message and leaves the rest of itself as it
    // was before the failure.
    void unreadableChoiceShowsTheErrorFormAndOpens()
    {
        QFETCH(QString, month);
        QFETCH(QString, year);
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(10));
        ServiceDoubles doubles;
        MonthlyReportPrintPage page(month, year, nullptr);

        QCOMPARE(doubles.messages->shown.size(), 1);
        const QString message = doubles.messages->last().text;
        // The message opens with the error description and carries the error source after a CR LF
        // line break; its title is checked as well.
        QVERIFY2(message.startsWith(QLatin1String("Error Description 1:")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("\r\nError Source:")), qPrintable(message));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Kelvora"));
        // What was built before stays; nothing after it was filled or moved.
        QCOMPARE(ui::text(page, QStringLiteral("lblTitle")),
                 QStringLiteral("Real Estate ") + month + QStringLiteral(" Report"));
        QCOMPARE(ui::text(page, QStringLiteral("lblDate")), QStringLiteral("4/9/2005"));
        // Columns and totals stay empty because the failure happens before they are filled.
        QCOMPARE(ui::text(page, QStringLiteral("lblDateSold")), QString());
        QCOMPARE(ui::text(page, QStringLiteral("lblRentedTotal")), QString());
        QCOMPARE(ui::text(page, QStringLiteral("lblSummaryTotal")), QString());
        KELVORA_REQUIRE_CHILDREN(page, PlacedControls);
        // These are the controls' unmoved positions, since no layout pass ran after the failure.
        QCOMPARE(top(page, QStringLiteral("lineRentedTotal")), twips(4680));
        QCOMPARE(top(page, QStringLiteral("STotLine2")), twips(9120));
    }

    // Clicking Print prints the sheet once, closes the page and leaves both buttons hidden.
    void printHidesTheButtonsPrintsAndCloses()
    {
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(10));
        ServiceDoubles doubles;
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
        page.show();
        KELVORA_DO(ui::click(page, QStringLiteral("cmdPrint")));

        QCOMPARE(doubles.printer->printed.size(), 1);
        KELVORA_REQUIRE_CHILDREN(page, PlacedControls);
        // The sheet, up to the right of its rightmost line (the date), not its blank margin.
        const QWidget *date = ui::child(page, QStringLiteral("lblDate"));
        // The printed image is as wide as the date label's right edge (QRect::right is the last
        // pixel, hence the plus one) and as tall as the sheet.
        QCOMPARE(doubles.printer->printed.first().size(),
                 QSize(date->geometry().right() + 1, ui::child(page, QStringLiteral("Sheet"))->height()));
        // The job name uses the trimmed month text and the year.
        QCOMPARE(doubles.printer->printouts.first().jobName, QStringLiteral("Kelvora – Monthly Report March 2005"));
        QVERIFY(doubles.messages->isEmpty());
        QVERIFY(!page.isVisible());
        // The buttons are hidden before the sheet is drawn and stay hidden after the page closes.
        QVERIFY(ui::child(page, QStringLiteral("cmdPrint"))->isHidden());
        QVERIFY(ui::child(page, QStringLiteral("cmdClose"))->isHidden());
    }

    // No entries are needed here; the printer double fails on the first print.
    void printFailureKeepsThePageOpen()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        doubles.printer->fail = true;
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
        page.show();
        KELVORA_DO(ui::click(page, QStringLiteral("cmdPrint")));

        // Exactly one message with the print error text and title is shown.
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("There is an error occured when printing!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Print Error Occured"));
        // The page stays open after a failed print, but the buttons remain hidden from the
        // attempt.
        QVERIFY(page.isVisible());
        KELVORA_REQUIRE_CHILDREN(page, PlacedControls);
        QVERIFY(ui::child(page, QStringLiteral("cmdPrint"))->isHidden());
        QVERIFY(ui::child(page, QStringLiteral("cmdClose"))->isHidden());
    }

    // A month longer than the screen scrolls, and prints on as many sheets as it needs,
    // each ending between two lines.
    void aLongMonthScrollsAndContinuesBetweenLines()
    {
        // 70 entries: indexes divisible by 3 are sales (24 of them) and the other 46 are rentals,
        // spread over days 1 to 28.
        ProgramFolder folder;
        for (int i = 0; i < 70; ++i)
            folder.addReportEntry(QDate(2005, 3, 1 + i % 28), i % 3 ? Rent : Sale, Money::fromUnits(100 + i),
                                  QStringLiteral("%1 Long Street").arg(i));
        ServiceDoubles doubles;
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
        // A 900 by 700 window is smaller than the sheet, which forces the scroll area to scroll.
        page.setGeometry(0, 0, 900, 700);
        page.show();

        KELVORA_REQUIRE_CHILDREN(page, PlacedControls);
        QWidget *sheet = ui::child(page, QStringLiteral("Sheet"));
        // The sheet reaches below its last summary line.
        QVERIFY(sheet->height() > bottom(page, QStringLiteral("STotLine2")));
        KELVORA_REQUIRE_CHILD(QScrollArea, scroll, page, QStringLiteral("Scroll"));
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Scrolling to the summary total must make part of it visible, so the whole sheet can be
        // reached.
        scroll->ensureWidgetVisible(label(page, QStringLiteral("lblSummaryTotal")));
        QVERIFY(!label(page, QStringLiteral("lblSummaryTotal"))->visibleRegion().isEmpty());

        // Printing is called directly here, not through the button.
        page.printReport();
        QCOMPARE(doubles.printer->printouts.size(), 1);
        const shell::Printout &printout = doubles.printer->printouts.first();
        // The printout is marked as continuing over several sheets, and it draws the sheet widget
        // itself.
        QVERIFY(printout.continued);
        QCOMPARE(printout.source.data(), sheet);
        const QLabel *rentedDates = label(page, QStringLiteral("lblDateSold"));
        // Pixel height of one text line, taken as the rented dates label's height divided by its
        // line count (newlines plus one).
        const double line = rentedDates->height() / double(rentedDates->text().count(QLatin1Char('\n')) + 1);
        // More breaks than entries are expected, and every break is then checked.
        QVERIFY(printout.sheetBreaks.size() > 70);
        for (int y : printout.sheetBreaks) {
            for (const QLabel *column : sheet->findChildren<QLabel *>()) {
                // Only labels that the break line actually crosses are checked; a break at or
                // beyond either edge of a label is skipped.
                const int offset = y - column->y();
                if (offset <= 0 || offset >= column->height())
                    continue;
                const double lines = offset / line;
                // A break inside a label must fall within a tenth of a line of a line boundary, so
                // no line of text is cut in half. The failure names the break and the label.
                QVERIFY2(qAbs(lines - qRound(lines)) < 0.1,
                         qPrintable(QStringLiteral("%1 cuts %2").arg(y).arg(column->objectName())));
            }
        }
    }

    // On paper, a long month's sheets after the first begin with the title and, within a
    // section, its name and column headers; every sheet says "Page N of M"; every entry is in
    // the text once; an address longer than its column is cut short inside it.
    void aLongMonthsSheetsCanEachBeReadAlone()
    {
        // Saves a real PDF of a long month and reads it page by page.
        ProgramFolder folder;
        // This address is expected to be shown only in part, inside its column.
        const QString longAddress = QStringLiteral("WAWAWAWAWAWA MWMWMWMWMWMW WWWWWW 35"); // the most it holds
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(700), longAddress);
        constexpr int Entries = 150;
        for (int i = 0; i < Entries; ++i)
            folder.addReportEntry(QDate(2005, 3, 1 + i % 28), i % 3 ? Rent : Sale, Money::fromUnits(100 + i),
                                  QStringLiteral("Entry%1 Street").arg(i));
        // Keeps printing from reaching a real print server while the PDF is made.
        const testsupport::NoPrintServer noServer;
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("report.pdf"));
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
        page.show();

        QString error;
        QVERIFY2(shell::SystemPrinting().savePdf(page.printout(), file, &error), qPrintable(error));

        const testsupport::PdfPages pdf(file);
        const int pages = pdf.pageCount();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QString all = pdf.text();
        // Each numbered address appears exactly once in the whole text. A trailing " Street"
        // stops, for example, index 1 from matching within index 10.
        for (int i = 0; i < Entries; ++i)
            QVERIFY2(all.count(QStringLiteral("Entry%1 Street").arg(i)) == 1, qPrintable(QString::number(i)));
        // Every sheet carries its "Page N of M" text and the title.
        for (int number = 1; number <= pages; ++number) {
            const QString text = pdf.text(number);
            QVERIFY2(text.contains(shell::PrintSheets::pageNumber(number, pages)), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Real Estate March")), qPrintable(text));
            bool rented = false;
            bool sold = false;
            // An address followed by a line break marks a sheet as holding that entry; the index
            // decides whether it is rented or sold, as it did when adding.
            for (int i = 0; i < Entries; ++i) {
                if (text.contains(QStringLiteral("Entry%1 Street").arg(i) + QLatin1Char('\n')))
                    (i % 3 ? rented : sold) = true;
            }
            // A sheet with rented or sold entries also shows that section's name and the five
            // column headers.
            QVERIFY2(!rented || text.contains(QStringLiteral("Rented Real Estate")), qPrintable(text));
            QVERIFY2(!sold || text.contains(QStringLiteral("Sold Real Estate")), qPrintable(text));
            if (rented || sold) {
                for (const QString &header : {QStringLiteral("Date"), QStringLiteral("Address"), QStringLiteral("City"),
                                              QStringLiteral("State"), QStringLiteral("Price")})
                    QVERIFY2(text.contains(header), qPrintable(header + QStringLiteral(" in ") + text));
            }
        }
        // The long address never appears whole, because it is cut short.
        QVERIFY(!all.contains(longAddress));
        const QList<QRectF> start = pdf.wordBoxes(1, QStringLiteral("WAWAWAWAWAWA"));
        QCOMPARE(start.size(), 1);
        // 5520 twips converted to inches at 1440 a inch is about 3.83, and 0.25 is added to that.
        // Every word on the first word's line must end left of this bound.
        const double cityColumn = 0.25 + 5520 / 1440.0;
        for (const QString &word : longAddress.split(QLatin1Char(' '))) {
            for (const QRectF &box : pdf.wordBoxes(1, word)) {
                // Only boxes on the same line as the first word count, within 0.02; the same words
                // may appear elsewhere on the sheet.
                if (qAbs(box.top() - start.first().top()) < 0.02)
                    QVERIFY2(box.right() < cityColumn, qPrintable(word));
            }
        }
    }

    // The page goes on paper as a light desktop shows it, whatever the screen's theme.
    void aPdfUnderADarkThemeIsTheLightOne()
    {
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(700));
        folder.addReportEntry(QDate(2005, 3, 2), Sale, Money::fromUnits(90000));
        const testsupport::NoPrintServer noServer;
        QTemporaryDir out;
        // Sets the given application palette and saves a PDF of a fresh page under it. It restores
        // the old palette and returns page 1 of the PDF rendered at 48.
        auto pdfUnder = [&out](const QPalette &palette, const QString &name) {
            const QPalette before = QApplication::palette();
            QApplication::setPalette(palette);
            const QString file = out.filePath(name);
            QString error;
            {
                MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
                page.show();
                // A failed save only warns; the empty picture it leads to fails the checks below.
                if (!shell::SystemPrinting().savePdf(page.printout(), file, &error))
                    qWarning("%s", qPrintable(error));
            }
            QApplication::setPalette(before);
            return testsupport::PdfPages(file).picture(1, 48);
        };
        // Dark grey backgrounds and light grey text for the window, button and base roles.
        QPalette dark;
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
            dark.setColor(role, QColor(40, 40, 40));
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            dark.setColor(role, QColor(230, 230, 230));

        const QImage light = pdfUnder(QApplication::palette(), QStringLiteral("light.pdf"));
        const QImage darkTheme = pdfUnder(dark, QStringLiteral("dark.pdf"));
        // The light rendering must exist and the dark-theme one must be pixel for pixel the same.
        QVERIFY(!light.isNull());
        QCOMPARE(darkTheme, light);
    }

    // Saving as PDF from the Print button's menu and through the keyboard shortcut both save
    // without printing.
    void savesAsPdfFromThePrintButtonsMenuAndCtrlShiftP()
    {
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(10));
        ServiceDoubles doubles;
        // The file dialog double answers this path for each save.
        doubles.printer->pdfFileAnswer = QStringLiteral("/tmp/report.pdf");
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
        KELVORA_REQUIRE_CHILD(QWidget, print, page, QStringLiteral("cmdPrint"));
        KELVORA_DO(ui::savePdfFromMenuAndShortcut(page, QStringLiteral("cmdPrint")));

        // One save through the menu and one through the shortcut, both to the answered path.
        QCOMPARE(doubles.printer->savedPdfFiles, QStringList(2, QStringLiteral("/tmp/report.pdf")));
        // The suggested file name is the print job name with .pdf added.
        QVERIFY(doubles.printer->suggestedPdfFiles.first().endsWith(
            QStringLiteral("/Kelvora – Monthly Report March 2005.pdf")));
        // The Print button is left out of the saved PDF, yet stays visible on the page afterwards,
        // unlike after a real print.
        QVERIFY(doubles.printer->savedPdfs.first().leftOut.contains(print));
        QVERIFY(doubles.printer->printed.isEmpty());
        QVERIFY(page.isVisible());
        QVERIFY(print->isVisible());
    }

    // Close hides the page without printing anything.
    void closeButtonCloses()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2005"), nullptr);
        page.show();
        KELVORA_DO(ui::click(page, QStringLiteral("cmdClose")));
        QVERIFY(!page.isVisible());
        QVERIFY(doubles.printer->printed.isEmpty());
    }
};

// Registers the class with the test engine; the second macro registers it again through its server
// variant.
KELVORA_TEST(MonthlyReportPrintPageTest)
KELVORA_TEST_ON_SERVER(MonthlyReportPrintPageTest)
#include "tst_MonthlyReportPrintPage.moc"
