/*
 * Tests the main form's caption, menus and toolbar, and what each of its commands opens or tells.
 * Every test runs against a fresh data folder and service doubles that record message boxes
 * instead of showing them. Before each test, every named window is replaced by a factory that only
 * logs its name in `opened`, so a test can check which window a control asked for without one
 * opening. Data-driven rows pair a control and a database content with the one window or message
 * expected.
 */
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "app/MainForm.h"
#include "shell/Regional.h"
#include "shell/SplashScreen.h"
#include "shell/Windows.h"

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace shell;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;

namespace {

// Every window name the form may request; registerRecordingWindows installs a logging factory for
// each, so a name missing here could not be recorded in `opened`.
const QStringList WindowNames = {
    QStringLiteral("NewRecord"),     QStringLiteral("KelvoraForRent"), QStringLiteral("KelvoraForSale"),
    QStringLiteral("EditRecord"),    QStringLiteral("UploadPicture"),  QStringLiteral("RemovePicture"),
    QStringLiteral("DeleteRecord"),  QStringLiteral("SearchRecords"),  QStringLiteral("MonthlyReport"),
    QStringLiteral("AgencyDetails"),
};

// Exact texts the form must show in an Information or Message box when a command finds no data to
// work on; openingChecks compares them character for character.
const QString NoRecord = QStringLiteral("No current record exists. Go to File and click New Record.");
const QString NoRent = QStringLiteral("No current 'For Rent Record' exists. Go to File and click New Record.");
const QString NoSale = QStringLiteral("No current 'For Sale Record' exists. Go to File and click New Record.");
const QString NoReport =
    QStringLiteral("No Current Sold or Rented Record exist. Go to Edit and click to Sold and Rented Record.");

// Database content laid out before the form is built, chosen per data row.
enum class Data { Empty, SaleOnly, RentOnly, WithReport };

// Empty adds nothing. SaleOnly and RentOnly add one listing of that type with all other fields
// left to ProgramFolder. WithReport adds a report entry and no listing.
void arrange(ProgramFolder &folder, Data data)
{
    switch (data) {
    case Data::Empty:
        break;
    case Data::SaleOnly:
        folder.addListing({.type = QStringLiteral("For Sale")});
        break;
    case Data::RentOnly:
        folder.addListing({.type = QStringLiteral("For Rent")});
        break;
    case Data::WithReport:
        folder.addReportEntry(QDate(2005, 4, 2), QStringLiteral("For Sale"), store::Money::fromUnits(100));
        break;
    }
}

// Clicks a menu item (by its objectName) or a toolbar button (by its key, prefixed "tb:").
testsupport::ui::Done activate(MainForm &form, const QString &control)
{
    // A key such as "tb:ForRent" loses its first three characters and clicks the toolbar button
    // "ForRent"; anything else is taken as a menu item's objectName.
    if (control.startsWith(QLatin1String("tb:")))
        return testsupport::ui::click(form, control.mid(3));
    return testsupport::ui::chooseMenuItem(form, control);
}

} // namespace

// Registers the enum with Qt's meta-type system, which QTest::addColumn<Data> and QFETCH need to
// carry it through a data table.
Q_DECLARE_METATYPE(Data)

class MainFormTest : public QObject {
    Q_OBJECT

    QStringList opened;

    // Clears the registry, then registers a factory per name that appends the name to `opened` and
    // returns an empty QDialog owned by the requesting widget. The modal runner that does nothing
    // keeps a requested dialog from blocking the test.
    void registerRecordingWindows()
    {
        Windows::clear();
        for (const QString &name : WindowNames) {
            Windows::add(name, [this, name](QWidget *owner, const WindowArgs &) -> QDialog * {
                opened.append(name);
                return new QDialog(owner);
            });
        }
        Windows::setModalRunner([](QDialog *) {});
    }

    // Held for the test object's lifetime. captionCarriesTodaysShortDate shows that one built from
    // a date fixes the date the form reads.
    const testsupport::PinnedRegional m_regional;

private slots:
    // Runs before each test. cleanup clears the window registry, so the logging factories must be
    // registered again each time.
    void init()
    {
        opened.clear();
        registerRecordingWindows();
    }
    void cleanup()
    {
        // Passing an empty runner sets the modal runner back to its default before the registry is
        // cleared.
        Windows::setModalRunner({});
        Windows::clear();
    }

