/*
 * Builds the program's main window: a menu bar and a tool bar whose items each call a member of
 * the window. Most members open a named window through Windows::open after a store opening check;
 * when the check fails, a message is shown instead. The status bar holds the daily backup status,
 * the prospect notice and, on a server, the shared database's location. The daily backup is
 * started only once the window has been shown. backUpDailyOnceShown records the day, and showEvent
 * or the call itself queues the start. closeEvent stops that backup and closes every other
 * top-level window.
 */
#include "app/MainForm.h"

#include "backup/AutomaticBackups.h"
#include "backup/BackupCommands.h"
#include "export/ExportCommands.h"
#include "prospects/ProspectNotice.h"
#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "shell/Regional.h"
#include "shell/SplashScreen.h"
#include "shell/ToolBar.h"
#include "shell/Windows.h"
#include "store/Database.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

using namespace shell;
using store::OpeningCheck;

namespace {

// The message shared by the four items that need at least one estate.
const QString NoEstateMessage = QStringLiteral("No current record exists. Go to File and click New Record.");
const QString Information = QStringLiteral("Information");

} // namespace

MainForm::MainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // The title carries the date of the day the window is constructed.
    setWindowTitle(QStringLiteral("Kelvora ") + Regional::shortDate(Regional::today()));
    setMinimumSize(800, 600);
    // Without a window manager a window is not maximised; it then covers the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // The window and its central frame both use the window background.
    Appearance::useWindowBackground(this);

    buildMenu();
    buildToolBar();

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::NoFrame);
    Appearance::useWindowBackground(frame);
    setCentralWidget(frame);
    // Creates m_dailyBackup in the constructor, before any show, because startDailyBackupWhenDue
    // dereferences it.
    addBackupStatus();
    showServerDatabase();
}

// The backup status is added before the prospect notice, so it sits left of it. The DailyBackup
// object is a child of the window, and the status widgets are children of the status bar.
void MainForm::addBackupStatus()
{
    m_dailyBackup = new backup::DailyBackup(this);
    statusBar()->addWidget(new backup::DailyBackupStatus(m_dailyBackup, statusBar()));
    statusBar()->addWidget(new prospects::ProspectNotice(statusBar()));
}

// When the window is already visible the start is queued now; otherwise showEvent queues it.
// Either way it is queued once for the day given.
void MainForm::backUpDailyOnceShown(const QDate &today)
{
    m_dailyBackupDay = today;
    if (isVisible())
        startDailyBackupWhenDue();
}

void MainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs on every show, but a day is pending only until its first start is queued, so showing
    // the window again starts nothing more.
    startDailyBackupWhenDue();
}

void MainForm::startDailyBackupWhenDue()
{
    // An invalid date means no backup is waiting to start.
    if (!m_dailyBackupDay.isValid())
        return;
    const QDate today = m_dailyBackupDay;
    // The day is cleared before the start is queued, so that a second show cannot queue a second
    // start. With m_dailyBackup as the timer's context, the queued call is dropped if that object
    // is destroyed first.
    m_dailyBackupDay = QDate();
    // After the events of the window's showing, so that the start itself waits for nothing.
    QTimer::singleShot(0, m_dailyBackup, [backup = m_dailyBackup, today] { backup->startIfDue(today); });
}

// A desk on a shared server says so at all times, so that a desk left on its own file by a
// mistyped setting is seen at once.
void MainForm::showServerDatabase()
{
    // A desk that keeps its data in its own file shows nothing here.
    if (!store::Database::onServer())
        return;
    // The location is shown as plain text, so nothing in it is read as markup.
    auto *where = new QLabel(QStringLiteral("Shared database: ") + store::Database::shownLocation(), this);
    where->setObjectName(QStringLiteral("lblServerDatabase"));
    where->setTextFormat(Qt::PlainText);
    // A permanent widget sits at the right end of the status bar, where temporary status messages
    // do not cover it.
    statusBar()->addPermanentWidget(where);
}

// Adds a menu item with an object name, so the item can be found by that name, and connects its
// triggered signal to the given member of this window.
QAction *MainForm::addItem(QMenu *menu, const QString &name, const QString &caption, void (MainForm::*action)())
{
    QAction *item = menu->addAction(caption);
    item->setObjectName(name);
    connect(item, &QAction::triggered, this, action);
    return item;
}

