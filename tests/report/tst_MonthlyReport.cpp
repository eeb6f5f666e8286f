/*
 * Exercises the monthly report window through Qt Test slots, each building a ProgramFolder with
 * dated report entries, constructing MonthlyReport, driving its month and year combo boxes and its
 * create-report button, then checking what the window reported. Message boxes are captured by
 * ServiceDoubles and opened dialogs by OpenedPages, so nothing modal ever blocks a test.
 * OpenedPages is declared before the window in each test, so its destructor, which clears the
 * modal runner, runs after the window is gone. The class member built from a fixed date lives for
 * every test in the class.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "app/WindowList.h"
#include "report/MonthlyReport.h"
#include "report/MonthlyReportPrintPage.h"
#include "shell/Regional.h"
#include "shell/Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using store::Money;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

const QString Rent = QStringLiteral("For Rent");
const QString Sale = QStringLiteral("For Sale");

// Gathers every item text in list order, so a test can compare the whole contents of a box rather
// than only its current text.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Records the windows the report window opens, and what each showed, instead of running them.
struct OpenedPages {
    // The runner lambda captures this, so the object must not move while installed. A dialog
    // lacking either label still adds its name, which leaves titles or summaries shorter than
    // names.
    OpenedPages()
    {
        shell::Windows::setModalRunner([this](QDialog *d) {
            names.append(d->objectName());
            if (auto *title = d->findChild<QLabel *>(QStringLiteral("lblTitle")))
                titles.append(title->text());
            if (auto *total = d->findChild<QLabel *>(QStringLiteral("lblSummaryTotal")))
                summaries.append(total->text());
        });
    }
    // Installing an empty runner undoes the capture so later tests see the default behaviour.
    ~OpenedPages() { shell::Windows::setModalRunner({}); }
    QStringList names;
    QStringList titles;
    QStringList summaries;
};

} // namespace

class MonthlyReportTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{QDate(2005, 4, 9)};

private slots:
    // Five entries across two years, added out of order and with 2005 three times, must yield the
    // years 2004 then 2005, each once.
    void startsWithMonthsAndTheYearsOfTheEntries()
    {
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 7, 1), Rent, Money::fromUnits(1));
        folder.addReportEntry(QDate(2004, 12, 31), Sale, Money::fromUnits(1));
        folder.addReportEntry(QDate(2005, 1, 1), Sale, Money::fromUnits(1));
        folder.addReportEntry(QDate(2004, 1, 1), Rent, Money::fromUnits(1));
        folder.addReportEntry(QDate(2005, 12, 31), Rent, Money::fromUnits(1));
        MonthlyReport window(nullptr);

        QCOMPARE(window.windowTitle(), QStringLiteral("Monthly Report"));
        KELVORA_REQUIRE_CHILD(QComboBox, month, window, QStringLiteral("cmbMonth"));
        KELVORA_REQUIRE_CHILD(QComboBox, year, window, QStringLiteral("cmbYear"));
        QCOMPARE(items(year), (QStringList{QStringLiteral("2004"), QStringLiteral("2005")}));
        // The expected month texts keep their trailing spaces, so any change to those strings
        // breaks this comparison and the report titles built from them.
        QCOMPARE(items(month), (QStringList{"January", "February", "March ", "April", "May ", "June", "July ",
                                            "August ", "September", "October ", "November", "December"}));
        // The prompts are current texts that are not in the item list, which the editable boxes
        // allow.
        QCOMPARE(month->currentText(), QStringLiteral("Select Month"));
        QCOMPARE(year->currentText(), QStringLiteral("Select Year"));
        QVERIFY(month->isEditable());
        QVERIFY(year->isEditable());
        QCOMPARE(ui::text(window, QStringLiteral("Label2")), QStringLiteral("Select Month and Year to create Report"));
    }

    // Positions index the lists, so month 2 is "March " and year 0 is the first year listed.
    void okNeedsAMonthAndAYear_data()
    {
        QTest::addColumn<int>("month"); // list position picked, -1 for none
        QTest::addColumn<int>("year");
        QTest::newRow("year left") << 2 << -1;
        QTest::newRow("month left") << -1 << 0;
        QTest::newRow("both left") << -1 << -1;
    }

    // Each row leaves at least one box unpicked, so exactly one message appears and no page opens.
    void okNeedsAMonthAndAYear()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(1));
        ServiceDoubles doubles;
        OpenedPages opened;
        MonthlyReport window(nullptr);
        KELVORA_REQUIRE_CHILD(QComboBox, cmbMonth, window, QStringLiteral("cmbMonth"));
        KELVORA_REQUIRE_CHILD(QComboBox, cmbYear, window, QStringLiteral("cmbYear"));
        if (month >= 0)
            cmbMonth->setCurrentIndex(month);
        if (year >= 0)
            cmbYear->setCurrentIndex(year);
        KELVORA_DO(ui::click(window, QStringLiteral("cmdCreateReport")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text,
                 QStringLiteral("Please select a month and a year to create a monthly report!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Message"));
        QVERIFY(opened.names.isEmpty());
    }

    // With only 2005 entries, year 0 is "2005" and month 2 is "March ".
    void okOpensThePageAndKeepsTheChoice()
    {
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(600));
        folder.addReportEntry(QDate(2005, 3, 8), Sale, Money::fromUnits(900));
        ServiceDoubles doubles;
        OpenedPages opened;
        MonthlyReport window(nullptr);
        KELVORA_REQUIRE_CHILD(QComboBox, month, window, QStringLiteral("cmbMonth"));
        KELVORA_REQUIRE_CHILD(QComboBox, year, window, QStringLiteral("cmbYear"));
        month->setCurrentIndex(2);
        year->setCurrentIndex(0);
        KELVORA_REQUIRE_CHILD(QPushButton, ok, window, QStringLiteral("cmdCreateReport"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // Clicking twice shows the window still holds its choice after the first page is run.
        QTest::mouseClick(ok, Qt::LeftButton);

        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(opened.names,
                 (QStringList{QStringLiteral("MonthlyReportPrintPage"), QStringLiteral("MonthlyReportPrintPage")}));
        // The double space comes from the trailing space in "March ".
        QCOMPARE(opened.titles.first(), QStringLiteral("Real Estate March  Report"));
        // 600 rent plus 900 sale gives the $1,500.00 total for March 2005.
        QCOMPARE(opened.summaries.first(), QStringLiteral("$1,500.00"));
        QCOMPARE(month->currentText(), QStringLiteral("March "));
        QCOMPARE(year->currentText(), QStringLiteral("2005"));
    }

    // The focused OK acts on Return and Enter as on Space and a click, as on the desktop.
    void focusedOkActsOnTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void focusedOkActsOnTheKeyboard()
    {
        QFETCH(int, key);
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(600));
        ServiceDoubles doubles;
        OpenedPages opened;
        MonthlyReport window(nullptr);
        KELVORA_DO(ui::showActive(window));
        KELVORA_REQUIRE_CHILD(QComboBox, cmbMonth, window, QStringLiteral("cmbMonth"));
        KELVORA_REQUIRE_CHILD(QComboBox, cmbYear, window, QStringLiteral("cmbYear"));
        cmbMonth->setCurrentIndex(2);
        cmbYear->setCurrentIndex(0);
        KELVORA_REQUIRE_CHILD(QPushButton, ok, window, QStringLiteral("cmdCreateReport"));
        ok->setFocus();
        // Enter is the keypad key, so it needs the keypad modifier to differ from Return.
        QTest::keyClick(ok, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(opened.names, QStringList{QStringLiteral("MonthlyReportPrintPage")});
        QVERIFY(doubles.messages->isEmpty());
    }

    // A year typed into the edit text is accepted even though 1999 is not a listed year.
    void typedYearPassesTheCheck()
    {
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(600));
        ServiceDoubles doubles;
        OpenedPages opened;
        MonthlyReport window(nullptr);
        KELVORA_REQUIRE_CHILD(QComboBox, cmbMonth, window, QStringLiteral("cmbMonth"));
        KELVORA_REQUIRE_CHILD(QComboBox, cmbYear, window, QStringLiteral("cmbYear"));
        cmbMonth->setCurrentIndex(0);
        QLineEdit *yearText = cmbYear->lineEdit();
        yearText->selectAll();
        QTest::keyClicks(yearText, QStringLiteral("1999"));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdCreateReport")));

        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(opened.names.size(), 1);
        QCOMPARE(opened.titles.first(), QStringLiteral("Real Estate January Report"));
        // No entries fall in January 1999, so the summary label is empty.
        QCOMPARE(opened.summaries.first(), QString());
        // The only listed year comes from the single 2005 entry.
        QCOMPARE(cmbYear->count(), 1); // typing adds no item
    }

    void opensFromTheWindowList()
    {
        ProgramFolder folder;
        folder.addReportEntry(QDate(2005, 3, 1), Rent, Money::fromUnits(1));
        registerWindows();
        // A plain string is kept because the dialog pointer is not valid after open() returns.
        QString opened; // the window is gone once open() returns
        shell::Windows::setModalRunner([&](QDialog *d) { opened = d->objectName(); });
        QVERIFY(shell::Windows::open(QStringLiteral("MonthlyReport"), nullptr));
        // The runner is reset and the window registry cleared here, inside the test, because no
        // helper object does it on scope exit.
        shell::Windows::setModalRunner({});
        shell::Windows::clear();
        QCOMPARE(opened, QStringLiteral("MonthlyReport"));
    }
};

// The same test class is registered to run in both the plain and the server setting.
KELVORA_TEST(MonthlyReportTest)
KELVORA_TEST_ON_SERVER(MonthlyReportTest)
#include "tst_MonthlyReport.moc"