    void captionCarriesTodaysShortDate()
    {
        // A later local instance replaces the member's setting for this test only, and the caption
        // must show that date in month/day/year form.
        const testsupport::PinnedRegional lastDayOf2005{QDate(2005, 12, 31)};
        MainForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Kelvora 12/31/2005"));
    }

    void menuAndToolbarLayout()
    {
        MainForm form;
        const QStringList menus = {QStringLiteral("mnuFile"),   QStringLiteral("mnuRecords"),
                                   QStringLiteral("mnuEdit"),   QStringLiteral("mnuSearch"),
                                   QStringLiteral("mnuReport"), QStringLiteral("mnuYardım")};
        for (const QString &menu : menus)
            QVERIFY2(form.findChild<QMenu *>(menu), qPrintable(menu));
        // The added Tools menu stands before Help, which stays last.
        QStringList bar;
        for (QAction *item : form.menuBar()->actions())
            bar.append(item->text());
        // Menu bar texts in their order, with & before each mnemonic letter, so a reordered menu
        // fails here even when every menu exists.
        QCOMPARE(bar, (QStringList{"&File", "&Records", "&Edit", "&Search", "Re&port", "&Tools", "&Help"}));
        QCOMPARE(testsupport::ui::text(form, QStringLiteral("mnuDeleteRecord")),
                 QStringLiteral("&Sold or Rented Record"));
        QCOMPARE(testsupport::ui::text(form, QStringLiteral("mnuAbout")), QStringLiteral("About Kelvora"));
        // No action may have a keyboard shortcut.
        for (QAction *item : form.findChildren<QAction *>())
            QVERIFY(item->shortcut().isEmpty());

        QStringList captions;
        KELVORA_REQUIRE_CHILD(QToolBar, toolbar, form, QStringLiteral("ToolBar"));
        // Toolbar buttons in child order, skipping Qt's own overflow button. A button with no text
        // counts as "gap", so the expected list checks separators' positions as well as captions.
        for (QToolButton *button : toolbar->findChildren<QToolButton *>())
            if (button->objectName() != QLatin1String("qt_toolbar_ext_button"))
                captions.append(button->text().isEmpty() ? QStringLiteral("gap") : button->text());
        QCOMPARE(captions, (QStringList{QStringLiteral("New Record"), QStringLiteral("gap"), QStringLiteral("For Rent"),
                                        QStringLiteral("gap"), QStringLiteral("For Sale"), QStringLiteral("gap"),
                                        QStringLiteral("Upload Picture"), QStringLiteral("gap"),
                                        QStringLiteral("Search"), QStringLiteral("gap"), QStringLiteral("Exit")}));
        KELVORA_REQUIRE_CHILD(QToolButton, forSale, form, QStringLiteral("ForSale"));
        QCOMPARE(forSale->toolTip(), QStringLiteral("Show Records For Sale"));
    }

    // Each row gives a control, the data before the form is built, and either the window that must
    // open or the message and title shown instead. An empty string means none.
    void openingChecks_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<Data>("data");
        QTest::addColumn<QString>("window");  // opened, or empty
        QTest::addColumn<QString>("message"); // shown instead, or empty
        QTest::addColumn<QString>("title");