// The menus appear on the menu bar in the order they are added here.
void MainForm::buildMenu()
{
    auto addMenu = [this](const QString &name, const QString &caption) {
        QMenu *menu = menuBar()->addMenu(caption);
        menu->setObjectName(name);
        return menu;
    };
    QMenu *file = addMenu(QStringLiteral("mnuFile"), QStringLiteral("&File"));
    addItem(file, QStringLiteral("mnuNewRecord"), QStringLiteral("New Record"), &MainForm::newRecord);
    addItem(file, QStringLiteral("mnuExit"), QStringLiteral("Exit"), &MainForm::confirmExit);

    QMenu *records = addMenu(QStringLiteral("mnuRecords"), QStringLiteral("&Records"));
    addItem(records, QStringLiteral("mnuForRent"), QStringLiteral("For Rent"), &MainForm::forRent);
    addItem(records, QStringLiteral("mnuForSale"), QStringLiteral("For Sale"), &MainForm::forSale);

    QMenu *edit = addMenu(QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    addItem(edit, QStringLiteral("mnuEditRecord"), QStringLiteral("Edit Record"), &MainForm::editRecord);
    addItem(edit, QStringLiteral("mnuUploadPictures"), QStringLiteral("Upload Picture"), &MainForm::uploadPicture);
    addItem(edit, QStringLiteral("mnuRemovePicture"), QStringLiteral("Remove Picture"), &MainForm::removePicture);
    addItem(edit, QStringLiteral("mnuDeleteRecord"), QStringLiteral("&Sold or Rented Record"),
            &MainForm::soldOrRentedRecord);

    QMenu *search = addMenu(QStringLiteral("mnuSearch"), QStringLiteral("&Search"));
    addItem(search, QStringLiteral("mnuSearchRecords"), QStringLiteral("Search and List Records"),
            &MainForm::searchRecords);

    QMenu *report = addMenu(QStringLiteral("mnuReport"), QStringLiteral("Re&port"));
    addItem(report, QStringLiteral("mnuMonthlyReports"), QStringLiteral("&Monthly Reports"), &MainForm::monthlyReports);

    // What goes beyond the listing windows: bringing in old data.
    QMenu *tools = addMenu(QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
    addItem(tools, QStringLiteral("mnuImportOldDatabase"), QStringLiteral("Import Old Database\u2026"),
            &MainForm::importOldDatabase);
    tools->addSeparator();
    addItem(tools, QStringLiteral("mnuBackUpNow"), QStringLiteral("Back Up Now\u2026"), &MainForm::backUpNow);
    addItem(tools, QStringLiteral("mnuRestore"), QStringLiteral("Restore\u2026"), &MainForm::restoreBackup);
    tools->addSeparator();
    addItem(tools, QStringLiteral("mnuExportList"), QStringLiteral("Export List\u2026"), &MainForm::exportList);
    tools->addSeparator();
    addItem(tools, QStringLiteral("mnuProspects"), QStringLiteral("Prospects\u2026"), &MainForm::showProspects);
    addItem(tools, QStringLiteral("mnuAgencyDetails"), QStringLiteral("Agency Details\u2026"),
            &MainForm::agencyDetails);

    // Help stays last, as in every desktop program.
    QMenu *help = addMenu(QStringLiteral("mnuYardım"), QStringLiteral("&Help"));
    addItem(help, QStringLiteral("mnuAbout"), QStringLiteral("About Kelvora"), &MainForm::about);
}

void MainForm::buildToolBar()
{
    // A tool-bar button takes its icon from the resources as :/icons/NAME.png, and its action
    // calls the given member of this window.
    auto button = [this](const QString &caption, const QString &key, const QString &tip, const QString &icon,
                         void (MainForm::*action)()) {
        return ToolBar::Button{caption, key, tip, QStringLiteral(":/icons/%1.png").arg(icon),
                               [this, action] { (this->*action)(); }};
    };
    // A gap entry uses its caption as its key as well and has no tip, no icon and no action.
    auto gap = [](const QString &caption) { return ToolBar::Button{caption, caption, QString(), QString(), {}}; };
    m_toolBar = new ToolBar(
        QStringLiteral("ToolBar"), 48,
        {
            button(QStringLiteral("New Record"), QStringLiteral("New"), QStringLiteral("New Record"),
                   QStringLiteral("New"), &MainForm::newRecord),
            gap(QStringLiteral("PlaceHolder1")),
            button(QStringLiteral("For Rent"), QStringLiteral("ForRent"), QStringLiteral("Records For Rent"),
                   QStringLiteral("ForRent"), &MainForm::forRent),
            gap(QStringLiteral("PlaceHolder5")),
            button(QStringLiteral("For Sale"), QStringLiteral("ForSale"), QStringLiteral("Show Records For Sale"),
                   QStringLiteral("ForSale"), &MainForm::forSale),
            gap(QStringLiteral("PlaceHolder2")),
            button(QStringLiteral("Upload Picture"), QStringLiteral("UploadPicture"), QStringLiteral("Upload Picture"),
                   QStringLiteral("UploadPicture"), &MainForm::uploadPicture),
            gap(QStringLiteral("PlaceHolder3")),
            button(QStringLiteral("Search"), QStringLiteral("Search"), QStringLiteral("Search Records"),
                   QStringLiteral("Search"), &MainForm::searchRecords),
            gap(QStringLiteral("PlaceHolder4")),
            button(QStringLiteral("Exit"), QStringLiteral("exit"), QStringLiteral("Exit"), QStringLiteral("Logout"),
                   &MainForm::confirmExit),
        },
        this);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

// Shared by the items that open a window only when the store has something to show. When the check
// throws, its message is shown and no window opens. When the check fails, emptyMessage is shown
// with the given title and an Ok button.
void MainForm::openChecked(OpeningCheck check, const QString &window, const QString &emptyMessage, const QString &title)
{
    bool passes = false;
    try {
        passes = store::OpeningChecks::passes(check);
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
        return;
    }
    if (!passes) {
        Messages::show(emptyMessage, title, Buttons::Ok, this);
        return;
    }
    Windows::open(window, this);
}

void MainForm::newRecord()
{
    // Opens without a check, so a record can be entered into an empty store.
    Windows::open(QStringLiteral("NewRecord"), this);
}

void MainForm::forRent()
{
    openChecked(OpeningCheck::ForRent, QStringLiteral("KelvoraForRent"),
                QStringLiteral("No current 'For Rent Record' exists. Go to File and click New Record."), Information);
}

void MainForm::forSale()
{
    openChecked(OpeningCheck::ForSale, QStringLiteral("KelvoraForSale"),
                QStringLiteral("No current 'For Sale Record' exists. Go to File and click New Record."), Information);
}

void MainForm::editRecord()
{
    openChecked(OpeningCheck::AnyEstate, QStringLiteral("EditRecord"), NoEstateMessage, Information);
}

void MainForm::uploadPicture()
{
    openChecked(OpeningCheck::AnyEstate, QStringLiteral("UploadPicture"), NoEstateMessage, Information);
}

void MainForm::removePicture()
{
    openChecked(OpeningCheck::AnyEstate, QStringLiteral("RemovePicture"), NoEstateMessage, Information);
}

void MainForm::soldOrRentedRecord()
{
    openChecked(OpeningCheck::AnyEstate, QStringLiteral("DeleteRecord"), NoEstateMessage, Information);
}

void MainForm::searchRecords()
{
    // Searching opens without a check, even when the store holds nothing.
    Windows::open(QStringLiteral("SearchRecords"), this);
}

void MainForm::monthlyReports()
{
    // Reports need at least one report entry, not just an estate, and their message has the title
    // "Message".
    openChecked(
        OpeningCheck::AnyReportEntry, QStringLiteral("MonthlyReport"),
        QStringLiteral("No Current Sold or Rented Record exist. Go to Edit and click to Sold and Rented Record."),
        QStringLiteral("Message"));
}

void MainForm::importOldDatabase()
{
    Windows::open(QStringLiteral("ImportOldDatabase"), this);
}

void MainForm::backUpNow()
{
    // The backup and restore commands get this window as their parent.
    backup::BackupCommands::backUpNow(this);
}

void MainForm::restoreBackup()
{
    backup::BackupCommands::restore(this);
}

void MainForm::agencyDetails()
{
    Windows::open(QStringLiteral("AgencyDetails"), this);
}

void MainForm::exportList()
{
    // Exports every estate, with this window as the parent of whatever the export shows.
    listexport::ExportCommands::exportEveryEstate(this);
}

void MainForm::showProspects()
{
    Windows::open(QStringLiteral("Prospects"), this);
}

void MainForm::confirmExit()
{
    // Only Ok closes the window; Cancel or dismissing the question leaves it open.
    if (Messages::show(QStringLiteral("Are you sure to exit?"), QString(), Buttons::OkCancel, this) == Answer::Ok)
        close();
}

void MainForm::about()
{
    // A new splash screen, a child of this window, is made on every click.
    auto *splash = new SplashScreen(this);
    splash->show();
}

// Stops the daily backup first, then closes every other top-level window. Menus, which Qt also
// lists as top-level widgets, are left alone.
void MainForm::closeEvent(QCloseEvent *event)
{
    // A backup under way stops at its next step and removes what it wrote; the program waits
    // for that after the window has gone.
    m_dailyBackup->stop();
    // Closing the main window closes every window of the program, shown or hidden.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != this && !window->inherits("QMenu"))
            window->close();
    }
    // The close is always accepted; nothing here keeps the window open.
    event->accept();
}
