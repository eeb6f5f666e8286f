/*
 * Qt Test suite for the NewRecord dialog: its look (frames, captions, label placement, tab order,
 * toolbar), price entry and formatting, saving a customer row, a listing row and the link between
 * them, refusals that leave all three tables empty, printing and PDF output, closing and Escape,
 * per-box character limits, and the customer picker. Every test function builds its own
 * ProgramFolder before creating the window, and adds ServiceDoubles where shown messages or the
 * printer are checked. The helpers in the anonymous namespace type into named boxes and drive the
 * picker through the modal runner hook of shell::Windows. cleanup resets that hook and the main
 * window after each test.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Typing.h"
#include "Ui.h"
#include "PriceTexts.h"

#include "app/WindowList.h"
#include "records/CustomerList.h"
#include "records/NewRecord.h"
#include "app/MainForm.h"
#include "shell/TextLimit.h"
#include "shell/Windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <memory>

using testsupport::CustomerRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// Object names of the eleven line edits; the opening test checks each one is empty.
const char *const EveryBox[] = {"txtIsim",      "txtSoyad",    "txtAdres",      "txtAdres2",
                                "txtTelefon1",  "txtTelefon2", "txtEmlakAdres", "txtEmlakSehir",
                                "txtEmlakIlce", "txtMiktar",   "txtAciklama"};

// Types into each box in turn; stops at the first that cannot be typed into.
ui::Done typeAll(QWidget &window, const QList<std::pair<const char *, QString>> &entries)
{
    // Entries are typed in list order, so focus moves from box to box the way a user would fill
    // them.
    for (const auto &[name, text] : entries) {
        // The first failed Done is returned as it is, keeping its message, and the later boxes are
        // left untouched.
        if (ui::Done typed = ui::typeInto(window, QString::fromLatin1(name), text); !typed)
            return typed;
    }
    // A default-constructed Done means success, as pickCustomer also uses it.
    return {};
}

// Fills the six customer boxes from a CustomerRow. With a default CustomerRow the tests later
// expect John, Smith, 4 Elm Road, Apt 2, 555-0101 and 555-0102 in the saved row.
ui::Done typeCustomer(QWidget &window, const CustomerRow &customer)
{
    return typeAll(window, {{"txtIsim", customer.firstName},
                            {"txtSoyad", customer.lastName},
                            {"txtAdres", customer.address},
                            {"txtAdres2", customer.address2},
                            {"txtTelefon1", customer.phone1},
                            {"txtTelefon2", customer.phone2}});
}

// Builds the object name of a type radio button. Index 0 is the For Rent option and 1 the For Sale
// option, so typeOption(1) gives "optEmlakTipi(1)".
QString typeOption(int index)
{
    return QStringLiteral("optEmlakTipi(%1)").arg(index);
}

// Chooses the type option, then fills the estate and condition boxes with fixed texts and the
// given price. A failed click stops it before any typing. An empty price still types into
// txtMiktar, so callers that need exact characters clear the box afterwards and type their own.
ui::Done typeEstate(QWidget &window, int type, const QString &price)
{
    if (ui::Done chosen = ui::click(window, typeOption(type)); !chosen)
        return chosen;
    return typeAll(window, {{"txtEmlakAdres", QStringLiteral("12 Oak Street")},
                            {"txtEmlakSehir", QStringLiteral("Texas")},
                            {"txtEmlakIlce", QStringLiteral("Austin")},
                            {"txtMiktar", price},
                            {"txtAciklama", QStringLiteral("Three bedrooms")}});
}

// Clicks the Customer button and, in the picker, double-clicks the line of `customerId`.
ui::Done pickCustomer(NewRecord &window, qint64 customerId)
{
    // Starts as a failure, so if the button never runs a modal dialog, this message is what gets
    // reported.
    QString failure = QStringLiteral("the picker did not open");
    // The runner lambda captures `failure` by reference, so it must not outlive this call; it is
    // removed right after the click.
    shell::Windows::setModalRunner([&](QDialog *picker) {
        // Shown so the tree has geometry for visualRect and can receive the simulated mouse
        // events.
        picker->show();
        auto *list = ui::child<QTreeView>(*picker, QStringLiteral("lstCustomerList"));
        if (!list) {
            failure = ui::noChild(*picker, QStringLiteral("lstCustomerList"), "QTreeView");
            return;
        }
        // Searches column 0 from the first row for every exact match (hits = -1). The customer id
        // must therefore appear as its decimal text in the first column. Exact matching keeps id 7
        // from also matching 17 or 70.
        const QModelIndexList lines = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                           QString::number(customerId), -1, Qt::MatchExactly);
        // Both zero matches and duplicate matches fail, since only one line can be the customer
        // meant.
        if (lines.size() != 1) {
            failure = QStringLiteral("customer %1 is on %2 lines of the picker").arg(customerId).arg(lines.size());
            return;
        }
        const QRect line = list->visualRect(lines.first());
        // A single click selects the line first; the double-click that follows is what picks it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, line.center());
        // A pick counts only when the dialog was both accepted and hidden; an empty `failure` then
        // marks success.
        const bool picked = picker->result() == QDialog::Accepted && !picker->isVisible();
        failure = picked ? QString() : QStringLiteral("the picker did not close on the pick");
    });
    // The click on the Customer button is what makes the window hand the picker to the runner set
    // above.
    const ui::Done clicked = ui::click(window, QStringLiteral("cmdShowCustomers"));
    // Reset before any return, so a later modal dialog cannot reach this lambda and its dead
    // local.
    shell::Windows::setModalRunner({});
    if (!clicked)
        return clicked;
    // A click that worked but a picker that misbehaved is still a failure, carrying the runner's
    // message.
    return failure.isEmpty() ? ui::Done() : ui::Done::failed(failure);
}

} // namespace

// Test class; its PinnedRegional member lives for the whole object, while
// priceIsReadInTheUsersLocale builds a second one with a chosen locale for that test only.
class NewRecordTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    // Qt Test calls cleanup after each test function. Clearing the runner keeps a lambda that
    // captured a finished test's locals from being called later. Clearing the main window drops
    // the pointer to a widget that was a local of that test.
    void cleanup()
    {
        shell::Windows::setModalRunner({});
        shell::Windows::setMainWindow(nullptr);
    }

    // A new window has every box empty, neither type option checked, and the keyboard focus in the
    // first-name box.
    void opensEmptyWithNoTypeAndTheFocusInFirstName()
    {
        ProgramFolder folder;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, rent, *window, typeOption(0));
        KELVORA_REQUIRE_CHILD(QRadioButton, sale, *window, typeOption(1));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtIsim, *window, "txtIsim");
        QCOMPARE(window->windowTitle(), QStringLiteral("New Record"));
        // The window background is compared as an exact RGB value, so any palette change must keep
        // 192, 192, 255.
        QCOMPARE(window->palette().color(QPalette::Window), QColor(192, 192, 255));
        for (const char *name : EveryBox)
            QVERIFY2(ui::text(*window, name).isEmpty(), name);
        QVERIFY(!rent->isChecked());
        QVERIFY(!sale->isChecked());
        QCOMPARE(QApplication::focusWidget(), txtIsim);
    }

    // Each row pairs a group box with its title and the controls that must lie inside it. The
    // "type" caption ends with a space, and QCOMPARE matches it exactly.
    void framesAndTheirCaptions_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("customer") << "Frame2" << "Customer Informations"
                                  << QStringList{"txtIsim",     "txtSoyad",    "txtAdres",        "txtAdres2",
                                                 "txtTelefon1", "txtTelefon2", "cmdShowCustomers"};
        QTest::newRow("type") << "Frame1" << "Real Estate " << QStringList{"optEmlakTipi(0)", "optEmlakTipi(1)"};
        QTest::newRow("estate") << "Frame4" << "Real Estate Informations"
                                << QStringList{"txtEmlakAdres", "txtEmlakSehir", "txtEmlakIlce"};
        QTest::newRow("condition") << "Frame3" << "Condition" << QStringList{"txtMiktar", "txtAciklama"};
    }

    // The window is not shown here, because only the object tree and titles are checked.
    void framesAndTheirCaptions()
    {
        QFETCH(QString, frame);
        QFETCH(QString, caption);
        QFETCH(QStringList, controls);
        ProgramFolder folder;
        NewRecord window;
        // findChild searches recursively, so the controls may be nested deeper than direct
        // children of the group box.
        auto *group = window.findChild<QGroupBox *>(frame);
        QVERIFY(group);
        QCOMPARE(group->title(), caption);
        QVERIFY(group->font().bold());
        for (const QString &name : controls)
            QVERIFY2(group->findChild<QWidget *>(name), qPrintable(name));
    }

    // Starting under the toolbar, each frame's top must lie strictly below the previous frame's
    // bottom, in the order Frame2, Frame1, Frame4, Frame3, so no two frames overlap.
    void framesStandOneAboveTheOther()
    {
        ProgramFolder folder;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QToolBar, toolbar, *window, QStringLiteral("Toolbar"));
        int bottom = toolbar->geometry().bottom();
        for (const char *name : {"Frame2", "Frame1", "Frame4", "Frame3"}) {
            KELVORA_REQUIRE_CHILD(QGroupBox, frame, *window, QString::fromLatin1(name));
            QVERIFY2(frame->geometry().top() > bottom, name);
            bottom = frame->geometry().bottom();
        }
    }

    // Each row names a box, its caption label, the caption text and the box's length limit.
    void boxesWithTheirCaptionLabels_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("maxLength");
        // 32767 is QLineEdit's default maxLength, so "none" means the box was given no limit of
        // its own.
        const int none = 32767;
        QTest::newRow("first name") << "txtIsim" << "Label3(0)" << "Firstname :" << 15;
        QTest::newRow("last name") << "txtSoyad" << "Label4" << "Lastname :" << none;
        QTest::newRow("address") << "txtAdres" << "Label6(0)" << "Address :" << 35;
        QTest::newRow("address 2") << "txtAdres2" << "Label6(1)" << "Address :" << 35;
        QTest::newRow("phone 1") << "txtTelefon1" << "Label5" << "Phone 1 :" << 15;
        QTest::newRow("phone 2") << "txtTelefon2" << "Label8" << "Phone 2 :" << 15;
        QTest::newRow("estate address") << "txtEmlakAdres" << "Label12" << "Address :" << 35;
        QTest::newRow("state") << "txtEmlakSehir" << "Label13" << "State :" << 15;
        QTest::newRow("city") << "txtEmlakIlce" << "Label14" << "City :" << 15;
        QTest::newRow("price") << "txtMiktar" << "Label7" << "Price :" << 15;
        QTest::newRow("details") << "txtAciklama" << "Label9" << "Details :" << 35;
    }

    void boxesWithTheirCaptionLabels()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, labelName);
        QFETCH(QString, caption);
        QFETCH(int, maxLength);
        ProgramFolder folder;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        auto *edit = window->findChild<QLineEdit *>(boxName);
        auto *label = window->findChild<QLabel *>(labelName);
        QVERIFY(edit && label);
        QCOMPARE(label->text(), caption);
        // The limit is read through shell::TextLimit rather than QLineEdit::maxLength, and
        // compared with the row's value.
        QCOMPARE(shell::TextLimit::of(edit), maxLength);
        QVERIFY(label->font().bold());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 192));
        // beside its box: on the same line, to its left
        QVERIFY(label->geometry().right() < edit->geometry().left());
        // Vertical centres may differ by at most 2 pixels for the label to count as being on the
        // same line as its box.
        QVERIFY(qAbs(label->geometry().center().y() - edit->geometry().center().y()) <= 2);
    }

    // The two type options carry no text of their own; their captions are in the separate labels
    // named here.
    void typeOptionsShowTheirNamesInLabels_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("caption");
        QTest::newRow("for rent") << 0 << "Label1(1)" << "For Rent";
        QTest::newRow("for sale") << 1 << "Label2(1)" << "For Sale";
    }

    // Clicking one option must leave the other unchecked, so both buttons must belong to one
    // exclusive group.
    void typeOptionsShowTheirNamesInLabels()
    {
        QFETCH(int, index);
        QFETCH(QString, labelName);
        QFETCH(QString, caption);
        ProgramFolder folder;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, option, *window, typeOption(index));
        KELVORA_REQUIRE_CHILD(QRadioButton, other, *window, typeOption(1 - index));
        QVERIFY(option->text().isEmpty());
        QCOMPARE(ui::text(*window, labelName), caption);
        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(option->isChecked());
        QVERIFY(!other->isChecked()); // one group
    }

    // Walks the whole focus chain once, starting and ending at the first-name box, and records
    // every widget that accepts Tab focus. Both radio buttons appear in this chain even though Tab
    // visits only one of them. Since the list must match exactly, no other widget in the chain may
    // accept Tab focus, and the Customer button has to come last.
    void tabOrderFollowsTheEntryOrder()
    {
        ProgramFolder folder;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtIsim, *window, "txtIsim");
        const QStringList entryOrder{"txtIsim",       "txtSoyad",        "txtAdres",        "txtAdres2",
                                     "txtTelefon1",   "txtTelefon2",     "optEmlakTipi(0)", "optEmlakTipi(1)",
                                     "txtEmlakAdres", "txtEmlakSehir",   "txtEmlakIlce",    "txtMiktar",
                                     "txtAciklama",   "cmdShowCustomers"};
        QStringList chain;
        QWidget *control = txtIsim;
        // do-while because the loop starts on txtIsim itself and stops only when the chain wraps
        // back to it.
        do {
            if (control->focusPolicy() & Qt::TabFocus)
                chain.append(control->objectName());
            control = control->nextInFocusChain();
        } while (control != txtIsim);
        QCOMPARE(chain, entryOrder);
    }

    // The type options form one Tab stop: Tab from the second phone box reaches only the first
    // option before jumping to the estate address. Arrow keys then move both focus and the check
    // between them, and the choice reached by arrow is what Save stores.
    void typeOptionsAreOneTabStopChosenWithArrows()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, rent, *window, typeOption(0));
        KELVORA_REQUIRE_CHILD(QRadioButton, sale, *window, typeOption(1));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtTelefon2, *window, "txtTelefon2");
        txtTelefon2->setFocus();
        QStringList visited;
        // Three Tabs from phone 2 must visit the first option, the estate address and the state
        // box, which skips the second option.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, (QStringList{"optEmlakTipi(0)", "txtEmlakAdres", "txtEmlakSehir"}));

        // Two Backtabs from the state box go through the estate address and land back on the first
        // option.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), rent);
        QTest::keyClick(rent, Qt::Key_Space);
        QVERIFY(rent->isChecked());
        // Right arrow moves the focus to the For Sale option and checks it, which unchecks For
        // Rent.
        QTest::keyClick(rent, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), sale);
        QVERIFY(sale->isChecked());
        QVERIFY(!rent->isChecked());

        // A price is typed so the save is not refused, which lets the stored type text be checked.
        KELVORA_DO(ui::typeInto(*window, "txtMiktar", QStringLiteral("5")));
        KELVORA_DO(ui::clickToolbar(*window, "Save"));
        QCOMPARE(folder.scalar(QStringLiteral("SELECT EMLAKTIPI FROM EMLAK")).toString(), QStringLiteral("For Sale"));
    }

    // The toolbar holds five direct tool buttons: Save, Print and Close, each separated by a gap
    // button with no text. Buttons with text show the icon above the caption and have a tooltip
    // equal to the caption minus its first character, so "&Save" gives the tooltip "Save".
    void toolbarHasItsThreeButtonsAndGaps()
    {
        ProgramFolder folder;
        NewRecord window;
        auto *toolbar = window.findChild<QToolBar *>(QStringLiteral("Toolbar"));
        QVERIFY(toolbar);
        QCOMPARE(toolbar->iconSize(), QSize(22, 22));
        QStringList captions;
        for (QToolButton *tool : toolbar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
            // Qt adds its own extension button to a toolbar; it is skipped so that only the
            // window's buttons are counted.
            if (tool->objectName() == QLatin1String("qt_toolbar_ext_button"))
                continue;
            // A button with empty text stands for a gap in the list being built.
            captions.append(tool->text().isEmpty() ? QStringLiteral("gap") : tool->text());
            if (!tool->text().isEmpty()) {
                QCOMPARE(tool->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
                QVERIFY(!tool->icon().isNull());
                QCOMPARE(tool->toolTip(), tool->text().mid(1));
            }
        }
        QCOMPARE(captions, (QStringList{"&Save", "gap", "&Print", "gap", "&Close"}));
    }

    // Every access key of the window belongs to one control: Alt+C closes, Alt+U opens the
    // customer picker.
    void eachAccessKeyIsItsOwn()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        QStringList keys;
        // Collects the Alt key of every visible button that has one. Hidden buttons are left out,
        // because their keys cannot clash.
        for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            if (!key.isEmpty() && button->isVisible())
                keys.append(key.toString());
        }
        // A duplicate key makes the list longer than the set built from it. For example, two
        // captions using "&C" would give three keys but a set of two.
        QCOMPARE(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
        QCOMPARE(ui::text(*window, "cmdShowCustomers"), QStringLiteral("C&ustomer"));

        QString opened;
        // The runner only records the picker's name and does not run it, so the picker returns at
        // once and the window stays usable for the next key.
        shell::Windows::setModalRunner([&](QDialog *picker) { opened = picker->objectName(); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        // QTRY_COMPARE retries while events are processed, so a shortcut that is handled a little
        // later still counts.
        QTRY_COMPARE(opened, QStringLiteral("CustomerList"));
        QVERIFY(window->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_VERIFY(!window->isVisible());
    }

    // A missing type is reported before any price problem: every row with no type expects the type
    // message, whatever the price. Blank, lettered or mixed prices get the numeric message, and
    // numbers too large to store get their own message.
    void saveRefusesIncompleteEntries_data()
    {
        QTest::addColumn<int>("type"); // -1: none selected
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        const QString typeMissing = QStringLiteral("Please select the Real Estate type!");
        const QString priceNotNumeric = QStringLiteral("Please enter the price as a numeric value!");
        QTest::newRow("no type, empty price: only the type") << -1 << "" << typeMissing;
        QTest::newRow("no type, text price: only the type") << -1 << "abc" << typeMissing;
        QTest::newRow("no type, good price") << -1 << "1500" << typeMissing;
        QTest::newRow("for rent, empty price") << 0 << "" << priceNotNumeric;
        QTest::newRow("for sale, text price") << 1 << "abc" << priceNotNumeric;
        QTest::newRow("for rent, blanks") << 0 << "   " << priceNotNumeric;
        QTest::newRow("for sale, digits and letters") << 1 << "12abc" << priceNotNumeric;
        // An amount beyond what can be stored is numeric, and refused for its size.
        const QString tooLarge = QStringLiteral("The price is too large to be stored! Please enter a smaller amount.");
        // Fifteen nines is too large to store, yet with no type chosen only the type message
        // appears, which confirms the type is checked first.
        QTest::newRow("no type, too large: only the type") << -1 << "999999999999999" << typeMissing;
        QTest::newRow("for rent, fifteen nines") << 0 << "999999999999999" << tooLarge;
        // Prices are stored in ten-thousandths (see savedPriceIsTheExactAmount). 922337203685478
        // times 10000 is past the signed 64-bit maximum of 9223372036854775807, while
        // 922337203685477 times 10000 is not.
        QTest::newRow("for sale, just past the top") << 1 << "922337203685478" << tooLarge;
    }

    // Each refused save must show exactly one Warning with an OK button, write nothing to any of
    // the three tables, and leave the window open with the typed texts unchanged.
    void saveRefusesIncompleteEntries()
    {
        QFETCH(int, type);
        QFETCH(QString, price);
        QFETCH(QString, message);
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        // Customer texts are typed so that the check at the end shows a refusal leaves them in
        // place.
        KELVORA_DO(typeCustomer(*window, CustomerRow{}));
        if (type >= 0)
            KELVORA_DO(ui::click(*window, typeOption(type)));
        KELVORA_DO(ui::typeInto(*window, "txtMiktar", price));
        KELVORA_DO(ui::clickToolbar(*window, "Save"));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, message);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        QCOMPARE(doubles.messages->last().buttons, shell::Buttons::Ok);
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 0);
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
        QCOMPARE(folder.count(QStringLiteral("MUSTERI_EMLAK")), 0);
        QVERIFY(window->isVisible());
        QCOMPARE(ui::text(*window, "txtIsim"), QStringLiteral("John"));
        // The price box keeps exactly what was typed, so a refused price is never reformatted or
        // cleared.
        QCOMPARE(ui::text(*window, "txtMiktar"), price);
    }

    // One good save writes a customer, a listing and the link between them, shows one
    // confirmation, hides the window and ends the dialog as Accepted.
    void goodSaveWritesOneListingAndCloses()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtMiktar, *window, "txtMiktar");
        KELVORA_DO(typeCustomer(*window, CustomerRow{}));
        KELVORA_DO(typeEstate(*window, 1, QStringLiteral("1500")));
        // typeEstate already typed 1500; it is typed again here so that the Tab below leaves the
        // price box right after typing.
        KELVORA_DO(ui::typeInto(*window, "txtMiktar", QStringLiteral("1500")));
        QTest::keyClick(txtMiktar, Qt::Key_Tab);
        // Leaving the box formats the price as currency, for example 1500 becomes $1,500.00.
        QCOMPARE(ui::text(*window, "txtMiktar"), QStringLiteral("$1,500.00"));
        KELVORA_DO(ui::clickToolbar(*window, "Save"));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Real Estate and Customer Informations are saved!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Record Saved"));
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Accepted));

        const auto customers = folder.rows(
            QStringLiteral("SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI"));
        QCOMPARE(customers.size(), 1);
        // mid(1) skips the generated MUSTERI_ID and compares only the six typed fields.
        QCOMPARE(customers[0].mid(1), (QVariantList{"John", "Smith", "4 Elm Road", "Apt 2", "555-0101", "555-0102"}));
        const auto estates = folder.rows(
            QStringLiteral("SELECT EMLAK_ID, EMLAKTIPI, FIYATI, %1, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE FROM EMLAK")
                .arg(folder.storedTypeOf(QStringLiteral("FIYATI"))));
        QCOMPARE(estates.size(), 1);
        // 15000000 is 1500 in ten-thousandths (1500 × 10000). The currency is stored as USD beside
        // the amount.
        QCOMPARE(estates[0].mid(1), (QVariantList{"For Sale", 15000000, "integer", "USD", "Three bedrooms",
                                                  "12 Oak Street", "Texas", "Austin"}));
        const auto links = folder.rows(QStringLiteral("SELECT EMLAK_ID, MUSTERI_ID FROM MUSTERI_EMLAK"));
        QCOMPARE(links.size(), 1);
        // The link row must join exactly the two ids generated above, estate first and customer
        // second.
        QCOMPARE(links[0], (QVariantList{estates[0][0], customers[0][0]}));
    }

    // Leaving the box reformats a text only when the whole text reads as a number. Blanks,
    // grouping commas and a leading currency sign are accepted, and one decimal is padded to
    // cents. Texts with letters, and the empty text, stay as they are.
    void priceBoxFormatsANumericTextWhenLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits") << "1500" << "$1,500.00";
        QTest::newRow("blanks, grouping, one decimal") << " 1,234.5 " << "$1,234.50";
        QTest::newRow("currency symbol") << "$12" << "$12.00";
        QTest::newRow("cents") << "0.99" << "$0.99";
        QTest::newRow("letters stay") << "abc" << "abc";
        QTest::newRow("empty stays") << "" << "";
        QTest::newRow("digits with letters stay") << "15k" << "15k";
        // longer than the box's 15 characters once formatted: shown whole, never cut
        QTest::newRow("a billion") << "1000000000" << "$1,000,000,000.00";
    }

    // The text right after typing must equal the input, so formatting happens only when the box is
    // left, not on each key. Tab from the price box must reach the details box.
    void priceBoxFormatsANumericTextWhenLeft()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ProgramFolder folder;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtMiktar, *window, "txtMiktar");
        KELVORA_REQUIRE_CHILD(QLineEdit, txtAciklama, *window, "txtAciklama");
        KELVORA_DO(ui::typeInto(*window, "txtMiktar", typed));
        QCOMPARE(ui::text(*window, "txtMiktar"), typed);
        QTest::keyClick(txtMiktar, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), txtAciklama);
        QCOMPARE(ui::text(*window, "txtMiktar"), shown);
    }

    // Leaving the box by clicking into another box formats the price just as Tab does.
    void priceBoxFormatsWhenLeftByMouse()
    {
        ProgramFolder folder;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtEmlakIlce, *window, "txtEmlakIlce");
        KELVORA_DO(ui::typeInto(*window, "txtMiktar", QStringLiteral("250000")));
        QTest::mouseClick(txtEmlakIlce, Qt::LeftButton);
        QCOMPARE(ui::text(*window, "txtMiktar"), QStringLiteral("$250,000.00"));
    }

    // The stored amount is whatever the box shows at save time, in ten-thousandths. If the box was
    // not left, the typed text is read as is: 1234.5 gives 12345000 and 0.1234 keeps all four
    // decimals as 1234. If the box was left, the rounded cents are saved: 2.675 shows as $2.68 and
    // is stored as 26800, not 26750.
    void savedPriceIsTheExactAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaveTheBox");
        QTest::addColumn<QString>("shownAtSave");
        QTest::addColumn<qint64>("stored"); // ten-thousandths
        QTest::newRow("left with Tab") << "1500" << true << "$1,500.00" << qint64(15000000);
        QTest::newRow("not left: as typed") << "1234.5" << false << "1234.5" << qint64(12345000);
        QTest::newRow("not left: four decimals") << "0.1234" << false << "0.1234" << qint64(1234);
        QTest::newRow("left: rounded to cents as shown") << "2.675" << true << "$2.68" << qint64(26800);
        QTest::newRow("left: a billion, whole")
            << "1000000000" << true << "$1,000,000,000.00" << qint64(10000000000000);
    }

    // The price is typed character by character into a cleared box, the box is optionally left,
    // and Save is pressed. The price text is recorded at the moment the confirmation appears.
    void savedPriceIsTheExactAmount()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leaveTheBox);
        QFETCH(QString, shownAtSave);
        QFETCH(qint64, stored);
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtMiktar, *window, "txtMiktar");
        // typeEstate is called with an empty price only to choose For Rent and fill the other
        // boxes; the price is set below.
        KELVORA_DO(typeEstate(*window, 0, QString()));
        KELVORA_DO(ui::typeInto(*window, "txtMiktar", QString()));
        testsupport::typeCharacters(txtMiktar, typed); // "€" has no key of its own
        if (leaveTheBox)
            QTest::keyClick(txtMiktar, Qt::Key_Tab);
        QString shownWhenSaved;
        // The hook runs when the message double is shown, so it captures the box text at that
        // moment rather than after the window has closed.
        doubles.messages->onShow = [&](const testsupport::ShownMessage &) {
            shownWhenSaved = ui::text(*window, "txtMiktar");
        };
        KELVORA_DO(ui::clickToolbar(*window, "Save"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Record Saved"));
        QCOMPARE(shownWhenSaved, shownAtSave);
        QCOMPARE(folder.scalar(QStringLiteral("SELECT FIYATI FROM EMLAK")).toLongLong(), stored);
        QCOMPARE(folder.scalar(QStringLiteral("SELECT EMLAKTIPI FROM EMLAK")).toString(), QStringLiteral("For Rent"));
    }

    // A price text is read only when it is well formed in the user's locale; anything else
    // is refused, also when Save is pressed without leaving the box.
    void priceIsReadInTheUsersLocale_data() { recordstests::addPriceTextRows(); }

    // Runs each price-text row under its own locale through a local PinnedRegional. A row whose
    // stored value equals recordstests::Refused must produce the numeric-value warning, write no
    // listing and leave the typed text unformatted, even when the box was left with Tab. Any other
    // row must save and store the given number of ten-thousandths.
    void priceIsReadInTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(bool, leaveTheBox);
        QFETCH(qint64, stored);
        const testsupport::PinnedRegional regional(locale);
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtMiktar, *window, "txtMiktar");
        KELVORA_DO(typeEstate(*window, 1, QString()));
        KELVORA_DO(ui::typeInto(*window, "txtMiktar", QString()));
        testsupport::typeCharacters(txtMiktar, typed); // "€" has no key of its own
        if (leaveTheBox)
            QTest::keyClick(txtMiktar, Qt::Key_Tab);
        KELVORA_DO(ui::clickToolbar(*window, "Save"));

        QCOMPARE(doubles.messages->shown.size(), 1);
        if (stored == recordstests::Refused) {
            QCOMPARE(doubles.messages->last().text, QStringLiteral("Please enter the price as a numeric value!"));
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
            QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
            QCOMPARE(ui::text(*window, "txtMiktar"), typed);
            return;
        }
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Record Saved"));
        QCOMPARE(folder.scalar(QStringLiteral("SELECT FIYATI FROM EMLAK")).toLongLong(), stored);
    }

    // With no customer text typed, every text column is stored as an empty string. A NULL would
    // fail the `= ''` conditions, so both counts would come out 0.
    void emptyBoxesAreStoredAsEmptyTexts()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        // Only a type and a numeric price are needed for a save to go through.
        KELVORA_DO(ui::click(*window, typeOption(1)));
        KELVORA_DO(ui::typeInto(*window, "txtMiktar", QStringLiteral("10")));
        KELVORA_DO(ui::clickToolbar(*window, "Save"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Record Saved"));
        QCOMPARE(folder
                     .scalar(QStringLiteral("SELECT count(*) FROM MUSTERI WHERE ISIM = '' AND SOYAD = '' AND "
                                            "ADRES = '' AND ADRES2 = '' AND TELEFON1 = '' AND TELEFON2 = ''"))
                     .toInt(),
                 1);
        QCOMPARE(folder
                     .scalar(QStringLiteral("SELECT count(*) FROM EMLAK WHERE ACIKLAMA = '' AND ADRES = '' AND "
                                            "IL = '' AND ILCE = ''"))
                     .toInt(),
                 1);
        QCOMPARE(folder.count(QStringLiteral("MUSTERI_EMLAK")), 1);
    }

    // The first row's last name has 16 letters, one more than its column allows, so the first
    // insert is refused, and the message must use the box's caption and limit. The second row adds
    // a trigger that aborts the link insert, which is the last of the three inserts.
    void refusedSaveLeavesNothingAndKeepsTheEntries_data()
    {
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("refusal"); // an extra rule of the database for this case
        QTest::addColumn<QString>("engineText");
        // The column's rule is told in the window's words: its caption and its limit.
        QTest::newRow("last name over its column (first row)")
            << "Abcdefghijklmnop" << "" << "Error Description: Lastname : at most 15 characters";
        QTest::newRow("link row refused (last row)")
            << "Smith"
            << "CREATE TRIGGER refuse BEFORE INSERT ON MUSTERI_EMLAK BEGIN SELECT RAISE(ABORT, 'link refused'); END"
            << "link refused";
    }

    // Whichever insert fails, the save must show one Error message that starts with the
    // description prefix and contains the expected text but not the raw word CHECK. It must leave
    // all three tables empty, so the earlier inserts are undone, and keep the window and every
    // entry as they were.
    void refusedSaveLeavesNothingAndKeepsTheEntries()
    {
        QFETCH(QString, lastName);
        QFETCH(QString, refusal);
        QFETCH(QString, engineText);
        if (!refusal.isEmpty())
            KELVORA_FILE_ONLY(); // the refusal is a rule of a desk's file
        ProgramFolder folder;
        ServiceDoubles doubles;
        // The trigger is created before the window exists, so it is in place for the save.
        if (!refusal.isEmpty())
            folder.exec(refusal);
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, rent, *window, typeOption(0));
        CustomerRow customer;
        customer.lastName = lastName;
        KELVORA_DO(typeCustomer(*window, customer));
        KELVORA_DO(typeEstate(*window, 0, QStringLiteral("1500")));
        // The last-name box has no length limit (32767), so the 16th letter is accepted by the box
        // and only the database refuses it.
        QCOMPARE(ui::text(*window, "txtSoyad"), lastName); // the box has no limit of its own
        KELVORA_DO(ui::clickToolbar(*window, "Save"));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY(doubles.messages->last().text.startsWith(QStringLiteral("Error Description: ")));
        QVERIFY2(doubles.messages->last().text.contains(engineText), qPrintable(doubles.messages->last().text));
        QVERIFY(!doubles.messages->last().text.contains(QStringLiteral("CHECK")));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 0);
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
        QCOMPARE(folder.count(QStringLiteral("MUSTERI_EMLAK")), 0);
        QVERIFY(window->isVisible());
        QCOMPARE(ui::text(*window, "txtIsim"), QStringLiteral("John"));
        QCOMPARE(ui::text(*window, "txtSoyad"), lastName);
        // The price shows formatted because typeEstate moved on to the details box after typing
        // it.
        QCOMPARE(ui::text(*window, "txtMiktar"), QStringLiteral("$1,500.00"));
        QCOMPARE(ui::text(*window, "txtAciklama"), QStringLiteral("Three bedrooms"));
        QVERIFY(rent->isChecked());
    }

    // After a refused save the same window can save again once the entry is corrected. Fifteen
    // letters fit the column, and a single link row shows nothing was left over from the refused
    // attempt.
    void correctedEntriesSaveAfterARefusal()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        CustomerRow customer;
        customer.lastName = QStringLiteral("Abcdefghijklmnop");
        KELVORA_DO(typeCustomer(*window, customer));
        KELVORA_DO(typeEstate(*window, 1, QStringLiteral("1500")));
        KELVORA_DO(ui::clickToolbar(*window, "Save"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        KELVORA_DO(ui::typeInto(*window, "txtSoyad", QStringLiteral("Abcdefghijklmno")));
        KELVORA_DO(ui::clickToolbar(*window, "Save"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Record Saved"));
        QCOMPARE(folder.scalar(QStringLiteral("SELECT SOYAD FROM MUSTERI")).toString(),
                 QStringLiteral("Abcdefghijklmno"));
        QCOMPARE(folder.count(QStringLiteral("MUSTERI_EMLAK")), 1);
        QVERIFY(!window->isVisible());
    }

    void missingDatabaseShowsTheErrorForm()
    {
        KELVORA_FILE_ONLY();
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(typeEstate(*window, 0, QStringLiteral("1500")));
        // The database file is removed after the window has opened, so only the save meets the
        // missing file.
        QVERIFY(QFile::remove(folder.databaseFile()));
        KELVORA_DO(ui::clickToolbar(*window, "Save"));
        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY(doubles.messages->last().text.startsWith(QStringLiteral("Error Description: ")));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QVERIFY(window->isVisible());
        // The failed save must not create the database file again.
        QVERIFY(!QFile::exists(folder.databaseFile()));
    }

    // Print sends one image the size of the window, with a job name that ends in the estate
    // address. It shows no message, saves nothing and leaves the window open with its entries.
    void printSendsTheWindowImageAndSavesNothing()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(typeCustomer(*window, CustomerRow{}));
        KELVORA_DO(typeEstate(*window, 1, QStringLiteral("1500")));
        KELVORA_DO(ui::clickToolbar(*window, "Print"));
        QCOMPARE(doubles.printer->printed.size(), 1);
        QCOMPARE(doubles.printer->printed.first().size(), window->size());
        QCOMPARE(doubles.printer->printouts.first().jobName,
                 QStringLiteral("Kelvora – New Record ") + ui::text(*window, "txtEmlakAdres"));
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 0);
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
        QVERIFY(window->isVisible());
        QCOMPARE(ui::text(*window, "txtIsim"), QStringLiteral("John"));
    }

    void savesTheEntriesAsPdfAndNothingInTheDatabase()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // Every request for a PDF file name is answered with this path.
        doubles.printer->pdfFileAnswer = QStringLiteral("/tmp/new.pdf");
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(typeCustomer(*window, CustomerRow{}));

        KELVORA_DO(ui::savePdfFromMenuAndShortcut(*window, QStringLiteral("Print")));

        // The PDF is saved twice, once from the menu and once by shortcut, both times to the
        // answered path. The suggested name ends in "Kelvora – New Record.pdf".
        QCOMPARE(doubles.printer->savedPdfFiles, QStringList(2, QStringLiteral("/tmp/new.pdf")));
        QCOMPARE(doubles.printer->suggestedPdfFiles.first().section(QLatin1Char('/'), -1),
                 QStringLiteral("Kelvora – New Record.pdf"));
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 0);
        QCOMPARE(ui::text(*window, "txtIsim"), QStringLiteral("John"));
    }

    // When the printer double fails, one print error message is shown. Nothing is saved, and the
    // window keeps its entries and the chosen type.
    void failedPrintShowsItsMessage()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        doubles.printer->fail = true;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, sale, *window, typeOption(1));
        KELVORA_DO(typeCustomer(*window, CustomerRow{}));
        KELVORA_DO(typeEstate(*window, 1, QStringLiteral("1500")));
        KELVORA_DO(ui::clickToolbar(*window, "Print"));
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("There is an error occured when printing!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Print Error Occured"));
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 0);
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
        QVERIFY(window->isVisible());
        QCOMPARE(ui::text(*window, "txtIsim"), QStringLiteral("John"));
        QVERIFY(sale->isChecked());
    }

    void closeDiscardsWithoutAsking_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("Close button") << false;
        QTest::newRow("close box") << true;
    }

    // The Close button and the window's close box both hide the window as Rejected, with no
    // question and nothing written.
    void closeDiscardsWithoutAsking()
    {
        QFETCH(bool, byCloseBox);
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(typeCustomer(*window, CustomerRow{}));
        KELVORA_DO(typeEstate(*window, 1, QStringLiteral("1500")));
        if (byCloseBox)
            window->close();
        else
            KELVORA_DO(ui::clickToolbar(*window, "Close"));
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 0);
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }

    // Escape is a stray key here: what was typed stays, and so does the window.
    void escapeKeepsTheWindowAndItsEntries_data()
    {
        // Escape is tried with the focus in a text box, on a type option and on the Customer
        // button.
        QTest::addColumn<QString>("focused");
        QTest::newRow("in a box") << "txtAciklama";
        QTest::newRow("on a type option") << "optEmlakTipi(1)";
        QTest::newRow("on the Customer button") << "cmdShowCustomers";
    }

    // QDialog normally rejects on Escape; here the window must stay open with its entries, and a
    // later Save must still work from that state.
    void escapeKeepsTheWindowAndItsEntries()
    {
        QFETCH(QString, focused);
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, sale, *window, typeOption(1));
        KELVORA_DO(typeCustomer(*window, CustomerRow{}));
        KELVORA_DO(typeEstate(*window, 1, QStringLiteral("1500")));
        KELVORA_REQUIRE_CHILD(QWidget, control, *window, focused);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QCOMPARE(ui::text(*window, "txtIsim"), QStringLiteral("John"));
        QCOMPARE(ui::text(*window, "txtAciklama"), QStringLiteral("Three bedrooms"));
        QVERIFY(sale->isChecked());
        KELVORA_DO(ui::clickToolbar(*window, "Save"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Record Saved"));
        QCOMPARE(folder.count(QStringLiteral("MUSTERI_EMLAK")), 1);
    }

    // A box's limit counts characters as the database does: a character outside the basic
    // plane (two UTF-16 units) counts once and is taken whole or not at all.
    void boxLimitsCountCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted"); // after typing
        QTest::addColumn<QString>("kept");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString thirteen = QStringLiteral("ABCDEFGHIJKLM");
        const QString fourteen = thirteen + QLatin1Char('N');
        const QString fifteen = fourteen + QLatin1Char('O');
        // Fifteen Turkish letters, each one UTF-16 unit; a sixteenth letter typed after them is
        // dropped.
        const QString turkish = QString::fromUtf8("ğüşıöçİĞÜŞIÖÇİğ");
        // Seven "e" plus combining-accent pairs. Repeated twice and followed by a decomposed "à",
        // they compose to 15 characters and fit exactly.
        const QString accented = QString::fromUtf8("e\u0301").repeated(7);
        QTest::newRow("14 letters and an emoji typed") << fourteen + emoji << "" << fourteen + emoji;
        QTest::newRow("14 letters typed, an emoji pasted") << fourteen << emoji << fourteen + emoji;
        QTest::newRow("13 letters typed, two emoji pasted") << thirteen << emoji + emoji << thirteen + emoji + emoji;
        QTest::newRow("14 letters typed, two emoji pasted") << fourteen << emoji + emoji << fourteen + emoji;
        QTest::newRow("15 letters and an emoji typed") << fifteen + emoji << "" << fifteen;
        QTest::newRow("15 letters typed, an emoji pasted") << fifteen << emoji << fifteen;
        QTest::newRow("15 letters and an emoji pasted") << "" << fifteen + emoji << fifteen;
        QTest::newRow("a long paste takes what fits") << "" << fifteen + fifteen << fifteen;
        QTest::newRow("Turkish letters up to the limit") << turkish + QString::fromUtf8("ş") << "" << turkish;
        // Decomposed letters are stored composed (NFC), each one character.
        QTest::newRow("decomposed accents are composed and count once")
            << accented.repeated(2) + QString::fromUtf8("a\u0300") << ""
            << QString::fromUtf8("é").repeated(14) + QString::fromUtf8("à");
        QTest::newRow("a decomposed accent pasted is composed")
            << fourteen << QString::fromUtf8("e\u0301") << fourteen + QString::fromUtf8("é");
        // What the eye sees as one character is taken whole or not at all.
        const QString flag = QString::fromUtf8("\U0001F1F9\U0001F1F7");
        // The family is five code points, so it fits after 10 letters (15 in all) but not after
        // 12.
        const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // The letter and mark stay two characters after composing, so after 14 letters they would
        // make 16 and the pair is dropped.
        const QString markWithoutComposedForm = QString::fromUtf8("q\u0307");
        QTest::newRow("a flag pasted at the limit is not halved") << fourteen << flag << fourteen;
        QTest::newRow("a flag that fits is taken") << thirteen << flag << thirteen + flag;
        QTest::newRow("a family pasted at the limit keeps its members")
            << QStringLiteral("ABCDEFGHIJKL") << family << QStringLiteral("ABCDEFGHIJKL");
        QTest::newRow("a family that fits is taken")
            << QStringLiteral("ABCDEFGHIJ") << family << QStringLiteral("ABCDEFGHIJ") + family;
        QTest::newRow("a letter and its mark pasted at the limit") << fourteen << markWithoutComposedForm << fourteen;
        // In "X" plus flag after 13 letters, X takes the 14th place, and the two-character flag no
        // longer fits.
        QTest::newRow("a paste takes whole clusters up to the limit")
            << thirteen << QStringLiteral("X") + flag << thirteen + QStringLiteral("X");
        // A one-line box holds one line: each run of line breaks and tabs is one space.
        QTest::newRow("a pasted line break") << "" << QStringLiteral("New\nYork") << "New York";
        QTest::newRow("pasted Windows line breaks and blank lines")
            << "" << QStringLiteral("New\r\n\r\nYork\r\n") << "New York ";
        QTest::newRow("a pasted tab") << "TX" << QStringLiteral("\tX") << "TX X";
        QTest::newRow("a run of tabs and breaks pasted") << "" << QStringLiteral("A\t\n\tB") << "A B";
        // Four line breaks become one space before counting: 7 letters + 1 space + 7 letters = 15,
        // so "OP" is cut.
        QTest::newRow("line breaks count once they are spaces")
            << "" << QStringLiteral("ABCDEFG\n\n\n\nHIJKLMNOP") << "ABCDEFG HIJKLMN";
        // Half of a surrogate pair, alone in the pasted text, is removed and the letters on both
        // sides are joined.
        QTest::newRow("a lone surrogate pasted is dropped")
            << "" << QStringLiteral("Aus") + QChar(0xD83D) + QStringLiteral("tin") << "Austin";
        QTest::newRow("a lone low surrogate pasted is dropped")
            << "Aus" << QChar(0xDE00) + QStringLiteral("tin") << "Austin";
    }

    // Clears the city box, types and optionally pastes, and compares the box text. It then saves
    // and checks the stored text, its database length against TextLimit::characters, and its
    // stored bytes against the UTF-8 encoding of the expected text.
    void boxLimitsCountCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QLineEdit, txtEmlakIlce, *window, "txtEmlakIlce");
        KELVORA_DO(typeCustomer(*window, CustomerRow{}));
        KELVORA_DO(typeEstate(*window, 0, QStringLiteral("1500")));
        QLineEdit *city = txtEmlakIlce;
        city->setFocus();
        // Select-all and Delete empty the box that typeEstate filled with "Austin", so the limit
        // applies only to this row's input.
        city->selectAll();
        QTest::keyClick(city, Qt::Key_Delete);
        testsupport::typeCharacters(city, typed);
        if (!pasted.isEmpty())
            testsupport::pasteText(city, pasted);
        QCOMPARE(city->text(), kept);

        KELVORA_DO(ui::clickToolbar(*window, "Save"));
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Real Estate and Customer Informations are saved!"));
        // Stored whole, as valid UTF-8 that any client reads.
        const auto stored = folder.rows(
            QStringLiteral("SELECT ILCE, length(ILCE), %1 FROM EMLAK").arg(folder.hexOf(QStringLiteral("ILCE"))));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][0].toString(), kept);
        QCOMPARE(stored[0][1].toInt(), shell::TextLimit::characters(kept));
        // Comparing the uppercase hex of the stored bytes with the text's UTF-8 bytes confirms
        // that no lone surrogate or other encoding was written.
        QCOMPARE(stored[0][2].toString(), QString::fromLatin1(kept.toUtf8().toHex().toUpper()));
    }

    // The PlaceHolder toolbar buttons do nothing when clicked: no message, no printout, no save,
    // and the window stays open.
    void placeholdersAndOtherCaptionsDoNothing()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(typeEstate(*window, 1, QStringLiteral("1500")));
        KELVORA_DO(ui::clickToolbar(*window, "PlaceHolder1"));
        KELVORA_DO(ui::clickToolbar(*window, "PlaceHolder2"));
        QVERIFY(window->isVisible());
        QVERIFY(doubles.messages->isEmpty());
        QVERIFY(doubles.printer->printed.isEmpty());
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }

    // The picker's parent is the registered main window, not this dialog. The runner only records
    // the picker without running it.
    void customerButtonOpensThePickerOwnedByTheMainWindow()
    {
        ProgramFolder folder;
        folder.addCustomer();
        QWidget mainWindow;
        shell::Windows::setMainWindow(&mainWindow);
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        QPointer<QDialog> opened;
        QString name;
        QWidget *owner = nullptr;
        shell::Windows::setModalRunner([&](QDialog *picker) {
            opened = picker;
            name = picker->objectName();
            owner = picker->parentWidget();
        });
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdShowCustomers")));
        QCOMPARE(name, QStringLiteral("CustomerList"));
        QCOMPARE(owner, &mainWindow);
        QVERIFY(opened.isNull()); // discarded once it has closed
    }

    // Picking the second customer overwrites all six customer boxes, emptying those the customer
    // has no value for, such as the second address line and the second phone. The estate boxes,
    // the formatted price and the chosen type stay as they were, and picking adds no customer row.
    void pickedCustomerFillsTheSixBoxesOnly()
    {
        ProgramFolder folder;
        folder.addCustomer();
        const qint64 picked =
            folder.addCustomer({QStringLiteral("Mary"), QStringLiteral("Jones"), QStringLiteral("9 Pine Lane"),
                                QString(), QStringLiteral("555-0199"), QString()});
        auto window = std::make_unique<NewRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, rent, *window, typeOption(0));
        KELVORA_DO(typeCustomer(*window, {QStringLiteral("Old"), QStringLiteral("Old"), QStringLiteral("Old"),
                                          QStringLiteral("Old second line"), QStringLiteral("Old"),
                                          QStringLiteral("Old phone")}));
        KELVORA_DO(typeEstate(*window, 0, QStringLiteral("700")));
        KELVORA_DO(pickCustomer(*window, picked));

        QCOMPARE(ui::text(*window, "txtIsim"), QStringLiteral("Mary"));
        QCOMPARE(ui::text(*window, "txtSoyad"), QStringLiteral("Jones"));
        QCOMPARE(ui::text(*window, "txtAdres"), QStringLiteral("9 Pine Lane"));
        QCOMPARE(ui::text(*window, "txtAdres2"), QString());
        QCOMPARE(ui::text(*window, "txtTelefon1"), QStringLiteral("555-0199"));
        QCOMPARE(ui::text(*window, "txtTelefon2"), QString());
        QCOMPARE(ui::text(*window, "txtEmlakAdres"), QStringLiteral("12 Oak Street"));
        QCOMPARE(ui::text(*window, "txtMiktar"), QStringLiteral("$700.00"));
        QVERIFY(rent->isChecked());
        QVERIFY(window->isVisible());
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 2);
    }

    // Saving twice after picking the same customer writes a new customer row each time, copied
    // from the picked one. That gives 3 rows: the picked one and two new ones. Neither listing
    // links to the picked id.
    void twoSavesOfAPickedCustomerGiveTwoCustomerRows()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 picked = folder.addCustomer();
        for (const QString &price : {QStringLiteral("1500"), QStringLiteral("2500")}) {
            auto window = std::make_unique<NewRecord>();
            KELVORA_DO(ui::showActive(*window));
            KELVORA_DO(pickCustomer(*window, picked));
            KELVORA_DO(typeEstate(*window, 1, price));
            KELVORA_DO(ui::clickToolbar(*window, "Save"));
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Record Saved"));
        }
        // Ordered by price, so the 1500 listing comes first and the 2500 listing second.
        const auto listings = folder.rows(QStringLiteral(
            "SELECT L.EMLAK_ID, L.MUSTERI_ID, M.ISIM, M.SOYAD, M.ADRES, M.ADRES2, M.TELEFON1, M.TELEFON2, E.FIYATI "
            "FROM MUSTERI_EMLAK L JOIN MUSTERI M ON M.MUSTERI_ID = L.MUSTERI_ID "
            "JOIN EMLAK E ON E.EMLAK_ID = L.EMLAK_ID ORDER BY E.FIYATI"));
        QCOMPARE(listings.size(), 2);
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 3);
        QVERIFY(listings[0][0] != listings[1][0]);
        QVERIFY(listings[0][1] != listings[1][1]);
        for (const QVariantList &listing : listings) {
            QVERIFY(listing[1].toLongLong() != picked); // the picked row is neither linked nor changed
            QCOMPARE(listing.mid(2, 6), (QVariantList{"John", "Smith", "4 Elm Road", "Apt 2", "555-0101", "555-0102"}));
        }
        // 1500 and 2500 in ten-thousandths.
        QCOMPARE(listings[0][8].toLongLong(), qint64(15000000));
        QCOMPARE(listings[1][8].toLongLong(), qint64(25000000));
    }

    // Opens New Record from the main form twice, once through the mnuNewRecord menu item and once
    // through the New button. The runner checks that the dialog is a NewRecord owned by the main
    // form and records its first name and whether any type was checked. It then fills and saves
    // the dialog. Both entries must be "|0", so the second window does not keep the "Ann" and For
    // Rent of the first, and two links must be written.
    void openedFromTheMainWindowEmptyEachTime()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // The window registry is cleared and filled before MainForm is built, and cleared again
        // once both openings are done.
        shell::Windows::clear();
        registerWindows();
        MainForm mainForm;
        shell::Windows::setMainWindow(&mainForm);
        QStringList seen;
        shell::Windows::setModalRunner([&](QDialog *dialog) {
            auto *window = qobject_cast<NewRecord *>(dialog);
            QVERIFY(window);
            QCOMPARE(window->parentWidget(), &mainForm);
            window->show();
            KELVORA_REQUIRE_CHILD(QRadioButton, rent, *window, typeOption(0));
            KELVORA_REQUIRE_CHILD(QRadioButton, sale, *window, typeOption(1));
            seen.append(ui::text(*window, "txtIsim") + QLatin1Char('|')
                        + QString::number(rent->isChecked() || sale->isChecked()));
            KELVORA_DO(ui::typeInto(*window, "txtIsim", QStringLiteral("Ann")));
            KELVORA_DO(typeEstate(*window, 0, QStringLiteral("900")));
            KELVORA_DO(ui::clickToolbar(*window, "Save"));
        });
        KELVORA_DO(ui::chooseMenuItem(mainForm, QStringLiteral("mnuNewRecord")));
        KELVORA_DO(ui::click(mainForm, QStringLiteral("New")));
        shell::Windows::clear();
        QCOMPARE(seen, (QStringList{"|0", "|0"}));
        QCOMPARE(folder.count(QStringLiteral("MUSTERI_EMLAK")), 2);
    }
};

// The suite is registered through both macros. The class declares Q_OBJECT inside a .cpp, so the
// generated moc file is included at the end.
KELVORA_TEST(NewRecordTest)
KELVORA_TEST_ON_SERVER(NewRecordTest)
#include "tst_NewRecord.moc"
