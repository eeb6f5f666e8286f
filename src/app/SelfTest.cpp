/*
 * Drives the real main window through a scripted first start. Message boxes are printed and
 * answered automatically. File > New Record is triggered, and a zero-delay timer queued beforehand
 * fills in and saves that dialog from inside its modal loop. Afterwards the database is queried
 * for the saved listing, and the exit code reports what was found.
 */
#include "app/SelfTest.h"

#include "app/WindowList.h"
#include "app/MainForm.h"
#include "shell/Messages.h"
#include "shell/Paths.h"
#include "shell/ToolBar.h"
#include "shell/Windows.h"
#include "store/Database.h"
#include "store/Listings.h"
#include "store/StoreError.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

const QString ListingAddress = QStringLiteral("1 Self Test Lane");

// One stdout stream is shared by every helper and by runSelfTest, created on first use, so all
// output goes through the same buffer in order.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Message boxes written to the output and answered with their first button.
class PrintedMessages : public shell::MessageService {
public:
    shell::Answer ask(QWidget *, const QString &text, const QString &title, shell::Buttons buttons) override
    {
        out() << "Message \"" << title << "\": " << text << Qt::endl;
        // Yes is the first button of a Yes/No/Cancel box, and every other box is answered with Ok.
        return buttons == shell::Buttons::YesNoCancel ? shell::Answer::Yes : shell::Answer::Ok;
    }
};

void type(QDialog *window, const char *box, const QString &text)
{
    // A missing box is reported instead of stopping the run, so the rest of the listing is still
    // entered and Save is still tried.
    if (auto *edit = window->findChild<QLineEdit *>(QString::fromLatin1(box)))
        edit->setText(text);
    else
        out() << "No box " << box << " in New Record" << Qt::endl;
}

// Runs inside the New Record window's modal loop: types a listing and clicks Save.
void enterListing(QWidget *mainWindow)
{
    auto *window = mainWindow->findChild<QDialog *>(QStringLiteral("NewRecord"));
    if (!window) {
        out() << "File > New Record opened no window" << Qt::endl;
        return;
    }
    type(window, "txtIsim", QStringLiteral("Ada"));
    type(window, "txtSoyad", QStringLiteral("Lovelace"));
    type(window, "txtTelefon1", QStringLiteral("555-0100"));
    type(window, "txtEmlakAdres", ListingAddress);
    type(window, "txtEmlakSehir", QStringLiteral("Texas"));
    type(window, "txtEmlakIlce", QStringLiteral("Austin"));
    type(window, "txtMiktar", QStringLiteral("1500"));
    if (auto *forSale = window->findChild<QRadioButton *>(QStringLiteral("optEmlakTipi(1)")))
        forSale->click();
    auto *toolBar = window->findChild<shell::ToolBar *>(QStringLiteral("Toolbar"));
    // Save is clicked on the dialog's own toolbar button, so the same path as a user's click runs.
    if (QToolButton *save = toolBar ? toolBar->button(QStringLiteral("Save")) : nullptr)
        save->click();
    // A dialog still shown after Save is closed with reject(), so its modal loop ends and control
    // returns to runSelfTest.
    if (window->isVisible()) {
        out() << "New Record stayed open after Save" << Qt::endl;
        window->reject();
    }
}

bool listingIsStored()
{
    try {
        // The listing is looked up by the address typed above and by the For Sale kind chosen with
        // the radio button.
        return store::Listings::pricedEstateIsStored(ListingAddress, QStringLiteral("For Sale"));
    } catch (const store::StoreError &error) {
        out() << "Reading the database failed: " << error.message() << Qt::endl;
        return false;
    }
}

} // namespace

int runSelfTest(const shell::DataFolder::Choice &data)
{
    out() << "Data folder: " << data.folder << Qt::endl;
    if (!data.error.isEmpty()) {
        out() << "Preparing the data folder failed: " << data.error << Qt::endl;
        return 1;
    }
    // Exit code 2 tells a caller that the test was skipped, as opposed to 1 for a failure, and
    // existing user data is left as it was.
    if (!data.preparedNow) {
        out() << "The self-test runs only on a first start, when the data folder does not exist yet;"
                 " nothing was changed."
              << Qt::endl;
        return 2;
    }
    shell::Messages::install(std::make_unique<PrintedMessages>());
    registerWindows();
    MainForm mainForm;
    shell::Windows::setMainWindow(&mainForm);
    mainForm.show();
    // The timer is queued before trigger() because the New Record window runs modally: trigger()
    // does not return until that window closes, and the zero-delay timer fires inside its event
    // loop.
    QTimer::singleShot(0, &mainForm, [&mainForm] { enterListing(&mainForm); });
    mainForm.findChild<QAction *>(QStringLiteral("mnuNewRecord"))->trigger();

    const bool stored = listingIsStored();
    // The database is closed and the main-window pointer cleared before mainForm goes out of
    // scope.
    store::Database::close();
    shell::Windows::setMainWindow(nullptr);
    out() << (stored ? "Saved and read back the listing at " : "The listing was not saved to ")
          << shell::Paths::databaseFile() << Qt::endl;
    return stored ? 0 : 1;
}