        const QString info = QStringLiteral("Information");
        // Having some record is not enough: with only a sale listing, For Rent still shows NoRent.
        QTest::newRow("for rent, empty") << "mnuForRent" << Data::Empty << "" << NoRent << info;
        QTest::newRow("for rent, sale only") << "mnuForRent" << Data::SaleOnly << "" << NoRent << info;
        QTest::newRow("for rent, rent only") << "mnuForRent" << Data::RentOnly << "KelvoraForRent" << "" << "";
        QTest::newRow("toolbar for rent, sale only") << "tb:ForRent" << Data::SaleOnly << "" << NoRent << info;
        QTest::newRow("toolbar for rent, rent only") << "tb:ForRent" << Data::RentOnly << "KelvoraForRent" << "" << "";
        QTest::newRow("for sale, rent only") << "mnuForSale" << Data::RentOnly << "" << NoSale << info;
        QTest::newRow("for sale, sale only") << "mnuForSale" << Data::SaleOnly << "KelvoraForSale" << "" << "";
        QTest::newRow("toolbar for sale, empty") << "tb:ForSale" << Data::Empty << "" << NoSale << info;
        QTest::newRow("toolbar for sale, sale only") << "tb:ForSale" << Data::SaleOnly << "KelvoraForSale" << "" << "";
        QTest::newRow("edit, empty") << "mnuEditRecord" << Data::Empty << "" << NoRecord << info;
        QTest::newRow("edit, rent only") << "mnuEditRecord" << Data::RentOnly << "EditRecord" << "" << "";
        QTest::newRow("upload, empty") << "mnuUploadPictures" << Data::Empty << "" << NoRecord << info;
        QTest::newRow("toolbar upload, empty") << "tb:UploadPicture" << Data::Empty << "" << NoRecord << info;
        QTest::newRow("toolbar upload, sale only")
            << "tb:UploadPicture" << Data::SaleOnly << "UploadPicture" << "" << "";
        QTest::newRow("remove picture, empty") << "mnuRemovePicture" << Data::Empty << "" << NoRecord << info;
        QTest::newRow("remove picture, sale only")
            << "mnuRemovePicture" << Data::SaleOnly << "RemovePicture" << "" << "";
        QTest::newRow("sold or rented, empty") << "mnuDeleteRecord" << Data::Empty << "" << NoRecord << info;
        QTest::newRow("sold or rented, rent only") << "mnuDeleteRecord" << Data::RentOnly << "DeleteRecord" << "" << "";
        // Listings exist but the report table has none, so Monthly Report shows NoReport, titled
        // "Message" rather than "Information".
        QTest::newRow("report, estates but no entries")
            << "mnuMonthlyReports" << Data::SaleOnly << "" << NoReport << QStringLiteral("Message");
        QTest::newRow("report, with entries") << "mnuMonthlyReports" << Data::WithReport << "MonthlyReport" << "" << "";
        // These commands open their windows even on an empty database.
        QTest::newRow("new record, empty") << "mnuNewRecord" << Data::Empty << "NewRecord" << "" << "";
        QTest::newRow("toolbar new record, empty") << "tb:New" << Data::Empty << "NewRecord" << "" << "";
        QTest::newRow("search, empty") << "mnuSearchRecords" << Data::Empty << "SearchRecords" << "" << "";
        QTest::newRow("toolbar search, empty") << "tb:Search" << Data::Empty << "SearchRecords" << "" << "";
        QTest::newRow("agency details, empty") << "mnuAgencyDetails" << Data::Empty << "AgencyDetails" << "" << "";
    }
    void openingChecks()
    {
        QFETCH(QString, control);
        QFETCH(Data, data);
        QFETCH(QString, window);
        QFETCH(QString, message);
        QFETCH(QString, title);

        ProgramFolder folder;
        arrange(folder, data);
        ServiceDoubles doubles;
        MainForm form;
        KELVORA_DO(activate(form, control));

        // A row with a window expects exactly that one name in `opened`; a row with a message
        // expects nothing opened.
        QCOMPARE(opened, window.isEmpty() ? QStringList() : QStringList{window});
        if (message.isEmpty()) {
            QVERIFY(doubles.messages->isEmpty());
        } else {
            // Exactly one box, with an Ok button only.
            QCOMPARE(doubles.messages->shown.size(), 1);
            QCOMPARE(doubles.messages->last().text, message);
            QCOMPARE(doubles.messages->last().title, title);
            QCOMPARE(doubles.messages->last().buttons, Buttons::Ok);
        }
    }

    // Controls whose command reads the database. Each must report the missing file instead of
    // opening its window.
    void missingDatabaseShowsTheErrorForm_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *c : {"mnuForRent", "mnuForSale", "mnuEditRecord", "mnuUploadPictures", "mnuRemovePicture",
                              "mnuDeleteRecord", "mnuMonthlyReports", "tb:ForRent", "tb:UploadPicture"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void missingDatabaseShowsTheErrorForm()
    {
        QFETCH(QString, control);
        ProgramFolder folder;
        // The database file is deleted before the form is built. The QVERIFY also proves the file
        // was there to delete.
        QVERIFY(QFile::remove(folder.databaseFile()));
        ServiceDoubles doubles;
        MainForm form;
        form.show();
        KELVORA_DO(activate(form, control));

        QVERIFY(opened.isEmpty());
        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY2(doubles.messages->last().text.startsWith(QLatin1String("Error Description: ")),
                 qPrintable(doubles.messages->last().text));
        // The text must carry a description after the prefix, not the prefix alone.
        QVERIFY(doubles.messages->last().text.size() > QStringLiteral("Error Description: ").size());
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        // The failed command must not recreate the database file.
        QVERIFY(!QFile::exists(folder.databaseFile()));
        QVERIFY(form.isVisible());
        // The form must still work after the error: New Record opens.
        KELVORA_DO(activate(form, QStringLiteral("mnuNewRecord"))); // still usable
        QCOMPARE(opened, QStringList{QStringLiteral("NewRecord")});
    }

    void placeholderDoesNothing()
    {
        ProgramFolder folder;
        folder.addListing();
        ServiceDoubles doubles;
        MainForm form;
        form.show();
        // With a listing present, each of the five PlaceHolder buttons must open no window, show
        // no message and leave the form visible.
        for (const char *gap : {"PlaceHolder1", "PlaceHolder2", "PlaceHolder3", "PlaceHolder4", "PlaceHolder5"})
            KELVORA_DO(activate(form, QStringLiteral("tb:") + QString::fromLatin1(gap)));
        QVERIFY(opened.isEmpty());
        QVERIFY(doubles.messages->isEmpty());
        QVERIFY(form.isVisible());
    }

    void exitCancelKeepsEverything_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("menu") << QStringLiteral("mnuExit");
        // The toolbar button's key is lowercase "exit", unlike the menu's "mnuExit".
        QTest::newRow("toolbar") << QStringLiteral("tb:exit");
    }
    void exitCancelKeepsEverything()
    {
        QFETCH(QString, control);
        ServiceDoubles doubles;
        // The doubles answer the exit question with Cancel. After that the form must stay shown
        // with an unchanged caption.
        doubles.messages->answers = {Answer::Cancel};
        MainForm form;
        form.show();
        const QString caption = form.windowTitle();
        KELVORA_DO(activate(form, control));
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Are you sure to exit?"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Kelvora"));
        QCOMPARE(doubles.messages->last().buttons, Buttons::OkCancel);
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), caption);
    }

    // Uses the same two rows: the Exit menu item and the Exit toolbar button.
    void exitOkClosesEveryWindow_data() { exitCancelKeepsEverything_data(); }
    void exitOkClosesEveryWindow()
    {
        QFETCH(QString, control);
        ServiceDoubles doubles;
        doubles.messages->answers = {Answer::Ok};
        MainForm form;
        form.show();
        // About opens a splash first, so the test can check that Exit also closes other top-level
        // windows.
        KELVORA_DO(activate(form, QStringLiteral("mnuAbout")));
        QPointer<SplashScreen> about;
        // The splash is found among top-level widgets by qobject_cast. A QPointer becomes null
        // once the splash is deleted.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<SplashScreen *>(w))
                about = s;
        QVERIFY(about && about->isVisible());
        // A top-level widget that is never shown and is deleted on close. Its QPointer turning
        // null proves that Exit closes unshown windows too.
        auto *hidden = new QWidget;
        hidden->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> hiddenWindow(hidden);

        KELVORA_DO(activate(form, control));
        QVERIFY(!form.isVisible());
        // QTRY_VERIFY polls until the condition holds or a timeout passes, since deletion may
        // follow the click only after events are processed.
        QTRY_VERIFY(!about);
        QTRY_VERIFY(!hiddenWindow);
    }

    // The window's close box closes the form without asking, unlike the Exit command.
    void closeBoxClosesWithoutAsking()
    {
        ServiceDoubles doubles;
        MainForm form;
        form.show();
        QVERIFY(form.close());
        QVERIFY(doubles.messages->isEmpty());
    }

    void aboutShowsTheSplashForThreeSeconds()
    {
        MainForm form;
        form.showMaximized();
        // Processes events so that the maximized state is applied before it is recorded for the
        // comparison at the end.
        QCoreApplication::processEvents();
        const QString caption = form.windowTitle();
        const Qt::WindowStates state = form.windowState();
        KELVORA_DO(activate(form, QStringLiteral("mnuAbout")));
        QPointer<SplashScreen> about;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<SplashScreen *>(w))
                about = s;
        QVERIFY(about);
        QVERIFY(about->isVisible());
        // The splash is not modal, and the form stays enabled while it shows.
        QVERIFY(!about->isModal());
        QVERIFY(form.isEnabled());
        QCOMPARE(testsupport::ui::text(*about, QStringLiteral("lblVersion")), QStringLiteral("Ver. 2.3.1"));
        // Waits up to 5000 ms, more than the three seconds in the test's name, for the splash to
        // be deleted.
        QTRY_VERIFY_WITH_TIMEOUT(!about, 5000);
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), caption);
        // The splash leaves the form's caption and maximized state as they were.
        QCOMPARE(form.windowState(), state);
    }
};

KELVORA_TEST(MainFormTest)
#include "tst_MainForm.moc"
