/*
 * Qt Test cases for the EditRecord window. Each test fills a ProgramFolder with listings, shows
 * the window, drives it through the ui helpers by object name, and then checks two things: the
 * widgets' texts, states and mode, and the stored rows, read back with SQL through the small query
 * helpers below. ServiceDoubles collects the message boxes a test expects, or expects to be
 * absent. Modal dialogs are replaced by a runner installed on shell::Windows, and each test
 * removes its runner again before it ends. A mode's integer value indexes the helper tables, so
 * those tables must keep EditRecord::Mode's order.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "ScatteredKeys.h"
#include "TestRegistry.h"
#include "Typing.h"
#include "Ui.h"
#include "PriceTexts.h"

#include "app/WindowList.h"
#include "records/CustomerList.h"
#include "records/EditRecord.h"
#include "shell/Appearance.h"
#include "shell/ElidedLabel.h"
#include "shell/TextLimit.h"
#include "shell/Windows.h"
#include "store/Database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <memory>

using testsupport::CustomerRow;
using testsupport::EstateRow;
using testsupport::listingRows;
using testsupport::ProgramFolder;
using testsupport::ScatteredKeys;
using testsupport::ScatteredListing;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// 'S' shown, 'H' hidden, 'D' shown but disabled; '?' when there is no such control.
char stateOf(const QWidget &window, const QString &name)
{
    // A missing child yields '?' rather than a failure, so a table row that names an unknown
    // control fails on the compared letter.
    const QWidget *w = ui::child(window, name);
    if (!w)
        return '?';
    // Hidden is tested before enabled, so a control that is both hidden and disabled reports 'H',
    // not 'D'.
    if (w->isHidden())
        return 'H';
    return w->isEnabled() ? 'S' : 'D';
}

// Indexed by int(EditRecord::Mode): slot 0 is Display, which has no edit button, then estate,
// conditions and customer. Adding or reordering a mode means updating this table, modeName's table
// and the frames tables in failedUpdate and updateOfAListingNotStoredOnceFails.
const char *const EditButtons[] = {"", "cmdEditEstate", "cmdEditConditions", "cmdEditCustomer"};

// Display is the state the window opens in, so it needs no click and yields an empty Done. The
// other modes press that frame's edit button, and a failed click comes back as a failed Done for
// the caller to stop on.
ui::Done enterMode(const QWidget &window, EditRecord::Mode mode)
{
    if (mode == EditRecord::Mode::Display)
        return {};
    return ui::click(window, QLatin1String(EditButtons[int(mode)]));
}

QString modeName(EditRecord::Mode mode)
{
    // The same order as EditButtons. These names become data-row tags, for example "conditions
    // editing", so renaming one renames the rows it tags.
    static const char *const names[] = {"display", "estate editing", "conditions editing", "customer editing"};
    return QLatin1String(names[int(mode)]);
}

QVariantList estateRow(ProgramFolder &folder, qint64 id)
{
    // Tests read the result by position: 0 type, 1 price in ten-thousandths, 2 currency, 3
    // details, 4 address, 5 state, 6 city. Adding a column in front shifts every index used below.
    const auto rows = folder.rows(QStringLiteral("SELECT EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE "
                                                 "FROM EMLAK WHERE EMLAK_ID = ?"),
                                  {id});
    // A deleted estate gives an empty list instead of a failure. Comparing that list with an
    // earlier snapshot then fails on the values.
    return rows.isEmpty() ? QVariantList() : rows.first();
}

QList<QVariantList> customers(ProgramFolder &folder)
{
    // Ordered by MUSTERI_ID so whole-list comparisons are stable and before[0] is the
    // lowest-numbered customer, the one linked to the first listing in these tests.
    return folder.rows(QStringLiteral(
        "SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI ORDER BY MUSTERI_ID"));
}

QList<QVariantList> links(ProgramFolder &folder)
{
    // Used only to show that a customer save leaves the estate-customer links as they were: no new
    // link is added and none is moved.
    return folder.rows(QStringLiteral("SELECT EMLAK_ID, MUSTERI_ID FROM MUSTERI_EMLAK ORDER BY EMLAK_ID"));
}

// Steps the record bar forward until it shows the estate.
ui::Done stepTo(const QWidget &window, qint64 estate)
{
    // Compares the bar's estate number as text, so stepping forward ends when the number shown
    // equals the target. The loop ends only when the estate is reached or a click fails, so the
    // target must lie at or after the starting record.
    while (ui::text(window, QStringLiteral("lblEmlakNo")) != QString::number(estate)) {
        // When btnNext cannot be pressed, the helper stops and reports the estate together with
        // the click's own failure text, so a failing test names the key that was never reached.
        if (ui::Done stepped = ui::click(window, QStringLiteral("btnNext")); !stepped)
            return ui::Done::failed(
                QStringLiteral("estate %1 is not in the list: %2").arg(estate).arg(stepped.failure()));
    }
    return {};
}

// A second listing that differs from the default one in every field the tests read. The price of
// 2000 units displays as "$2,000.00", and the type "For Rent" checks option 1 when editing starts.
EstateRow secondEstate()
{
    EstateRow row;
    row.type = QStringLiteral("For Rent");
    row.address = QStringLiteral("9 Pine Avenue");
    row.state = QStringLiteral("Ohio");
    row.city = QStringLiteral("Dayton");
    row.price = store::Money::fromUnits(2000).toColumn();
    row.details = QStringLiteral("Garden");
    return row;
}

// Address 2 and phone 2 are left empty. The picker tests rely on this to show that a picked
// customer clears the boxes the shown customer had filled.
CustomerRow secondCustomer()
{
    CustomerRow row;
    row.firstName = QStringLiteral("Jane");
    row.lastName = QStringLiteral("Doe");
    row.address = QStringLiteral("7 Birch Lane");
    row.address2 = QString();
    row.phone1 = QStringLiteral("555-0199");
    row.phone2 = QString();
    return row;
}

} // namespace

// m_regional is built once per test object, so every test runs under the same regional settings.
// That is why amounts such as "$1,500.00" can be compared as fixed text.
// priceIsReadInTheUsersLocale builds a second one for its own rows.
class EditRecordTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    void showsItsControls_data()
    {
        // One data row per control: its object name, the text it should show for the default
        // listing, and the line-edit limit, where 0 means no limit is checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("maxLength");
        // Captions keep their '&' access-key markers because the test compares raw widget texts.
        // The txt boxes show the default listing's stored values, while lblConditionsPrice shows
        // the same price formatted as currency.
        const struct {
            const char *name;
            const char *caption;
            int maxLength;
        } controls[] = {
            {"frmKelvora", "Real Estate Informartions", 0},
            {"Label12(1)", "Estate Id:", 0},
            {"Label12(0)", "Address:", 0},
            {"Label13(0)", "State :", 0},
            {"Label5(1)", "City :", 0},
            {"Label3(1)", "Type:", 0},
            {"lblForSale", "For Sale", 0},
            {"lblForRent", "For Rent", 0},
            {"txtEstateAdress", "12 Oak Street", 35},
            {"txtEstateState", "Texas", 15},
            {"txtEstateCity", "Austin", 15},
            {"cmdEditEstate", "Edit &Real Estate Informations", 0},
            {"cmdEstateUpdate", "&Update", 0},
            {"cmdEstateCancel", "&Back", 0},
            {"frmConditions", "Conditions", 0},
            {"Label7", "Price :", 0},
            {"Label9", "Details :", 0},
            {"txtConditionsPrice", "1500", 15},
            {"txtConditionsInfo", "Three bedrooms", 35},
            {"cmdEditConditions", "Edit &Conditions", 0},
            {"cmdConditionsUpdate", "&Update", 0},
            {"cmdConditionsCancel", "&Back", 0},
            {"frmCustomer(1)", "Customer Informations", 0},
            {"Label3(0)", "Firstname :", 0},
            {"Label4(0)", "Lastname :", 0},
            {"Label6(0)", "Address :", 0},
            {"Label6(1)", "Address :", 0},
            {"Label5(0)", "Phone 1 :", 0},
            {"Label8", "Phone 2 :", 0},
            {"txtIsim", "John", 15},
            {"txtSoyad", "Smith", 15},
            {"txtAdres", "4 Elm Road", 35},
            {"txtAdres2", "Apt 2", 35},
            {"txtTelefon1", "555-0101", 15},
            {"txtTelefon2", "555-0102", 15},
            {"cmdEditCustomer", "Edit Customer &Informations", 0},
            {"cmdCustomerUpdate", "&Update", 0},
            {"cmdCustomerCancel", "&Back", 0},
            {"cmdCustomerList", "Customer", 0},
            {"Label11", "Please use the buttons to edit informations!", 0},
            {"lblEstateAdress", "12 Oak Street", 0},
            {"lblEstateState", "Texas", 0},
            {"lblEstateCity", "Austin", 0},
            {"lblEstateType", "For Sale", 0},
            {"lblConditionsPrice", "$1,500.00", 0},
            {"lblConditionsInfo", "Three bedrooms", 0},
            {"lblName", "John", 0},
            {"lblLastname", "Smith", 0},
            {"lblAdress1", "4 Elm Road", 0},
            {"lblAdress2", "Apt 2", 0},
            {"lblPhone1", "555-0101", 0},
            {"lblPhone2", "555-0102", 0},
        };
        // The object name doubles as the row tag, so a failure names the control directly.
        for (const auto &c : controls)
            QTest::newRow(c.name) << QString::fromLatin1(c.name) << QString::fromLatin1(c.caption) << c.maxLength;
    }

    void showsItsControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, maxLength);
        // The folder is created before the window, so the window loads the listing when it is
        // built. Its id is what lblEmlakNo must show.
        ProgramFolder folder;
        const qint64 id = folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Edit Record"));
        QCOMPARE(ui::text(*window, QStringLiteral("lblEmlakNo")), QString::number(id));
        QCOMPARE(ui::text(*window, name), caption);
        // Only rows with a positive limit are checked as line edits. A positive value on a control
        // that is not a QLineEdit fails the required-child step.
        if (maxLength > 0) {
            KELVORA_REQUIRE_CHILD(QLineEdit, box, *window, name);
            QCOMPARE(shell::TextLimit::of(box), maxLength);
        }
    }

    void recordBarAndWarningLabel()
    {
        ProgramFolder folder;
        folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // The record bar is looked up by name. Its caption child is checked, and its parent must
        // be the window itself rather than one of the frames.
        KELVORA_REQUIRE_CHILD(QWidget, bar, *window, QStringLiteral("datEditRecord"));
        QCOMPARE(ui::text(*bar, QStringLiteral("lblCaption")), QStringLiteral("Choose Real Estate to edit"));
        QCOMPARE(bar->parentWidget(), window.get());
        KELVORA_REQUIRE_CHILD(QLabel, warning, *window, QStringLiteral("Label11"));
        // The warning text must use the shell's warning red and a bold 12-point font, horizontally
        // centred.
        QCOMPARE(warning->palette().color(QPalette::WindowText), shell::Appearance::warningRed());
        QVERIFY(warning->font().bold());
        QCOMPARE(warning->font().pointSizeF(), 12.0);
        QVERIFY(warning->alignment() & Qt::AlignHCenter);
    }

    // No close button of its own: the buttons are the frames', the options and the bar's.
    void hasNoCloseButton()
    {
        ProgramFolder folder;
        folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // Every QAbstractButton child counts, radio options included. That is why both
        // optEstateType entries appear in the expected list.
        QStringList names;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            names.append(button->objectName());
        // The names are sorted before the comparison, so the expected list must itself stay in
        // sorted order. A new button has to be inserted at its sorted place, or the comparison
        // fails even when the set is right.
        names.sort();
        QStringList expected = {"btnFirst",
                                "btnLast",
                                "btnNext",
                                "btnPrevious",
                                "cmdConditionsCancel",
                                "cmdConditionsUpdate",
                                "cmdCustomerCancel",
                                "cmdCustomerList",
                                "cmdCustomerUpdate",
                                "cmdEditConditions",
                                "cmdEditCustomer",
                                "cmdEditEstate",
                                "cmdEstateCancel",
                                "cmdEstateUpdate",
                                "optEstateType(0)",
                                "optEstateType(1)"};
        QCOMPARE(names, expected);
    }

    void modeTable_data()
    {
        // Each data row is one mode, one group of controls and the single letter every control in
        // that group must show.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("controls");
        QTest::addColumn<QChar>("expected");
        // For each control group its state in display, estate, conditions and customer editing.
        const struct {
            const char *controls;
            // Four letters, one per mode in Mode order. For example, "SHDD" for cmdEditEstate
            // means shown in display, hidden while the estate frame is edited, and shown but
            // disabled while either other frame is edited.
            const char *states;
        } table[] = {
            {"lblEstateAdress lblEstateState lblEstateCity lblEstateType", "SHSS"},
            {"txtEstateAdress txtEstateState txtEstateCity optEstateType(0) optEstateType(1) lblForSale lblForRent",
             "HSHH"},
            {"cmdEditEstate", "SHDD"},
            {"cmdEstateUpdate cmdEstateCancel", "HSHH"},
            {"lblConditionsPrice lblConditionsInfo", "SSHS"},
            {"txtConditionsPrice txtConditionsInfo", "HHSH"},
            {"cmdEditConditions", "SDHD"},
            {"cmdConditionsUpdate cmdConditionsCancel", "HHSH"},
            {"lblName lblLastname lblAdress1 lblAdress2 lblPhone1 lblPhone2", "SSSH"},
            {"txtIsim txtSoyad txtAdres txtAdres2 txtTelefon1 txtTelefon2", "HHHS"},
            {"cmdEditCustomer", "SDDH"},
            {"cmdCustomerUpdate cmdCustomerCancel cmdCustomerList", "HHHS"},
            {"lblEmlakNo Label12(1) Label12(0) Label13(0) Label5(1) Label3(1) Label7 Label9 Label3(0) Label4(0) "
             "Label6(0) Label6(1) Label5(0) Label8 Label11",
             "SSSS"},
            {"datEditRecord", "SDDD"}, // the record bar moves only in display: edits are never dropped
        };
        // Expands each group into four rows, one per mode, so 14 groups give 56 data rows.
        for (const auto &row : table) {
            // Names are split on single spaces, so a control name must never contain a space.
            const QStringList controls = QString::fromLatin1(row.controls).split(' ');
            for (int mode = 0; mode < 4; ++mode) {
                // The tag is the mode name, the group's first control, and " ..." for groups with
                // more than one control, for example "display: lblEstateAdress ...".
                const QString tag = modeName(EditRecord::Mode(mode)) + ": " + controls.first()
                                    + (controls.size() > 1 ? QStringLiteral(" ...") : QString());
                // row.states[mode] relies on every states string having exactly four letters. A
                // shorter string reads past its end.
                QTest::newRow(qPrintable(tag)) << mode << controls << QChar::fromLatin1(row.states[mode]);
            }
        }
    }

    void modeTable()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, controls);
        QFETCH(QChar, expected);
        ProgramFolder folder;
        folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // The mode is entered through the real edit button, and the window's own mode() is checked
        // before any control state, so a wrong mode fails clearly rather than through a state
        // letter.
        KELVORA_DO(enterMode(*window, EditRecord::Mode(mode)));
        QCOMPARE(window->mode(), EditRecord::Mode(mode));
        // All names in the group must exist before any state is compared, so a misspelt name fails
        // here and never as '?'.
        KELVORA_REQUIRE_CHILDREN(*window, controls);
        for (const QString &name : controls)
            QCOMPARE(QChar::fromLatin1(stateOf(*window, name)), expected);
    }

    // The record bar moves in display mode only: while a frame is being edited it cannot be
    // pressed, so the typed edits stay until Update or Back.
    void recordBarWorksOnlyInDisplay_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode = 0; mode < 4; ++mode)
            QTest::newRow(qPrintable(modeName(EditRecord::Mode(mode)))) << mode;
    }

    void recordBarWorksOnlyInDisplay()
    {
        QFETCH(int, mode);
        ProgramFolder folder;
        const qint64 first = folder.addListing();
        // Two listings are needed so btnNext has somewhere to go: in display mode the bar moves
        // from first to second, and in editing it stays on first.
        const qint64 second = folder.addListing(secondEstate(), secondCustomer());
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(enterMode(*window, EditRecord::Mode(mode)));
        const bool display = mode == int(EditRecord::Mode::Display);
        QCOMPARE(stateOf(*window, QStringLiteral("datEditRecord")), display ? 'S' : 'D');
        // Outside display the test expects the click on the disabled bar's button to fail.
        // bool(moved) then matches display.
        const ui::Done moved = ui::click(*window, QStringLiteral("btnNext"));
        QCOMPARE(bool(moved), display);
        // Both the estate number and the price label must agree with where the bar is, which shows
        // the frames reloaded only when the bar actually moved.
        QCOMPARE(ui::text(*window, QStringLiteral("lblEmlakNo")), QString::number(display ? second : first));
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsPrice")),
                 display ? QStringLiteral("$2,000.00") : QStringLiteral("$1,500.00"));
        QCOMPARE(window->mode(), EditRecord::Mode(mode));
    }

    // An estate without a price shows no price, not the one of the estate shown before.
    void priceLabelFollowsTheRecordBar()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        folder.addListing(secondEstate(), secondCustomer());
        EstateRow unpriced;
        // A null QVariant stores the third listing with no price at all. The label must then be
        // empty and no message may appear.
        unpriced.price = QVariant();
        folder.addListing(unpriced);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsPrice")), QStringLiteral("$1,500.00"));
        // Each step reloads the price label from the new record: $1,500.00, then $2,000.00, then
        // empty. The empty label must not keep the previous "$2,000.00".
        KELVORA_DO(ui::click(*window, QStringLiteral("btnNext")));
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsPrice")), QStringLiteral("$2,000.00"));
        KELVORA_DO(ui::click(*window, QStringLiteral("btnNext")));
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsPrice")), QString());
        QVERIFY(doubles.messages->isEmpty());
    }

    // A 35-letter address of wide letters does not fit its label: shown with "…" and whole as
    // its tooltip; its box in editing holds it whole.
    void longValuesAreElidedWithTheWholeValueAsTooltip()
    {
        ProgramFolder folder;
        EstateRow estate;
        // Thirty-five is the limit of both address boxes, shown in showsItsControls, so these are
        // the longest values a user can enter. Wide letters make sure they exceed the label's
        // width.
        estate.address = QString(35, u'W');
        CustomerRow customer;
        customer.address = QString(35, u'M');
        folder.addListing(estate, customer);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // The same checks run for the estate address and the customer address, so both elided
        // labels behave alike.
        for (const auto &[name, value] :
             {std::pair{"lblEstateAdress", estate.address}, std::pair{"lblAdress1", customer.address}}) {
            KELVORA_REQUIRE_CHILD(shell::ElidedLabel, label, *window, QLatin1String(name));
            // text() must still return the whole value. Only the drawing is shortened, and
            // isElided() reports that.
            QCOMPARE(label->text(), value);
            QVERIFY2(label->isElided(), name);
            // grab() renders the label off screen before the tooltip is read, and the tooltip
            // check depends on that order.
            label->grab();
            QCOMPARE(label->toolTip(), value);
        }
        KELVORA_REQUIRE_CHILD(shell::ElidedLabel, city, *window, "lblEstateCity");
        // "Austin" fits its label, so it is not elided. This separates real elision from a label
        // that always elides.
        QVERIFY(!city->isElided());
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        QCOMPARE(ui::text(*window, QStringLiteral("txtEstateAdress")), estate.address);
    }

    void estateUpdateWritesAddressStateCityAndType()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // The listing starts as "For Rent" with price 2000 and details "Garden". The test changes
        // the estate frame's fields and checks that the conditions columns keep these values.
        const qint64 id = folder.addListing(secondEstate());
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, forRent, *window, QStringLiteral("optEstateType(1)"));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        // Edit mode must check the option that matches the stored type before any typing, here
        // option 1 for "For Rent".
        QVERIFY(forRent->isChecked());
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtEstateAdress"), QStringLiteral("1 New Road")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtEstateState"), QStringLiteral("Utah")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtEstateCity"), QStringLiteral("Provo")));
        // Option 0 switches the type to "For Sale". The stored EMLAKTIPI below must follow the
        // option, not the previous value.
        KELVORA_DO(ui::click(*window, QStringLiteral("optEstateType(0)")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEstateUpdate")));

        QVERIFY(doubles.messages->isEmpty());
        const QVariantList row = estateRow(folder, id);
        QCOMPARE(row.at(0).toString(), QStringLiteral("For Sale"));
        QCOMPARE(row.at(4).toString(), QStringLiteral("1 New Road"));
        QCOMPARE(row.at(5).toString(), QStringLiteral("Utah"));
        QCOMPARE(row.at(6).toString(), QStringLiteral("Provo"));
        // Price and details are conditions fields. They must come through an estate save
        // unchanged: 2000 units stored as 2000 * Scale, and "Garden".
        QCOMPARE(row.at(1).toLongLong(), 2000 * store::Money::Scale);
        QCOMPARE(row.at(3).toString(), QStringLiteral("Garden"));
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(ui::text(*window, QStringLiteral("lblEstateAdress")), QStringLiteral("1 New Road"));
        QCOMPARE(ui::text(*window, QStringLiteral("lblEstateType")), QStringLiteral("For Sale"));
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsPrice")), QStringLiteral("$2,000.00"));
        // No transaction may be left open after a successful save.
        QVERIFY(!store::Database::inTransaction());
    }

    void estateUpdateWritesTheTypeWhenOnlyTheAddressChanged()
    {
        ProgramFolder folder;
        EstateRow odd;
        // "KIRALIK" matches neither option's text, so editing opens with both options unchecked.
        odd.type = QStringLiteral("KIRALIK");
        const qint64 id = folder.addListing(odd);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, forSale, *window, QStringLiteral("optEstateType(0)"));
        KELVORA_REQUIRE_CHILD(QRadioButton, forRent, *window, QStringLiteral("optEstateType(1)"));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        QVERIFY(!forSale->isChecked());
        QVERIFY(!forRent->isChecked());
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtEstateAdress"), QStringLiteral("2 Side Street")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEstateUpdate")));
        // With neither option checked, the save still writes the type, and the test expects "For
        // Sale".
        QCOMPARE(estateRow(folder, id).at(0).toString(), QStringLiteral("For Sale"));
        QCOMPARE(estateRow(folder, id).at(4).toString(), QStringLiteral("2 Side Street"));
    }

    void estateOfAnotherTypeKeepsTheOptions()
    {
        ProgramFolder folder;
        folder.addListing(secondEstate());
        EstateRow odd;
        // Only the exact text "For Sale" would select option 0. This lowercase value selects
        // neither, so the options keep the check left by the previously shown estate.
        odd.type = QStringLiteral("for sale"); // the comparison is exact
        const qint64 oddId = folder.addListing(odd);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, forRent, *window, QStringLiteral("optEstateType(1)"));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        // Back and then Next bring the odd estate up while option 1 is still checked from the
        // first estate, which is "For Rent".
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEstateCancel")));
        KELVORA_DO(ui::click(*window, QStringLiteral("btnNext")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        // The option was not cleared on loading, so Update writes "For Rent" over "for sale".
        QVERIFY(forRent->isChecked());
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEstateUpdate")));
        QCOMPARE(estateRow(folder, oddId).at(0).toString(), QStringLiteral("For Rent"));
    }

    void estateBackRestoresAndWritesNothing()
    {
        ProgramFolder folder;
        const qint64 id = folder.addListing();
        const QVariantList before = estateRow(folder, id);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QRadioButton, forSale, *window, QStringLiteral("optEstateType(0)"));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        // The default listing is "For Sale", so option 0 starts checked before the edits below.
        QVERIFY(forSale->isChecked());
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtEstateAdress"), QStringLiteral("Elsewhere")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtEstateCity"), QStringLiteral("Nowhere")));
        KELVORA_DO(ui::click(*window, QStringLiteral("optEstateType(1)")));
        // Back must restore the boxes and the option to the stored values and return to display
        // without writing. The whole stored row is compared with the snapshot taken before the
        // window opened.
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEstateCancel")));
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(ui::text(*window, QStringLiteral("txtEstateAdress")), QStringLiteral("12 Oak Street"));
        QCOMPARE(ui::text(*window, QStringLiteral("txtEstateCity")), QStringLiteral("Austin"));
        QVERIFY(forSale->isChecked());
        QCOMPARE(estateRow(folder, id), before);
    }

    void conditionsEditFormatsThePriceAtOnce()
    {
        ProgramFolder folder;
        folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // In display the hidden price box holds the stored amount as plain digits, "1500". Only
        // entering conditions editing formats it.
        QCOMPARE(ui::text(*window, QStringLiteral("txtConditionsPrice")), QStringLiteral("1500"));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
        // Pressing the edit button formats the box at once as currency, and the box also takes the
        // focus.
        QCOMPARE(ui::text(*window, QStringLiteral("txtConditionsPrice")), QStringLiteral("$1,500.00"));
        KELVORA_REQUIRE_CHILD(QLineEdit, price, *window, QStringLiteral("txtConditionsPrice"));
        QVERIFY(price->hasFocus());
    }

    void priceBoxFormatsWhenTheFocusLeaves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Formatting parses the typed text as an amount and rounds it to two decimals: "2750.5"
        // becomes "$2,750.50". Text that cannot be parsed, and empty text, are left as typed.
        QTest::newRow("plain") << "2750.5" << "$2,750.50";
        QTest::newRow("grouped with blanks") << " 1,234 " << "$1,234.00";
        QTest::newRow("not a number") << "cheap" << "cheap";
        QTest::newRow("empty") << "" << "";
        // Formatting never cuts an amount to the box's fifteen characters.
        QTest::newRow("longer than the box once formatted") << "1234567890.5" << "$1,234,567,890.50";
    }

    void priceBoxFormatsWhenTheFocusLeaves()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ProgramFolder folder;
        folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsPrice"), typed));
        KELVORA_REQUIRE_CHILD(QLineEdit, info, *window, QStringLiteral("txtConditionsInfo"));
        // Moving the focus to the details box is what triggers formatting of the price box.
        info->setFocus();
        QCOMPARE(ui::text(*window, QStringLiteral("txtConditionsPrice")), shown);
    }

    void conditionsUpdateStoresTheAmountAndDollars()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        EstateRow estate;
        // The listing starts in euros. A conditions save must rewrite the currency unit as USD,
        // whether or not the price changed.
        estate.currency = QStringLiteral("EUR");
        const qint64 id = folder.addListing(estate);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsPrice"), QStringLiteral("2750.5")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsInfo"), QStringLiteral("Sea view")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdConditionsUpdate")));

        QVERIFY(doubles.messages->isEmpty());
        const QVariantList row = estateRow(folder, id);
        // 2750.5 × 10000 = 27505000, so amounts are stored in ten-thousandths.
        QCOMPARE(row.at(1).toLongLong(), 27505000);
        QCOMPARE(row.at(2).toString(), QStringLiteral("USD"));
        QCOMPARE(row.at(3).toString(), QStringLiteral("Sea view"));
        // The address belongs to the estate frame and must survive a conditions save untouched.
        QCOMPARE(row.at(4).toString(), QStringLiteral("12 Oak Street"));
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsPrice")), QStringLiteral("$2,750.50"));
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsInfo")), QStringLiteral("Sea view"));
    }

    // The price is saved as the box shows it after formatting; Update also answers its access
    // key while two other "&Update" buttons are hidden.
    void conditionsUpdateSavesTheFormattedPrice_data()
    {
        QTest::addColumn<bool>("byAccessKey");
        QTest::newRow("mouse") << false;
        QTest::newRow("access key") << true;
    }

    void conditionsUpdateSavesTheFormattedPrice()
    {
        QFETCH(bool, byAccessKey);
        ProgramFolder folder;
        const qint64 id = folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
        // Three decimals: formatting rounds "2750.555" to "$2,750.56", and the save stores what
        // the box shows.
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsPrice"), QStringLiteral("2750.555")));
        KELVORA_REQUIRE_CHILD(QLineEdit, price, *window, QStringLiteral("txtConditionsPrice"));
        // Alt+U is sent while the price box still has the focus. Three buttons carry "&Update",
        // and the test expects the visible conditions one to answer.
        if (byAccessKey)
            QTest::keyClick(price, Qt::Key_U, Qt::AltModifier);
        else
            KELVORA_DO(ui::click(*window, QStringLiteral("cmdConditionsUpdate")));
        // QTRY_COMPARE waits because the access key may be handled after keyClick returns.
        QTRY_COMPARE(window->mode(), EditRecord::Mode::Display);
        // $2,750.56 × 10000 = 27505600, not 27505550, so the rounded text is what gets stored.
        QCOMPARE(estateRow(folder, id).at(1).toLongLong(), 27505600);
    }

    void conditionsUpdateWithoutChangesStillWritesDollars()
    {
        ProgramFolder folder;
        EstateRow estate;
        // An empty currency is still replaced by "USD" on a save with no edits.
        estate.currency = QString();
        estate.price = qint64(15001234); // more decimals than the currency text shows
        const qint64 id = folder.addListing(estate);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdConditionsUpdate")));
        QCOMPARE(estateRow(folder, id).at(2).toString(), QStringLiteral("USD"));
        // What the box showed is what is stored.
        QCOMPARE(estateRow(folder, id).at(1).toLongLong(), 15001200);
    }

    void conditionsBackRestoresTheFormattedPrice()
    {
        ProgramFolder folder;
        const qint64 id = folder.addListing();
        const QVariantList before = estateRow(folder, id);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsPrice"), QStringLiteral("99")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsInfo"), QStringLiteral("Changed")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdConditionsCancel")));
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        // Back puts the box back to the formatted stored price, not to the plain "1500" shown
        // before editing began.
        QCOMPARE(ui::text(*window, QStringLiteral("txtConditionsPrice")), QStringLiteral("$1,500.00"));
        QCOMPARE(ui::text(*window, QStringLiteral("txtConditionsInfo")), QStringLiteral("Three bedrooms"));
        QCOMPARE(estateRow(folder, id), before);
    }

    // Another frame's save writes only its own edits, never what a discarded frame showed.
    void savingOneFrameKeepsTheOthersStored_data()
    {
        // Stored prices in ten-thousandths. For example, 15001234 is 1500.1234, which the box
        // shows as "$1,500.12" once conditions editing has formatted it.
        QTest::addColumn<qint64>("price");                // ten-thousandths
        QTest::addColumn<QString>("discardedConditions"); // the price box after Edit and Back; empty: not edited
        QTest::newRow("more decimals than shown") << qint64(15001234) << "$1,500.12";
        // "12345678901.2345": longer than the price box's fifteen characters
        QTest::newRow("longer than the box") << qint64(123456789012345) << "";
        // 123456789012345 is 12345678901.2345, formatted "$12,345,678,901.23", 18 characters, more
        // than the box allows to be typed.
        QTest::newRow("longer than the box, conditions discarded") << qint64(123456789012345) << "$12,345,678,901.23";
    }

    void savingOneFrameKeepsTheOthersStored()
    {
        QFETCH(qint64, price);
        QFETCH(QString, discardedConditions);
        ProgramFolder folder;
        EstateRow estate;
        estate.price = price;
        const qint64 id = folder.addListing(estate);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // An empty expectation skips conditions editing entirely. Otherwise the box is formatted
        // by Edit and left that way by Back, which is the state a later save must not write back.
        if (!discardedConditions.isEmpty()) {
            KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
            KELVORA_DO(ui::click(*window, QStringLiteral("cmdConditionsCancel")));
            QCOMPARE(ui::text(*window, QStringLiteral("txtConditionsPrice")), discardedConditions);
        }
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditCustomer")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtIsim"), QStringLiteral("Johnny")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerUpdate")));
        // After only a customer save, the price must still equal the exact stored value, including
        // decimals the box never showed.
        QCOMPARE(estateRow(folder, id).at(1).toLongLong(), price);
        QCOMPARE(folder.scalar(QStringLiteral("SELECT ISIM FROM MUSTERI")).toString(), QStringLiteral("Johnny"));
    }

    void customerUpdateChangesTheOwnRowInPlace()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        folder.addListing(secondEstate(), secondCustomer());
        // Snapshots taken before the window opens. The first listing's customer is before[0]
        // because customers are ordered by id.
        const auto linksBefore = links(folder);
        auto before = customers(folder);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditCustomer")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtIsim"), QStringLiteral("Jack")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtSoyad"), QStringLiteral("Brown")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtAdres"), QStringLiteral("3 Hill Road")));
        // Typing an empty text clears the second address line, so the stored ADRES2 must become an
        // empty string.
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtAdres2"), QString()));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtTelefon1"), QStringLiteral("555-0111")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtTelefon2"), QStringLiteral("555-0112")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerUpdate")));

        QVERIFY(doubles.messages->isEmpty());
        // The first customer keeps its id and only the typed fields change; the second customer's
        // row is untouched. This shows the row was updated in place rather than added.
        before[0] = {before[0][0], "Jack", "Brown", "3 Hill Road", "", "555-0111", "555-0112"};
        QCOMPARE(customers(folder), before);
        QCOMPARE(links(folder), linksBefore);
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(ui::text(*window, QStringLiteral("lblName")), QStringLiteral("Jack"));
        QCOMPARE(ui::text(*window, QStringLiteral("lblAdress2")), QString());
        // A customer save must not disturb the conditions frame, so the price label stays
        // "$1,500.00".
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsPrice")), QStringLiteral("$1,500.00"));
    }

    void pickedCustomerThenBackLeavesTheStoredCustomer()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        folder.addListing(secondEstate(), secondCustomer());
        const auto before = customers(folder);
        QWidget mainWindow;
        shell::Windows::setMainWindow(&mainWindow);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        QString pickerName;
        QWidget *pickerOwner = nullptr;
        // The runner replaces the modal loop. It records the dialog's name and parent, selects
        // model row 1 (the second customer, Jane), and picks it as a user would.
        shell::Windows::setModalRunner([&](QDialog *dialog) {
            pickerName = dialog->objectName();
            pickerOwner = dialog->parentWidget();
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("lstCustomerList"));
            list->setCurrentIndex(list->model()->index(1, 0));
            qobject_cast<CustomerList *>(dialog)->pickSelectedLine();
        });
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditCustomer")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerList")));
        // The runner and main window are reset right after the click, so later tests never see
        // this test's hooks.
        shell::Windows::setModalRunner({});
        shell::Windows::setMainWindow(nullptr);

        QCOMPARE(pickerName, QStringLiteral("CustomerListForEdit"));
        QCOMPARE(pickerOwner, &mainWindow);
        // Picking only fills the boxes: the window stays in customer editing, and nothing is
        // stored until Update.
        QCOMPARE(window->mode(), EditRecord::Mode::CustomerEditing);
        QCOMPARE(ui::text(*window, QStringLiteral("txtIsim")), QStringLiteral("Jane"));
        QCOMPARE(ui::text(*window, QStringLiteral("txtTelefon2")), QString());
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerCancel")));
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        // Back reloads the first listing's own customer, John, including the second phone that
        // Jane's empty value had cleared.
        QCOMPARE(ui::text(*window, QStringLiteral("txtIsim")), QStringLiteral("John"));
        QCOMPARE(ui::text(*window, QStringLiteral("txtTelefon2")), QStringLiteral("555-0102"));
        QCOMPARE(customers(folder), before);
        QVERIFY(doubles.messages->isEmpty());
    }

    void pickedCustomerIsSavedIntoTheOwnRow()
    {
        ProgramFolder folder;
        folder.addListing();
        folder.addListing(secondEstate(), secondCustomer());
        const auto linksBefore = links(folder);
        auto before = customers(folder);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // The same pick of row 1 as above, without recording the dialog. Saving then copies Jane's
        // fields into the first listing's customer row.
        shell::Windows::setModalRunner([&](QDialog *dialog) {
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("lstCustomerList"));
            list->setCurrentIndex(list->model()->index(1, 0));
            qobject_cast<CustomerList *>(dialog)->pickSelectedLine();
        });
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditCustomer")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerList")));
        shell::Windows::setModalRunner({});
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerUpdate")));

        // Jane's values are written over the first customer's row under its own id. The links stay
        // as they were, so the estate is not relinked to Jane's row.
        before[0] = {before[0][0], "Jane", "Doe", "7 Birch Lane", "", "555-0199", ""};
        QCOMPARE(customers(folder), before);
        QCOMPARE(links(folder), linksBefore);
    }

    void customerBackRestoresTheLabels()
    {
        ProgramFolder folder;
        folder.addListing();
        const auto before = customers(folder);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditCustomer")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtIsim"), QStringLiteral("Nobody")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtTelefon1"), QStringLiteral("000")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerCancel")));
        // Back reloads the stored values into the boxes, undoing both typed fields.
        QCOMPARE(ui::text(*window, QStringLiteral("txtIsim")), QStringLiteral("John"));
        QCOMPARE(ui::text(*window, QStringLiteral("txtTelefon1")), QStringLiteral("555-0101"));
        QCOMPARE(customers(folder), before);
    }

    // A failing save: refused by a rule of the file while the statement runs, or at the
    // commit (a deferred rule checked only then).
    void failedUpdate_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<bool>("atCommit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("modeAfter");
        // Frame and mode share numbers, so a row's frame also names the edit button and the mode
        // expected afterwards.
        const int estate = int(EditRecord::Mode::EstateEditing);
        const int conditions = int(EditRecord::Mode::ConditionsEditing);
        const int customer = int(EditRecord::Mode::CustomerEditing);
        const QString failed = QStringLiteral("An error occured during update!");
        const QString error = QStringLiteral("Error");
        // The conditions frame reports failures in a box titled with the program's name; the other
        // frames use "Error".
        const QString programTitle = QStringLiteral("Kelvora"); // a box without a title of its own
        QTest::newRow("estate, statement") << estate << false << failed << error << estate;
        QTest::newRow("estate, commit") << estate << true << failed << error << estate;
        QTest::newRow("conditions, statement")
            << conditions << false << QStringLiteral("An error occured during update") << programTitle << conditions;
        QTest::newRow("conditions, commit") << conditions << true << QStringLiteral("An error occured during update")
                                            << programTitle << int(EditRecord::Mode::Display);
        QTest::newRow("customer, statement") << customer << false << failed << error << customer;
        QTest::newRow("customer, commit") << customer << true << failed << error << customer;
    }

    void failedUpdate()
    {
        KELVORA_FILE_ONLY(); // the refusals below are rules of a desk's file
        QFETCH(int, frame);
        QFETCH(bool, atCommit);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(int, modeAfter);
        const struct {
            // Per frame: the box to type into, the label showing the stored value, the table and
            // column the trigger watches, the stored default, and the frame's Update button.
            const char *box, *label, *table, *column, *stored, *update;
        } frames[] = {
            {},
            {"txtEstateAdress", "lblEstateAdress", "EMLAK", "ADRES", "12 Oak Street", "cmdEstateUpdate"},
            {"txtConditionsInfo", "lblConditionsInfo", "EMLAK", "ACIKLAMA", "Three bedrooms", "cmdConditionsUpdate"},
            {"txtIsim", "lblName", "MUSTERI", "ISIM", "John", "cmdCustomerUpdate"},
        };
        const auto &f = frames[frame];
        ProgramFolder folder;
        ServiceDoubles doubles;
        EstateRow estate;
        estate.currency = QStringLiteral("EUR");
        const qint64 id = folder.addListing(estate);
        const QVariantList estateBefore = estateRow(folder, id);
        const auto customersBefore = customers(folder);
        // Both triggers fire only when the watched column becomes 'Refused', so the same typed
        // text triggers the failure in every frame.
        const QString when = QStringLiteral(" ON %1 WHEN NEW.%2 = 'Refused' BEGIN ").arg(f.table, f.column);
        // The commit case inserts a row that references an estate id of -1. With the foreign key
        // deferred, the statement succeeds and the refusal comes only at commit. The statement
        // case raises during the UPDATE itself.
        if (atCommit) {
            // Foreign keys are turned on through the program's own database connection, because
            // the deferred check only runs where the save's transaction runs.
            store::Database::exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            folder.exec(QStringLiteral("CREATE TABLE dangling (estate INTEGER REFERENCES EMLAK (EMLAK_ID) "
                                       "DEFERRABLE INITIALLY DEFERRED)"));
            folder.exec("CREATE TRIGGER refuse AFTER UPDATE" + when + "INSERT INTO dangling VALUES (-1); END");
        } else {
            folder.exec("CREATE TRIGGER refuse BEFORE UPDATE" + when + "SELECT RAISE(ABORT, 'refused'); END");
        }
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QLatin1String(EditButtons[frame])));
        // The estate frame also switches the type to option 1, so the refused save would change
        // two columns.
        if (frame == int(EditRecord::Mode::EstateEditing))
            KELVORA_DO(ui::click(*window, QStringLiteral("optEstateType(1)")));
        KELVORA_DO(ui::typeInto(*window, QLatin1String(f.box), QStringLiteral("Refused")));
        KELVORA_DO(ui::click(*window, QLatin1String(f.update)));

        // Exactly one message, with an OK button only. Both tables must match their snapshots, and
        // no transaction may remain open, so the failed save rolled back fully.
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, message);
        QCOMPARE(doubles.messages->last().title, title);
        QVERIFY(doubles.messages->last().buttons == shell::Buttons::Ok);
        QVERIFY(!store::Database::inTransaction());
        QCOMPARE(estateRow(folder, id), estateBefore);
        QCOMPARE(customers(folder), customersBefore);
        QCOMPARE(window->mode(), EditRecord::Mode(modeAfter));
        QCOMPARE(ui::text(*window, QLatin1String(f.label)), QLatin1String(f.stored));
        // After returning to display, the box is reloaded with the stored value, and there is
        // nothing left to retry.
        if (modeAfter == int(EditRecord::Mode::Display)) {
            QCOMPARE(ui::text(*window, QLatin1String(f.box)), QLatin1String(f.stored));
            return;
        }
        // Still in editing with the user's values: Update can be pressed again.
        QCOMPARE(ui::text(*window, QLatin1String(f.box)), QStringLiteral("Refused"));
        // Once the trigger is dropped, the same Update succeeds with the text still in the box.
        // The message count stays at 1, so the retry shows no further box.
        folder.exec(QStringLiteral("DROP TRIGGER refuse"));
        KELVORA_DO(ui::click(*window, QLatin1String(f.update)));
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(ui::text(*window, QLatin1String(f.label)), QStringLiteral("Refused"));
        // With one listing, an unfiltered SELECT reads its single row.
        const QString stored = folder.scalar(QStringLiteral("SELECT %1 FROM %2").arg(f.column, f.table)).toString();
        QCOMPARE(stored, QStringLiteral("Refused"));
    }

    // A box's limit is its column's limit, counted in characters, on every row: a stored
    // character outside the basic plane neither cuts the box short nor widens it for later rows.
    void limitIsTheColumnsOnEveryRow()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // Fourteen letters plus one character outside the basic plane is 15 characters, the city
        // column's limit, but 16 UTF-16 code units.
        const QString fourteen = QStringLiteral("ABCDEFGHIJKLMN");
        ProgramFolder folder;
        ServiceDoubles doubles;
        EstateRow withEmoji;
        withEmoji.city = fourteen + emoji;
        folder.addListing(withEmoji);
        const qint64 second = folder.addListing(secondEstate(), secondCustomer());
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_REQUIRE_CHILD(QLineEdit, city, *window, QStringLiteral("txtEstateCity"));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        // The stored 15-character value must load whole: the limit counts characters, not code
        // units.
        QCOMPARE(city->text(), fourteen + emoji);
        city->setFocus();
        city->end(false);
        // The box is already at its 15-character limit, so an extra X is refused and the text is
        // unchanged.
        testsupport::typeCharacters(city, QStringLiteral("X"));
        QCOMPARE(city->text(), fourteen + emoji);
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEstateCancel")));

        KELVORA_DO(ui::click(*window, QStringLiteral("btnNext")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        // On the next row, 16 letters are typed and the box keeps the first 15. The wide character
        // on the previous row must not have widened the limit.
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtEstateCity"), QStringLiteral("ABCDEFGHIJKLMNOP")));
        QCOMPARE(city->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEstateUpdate")));
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(estateRow(folder, second).at(6).toString(), QStringLiteral("ABCDEFGHIJKLMNO"));
    }

    void characterOutsideTheBasicPlaneIsStoredWhole()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        // The entry is 15 characters, the phone box's limit. Typing one more such character must
        // be refused.
        const QString entry = QStringLiteral("ABCDEFGHIJKLMN") + emoji;
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditCustomer")));
        KELVORA_REQUIRE_CHILD(QLineEdit, phone, *window, QStringLiteral("txtTelefon1"));
        // Clearing the box first, so only the typed characters count toward the limit.
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtTelefon1"), QString()));
        testsupport::typeCharacters(phone, entry + emoji);
        QCOMPARE(phone->text(), entry);
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerUpdate")));
        QVERIFY(doubles.messages->isEmpty());
        const auto stored = folder.rows(QStringLiteral("SELECT TELEFON1, length(TELEFON1), %1 FROM MUSTERI")
                                            .arg(folder.hexOf(QStringLiteral("TELEFON1"))));
        // The SQL length() counts characters, so 15 here means the character was stored as one
        // character. The hex form must equal the entry's UTF-8 bytes, so nothing was split or
        // replaced.
        QCOMPARE(stored[0][0].toString(), entry);
        QCOMPARE(stored[0][1].toInt(), 15);
        QCOMPARE(stored[0][2].toString(), QString::fromLatin1(entry.toUtf8().toHex().toUpper()));
    }

    // An emptied price would erase the stored one; a text that is not an amount, or an amount
    // too large, cannot be stored. Each is refused as New Record refuses it, and nothing is
    // written, the currency unit included.
    void conditionsUpdateRefusesAPriceItCannotStore_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString notNumeric = QStringLiteral("Please enter the price as a numeric value!");
        const QString tooLarge = QStringLiteral("The price is too large to be stored! Please enter a smaller amount.");
        // Empty and blank texts count as "not numeric". Saving them would erase the stored price.
        QTest::newRow("emptied") << "" << notNumeric;
        QTest::newRow("blanks") << "   " << notNumeric;
        QTest::newRow("letters") << "abc" << notNumeric;
        QTest::newRow("a word") << "cheap" << notNumeric;
        QTest::newRow("digits and letters") << "12abc" << notNumeric;
        // 999999999999999 × 10000 is about 1.0e19, beyond the largest signed 64-bit integer of
        // about 9.22e18, so it is refused as too large.
        QTest::newRow("fifteen nines") << "999999999999999" << tooLarge;
    }

    void conditionsUpdateRefusesAPriceItCannotStore()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ProgramFolder folder;
        ServiceDoubles doubles;
        EstateRow estate;
        estate.currency = QStringLiteral("EUR");
        const qint64 id = folder.addListing(estate);
        const QVariantList before = estateRow(folder, id);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsPrice"), typed));
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsInfo"), QStringLiteral("Sea view")));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdConditionsUpdate")));

        // A single warning titled "Warning!". The row must be unchanged, the currency still EUR,
        // and no transaction may be open.
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, message);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        QCOMPARE(estateRow(folder, id), before);
        QVERIFY(!store::Database::inTransaction());
        // The frame stays in editing with both typed texts. The price label still shows the stored
        // price.
        QCOMPARE(window->mode(), EditRecord::Mode::ConditionsEditing);
        QCOMPARE(ui::text(*window, QStringLiteral("txtConditionsPrice")), typed);
        QCOMPARE(ui::text(*window, QStringLiteral("txtConditionsInfo")), QStringLiteral("Sea view"));
        QCOMPARE(ui::text(*window, QStringLiteral("lblConditionsPrice")), QStringLiteral("$1,500.00"));
    }

    // The price box reads as New Record's does: a text not well formed in the user's locale
    // is refused, also when Update is pressed by its access key without leaving the box.
    void priceIsReadInTheUsersLocale_data() { recordstests::addPriceTextRows(); }

    void priceIsReadInTheUsersLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(bool, leaveTheBox);
        QFETCH(qint64, stored);
        // This local object applies the row's locale for this test only, over the class-wide one.
        const testsupport::PinnedRegional regional(locale);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 id = folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditConditions")));
        KELVORA_REQUIRE_CHILD(QLineEdit, price, *window, QStringLiteral("txtConditionsPrice"));
        // The box is cleared through the helper before typing character by character, so only the
        // row's text is in it.
        KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsPrice"), QString()));
        testsupport::typeCharacters(price, typed); // "€" has no key of its own
        // When leaveTheBox is set, Tab moves the focus out first, which formats the box. Otherwise
        // Alt+U arrives while the text is still exactly as typed.
        if (leaveTheBox)
            QTest::keyClick(price, Qt::Key_Tab);
        // Alt+U goes to whichever widget holds the focus after the optional Tab, as a user's key
        // press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
        // Waits until either a message appears or the window returns to display, whichever comes
        // first.
        QTRY_VERIFY(!doubles.messages->isEmpty() || window->mode() == EditRecord::Mode::Display);

        // Refused is the rows' sentinel for "no value stored". In that case the original 1500
        // units (15000000 ten-thousandths) must remain.
        if (stored == recordstests::Refused) {
            QCOMPARE(doubles.messages->shown.size(), 1);
            QCOMPARE(doubles.messages->last().text, QStringLiteral("Please enter the price as a numeric value!"));
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
            QCOMPARE(window->mode(), EditRecord::Mode::ConditionsEditing);
            QCOMPARE(price->text(), typed);
            QCOMPARE(estateRow(folder, id).at(1).toLongLong(), qint64(15000000));
            return;
        }
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(estateRow(folder, id).at(1).toLongLong(), stored);
    }

    // Escape is a stray key here, in every mode: the window stays with what was typed.
    void escapeKeepsTheWindowAndItsEdits_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode = 0; mode < 4; ++mode)
            QTest::newRow(qPrintable(modeName(EditRecord::Mode(mode)))) << mode;
    }

    void escapeKeepsTheWindowAndItsEdits()
    {
        QFETCH(int, mode);
        ProgramFolder folder;
        folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(enterMode(*window, EditRecord::Mode(mode)));
        // In display no box may hold the focus, so the key goes to the window itself.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        if (auto *box = qobject_cast<QLineEdit *>(focused))
            QTest::keyClicks(box, QStringLiteral("Typed"));
        // The text is read after typing, so it includes whatever the box held before, such as the
        // formatted price.
        const QString typed =
            qobject_cast<QLineEdit *>(focused) ? qobject_cast<QLineEdit *>(focused)->text() : QString();
        // Escape must neither close the window nor change the mode or the typed text.
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QCOMPARE(window->mode(), EditRecord::Mode(mode));
        if (auto *box = qobject_cast<QLineEdit *>(focused))
            QCOMPARE(box->text(), typed);
    }

    void typedEditsStayWhileAFrameIsEdited_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("firstRow");
        QTest::newRow("estate") << int(EditRecord::Mode::EstateEditing) << "txtEstateAdress" << "cmdEstateCancel"
                                << "12 Oak Street";
        QTest::newRow("conditions") << int(EditRecord::Mode::ConditionsEditing) << "txtConditionsPrice"
                                    << "cmdConditionsCancel" << "$1,500.00";
        QTest::newRow("customer") << int(EditRecord::Mode::CustomerEditing) << "txtIsim" << "cmdCustomerCancel"
                                  << "John";
    }

    // No arrow of the record bar can be pressed while a frame is being edited; Back returns
    // to display, where the bar moves again, and nothing was written.
    void typedEditsStayWhileAFrameIsEdited()
    {
        QFETCH(int, frame);
        QFETCH(QString, box);
        QFETCH(QString, back);
        QFETCH(QString, firstRow);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 first = folder.addListing();
        const qint64 second = folder.addListing(secondEstate(), secondCustomer());
        const QVariantList firstBefore = estateRow(folder, first);
        const QVariantList secondBefore = estateRow(folder, second);
        const auto customersBefore = customers(folder);
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(ui::click(*window, QLatin1String(EditButtons[frame])));
        KELVORA_DO(ui::typeInto(*window, box, QStringLiteral("99")));
        // Each of the four arrows must fail to click while a frame is edited. The arrow name is
        // the failure message.
        for (const char *arrow : {"btnFirst", "btnPrevious", "btnNext", "btnLast"})
            QVERIFY2(!ui::click(*window, QLatin1String(arrow)), arrow);
        QCOMPARE(window->mode(), EditRecord::Mode(frame));
        QCOMPARE(ui::text(*window, QStringLiteral("lblEmlakNo")), QString::number(first));
        QCOMPARE(ui::text(*window, box), QStringLiteral("99"));

        // After Back the box shows the first row's stored value again, and btnNext now moves to
        // the second listing.
        KELVORA_DO(ui::click(*window, back));
        QCOMPARE(ui::text(*window, box), firstRow);
        KELVORA_DO(ui::click(*window, QStringLiteral("btnNext")));
        QCOMPARE(ui::text(*window, QStringLiteral("lblEmlakNo")), QString::number(second));
        // Nothing was written to either listing or to any customer.
        QCOMPARE(estateRow(folder, first), firstBefore);
        QCOMPARE(estateRow(folder, second), secondBefore);
        QCOMPARE(customers(folder), customersBefore);
        QVERIFY(doubles.messages->isEmpty());
    }

    // An Update after the record bar moved saves the estate now shown (its type and its
    // currency unit too), never the first one.
    void updateAfterMovingSavesTheShownEstate_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("storedSql");
        QTest::addColumn<QString>("stored");
        QTest::newRow("estate") << int(EditRecord::Mode::EstateEditing) << "txtEstateAdress" << "cmdEstateUpdate"
                                << "SELECT ADRES || '|' || EMLAKTIPI FROM EMLAK WHERE EMLAK_ID = ?"
                                << "Moved|For Rent";
        QTest::newRow("conditions") << int(EditRecord::Mode::ConditionsEditing) << "txtConditionsInfo"
                                    << "cmdConditionsUpdate"
                                    << "SELECT ACIKLAMA || '|' || PARABIRIMI FROM EMLAK WHERE EMLAK_ID = ?"
                                    << "Moved|USD";
        QTest::newRow("customer") << int(EditRecord::Mode::CustomerEditing) << "txtIsim" << "cmdCustomerUpdate"
                                  << "SELECT M.ISIM FROM MUSTERI M JOIN MUSTERI_EMLAK L ON L.MUSTERI_ID = "
                                     "M.MUSTERI_ID WHERE L.EMLAK_ID = ?"
                                  << "Moved";
    }

    void updateAfterMovingSavesTheShownEstate()
    {
        QFETCH(int, frame);
        QFETCH(QString, box);
        QFETCH(QString, update);
        QFETCH(QString, storedSql);
        QFETCH(QString, stored);
        ProgramFolder folder;
        ServiceDoubles doubles;
        EstateRow firstEstate;
        // Both listings start in EUR, so a currency change on the wrong estate would be visible.
        firstEstate.currency = QStringLiteral("EUR");
        const qint64 first = folder.addListing(firstEstate);
        EstateRow shownEstate = secondEstate();
        shownEstate.currency = QStringLiteral("EUR");
        const qint64 shown = folder.addListing(shownEstate, secondCustomer());
        const QVariantList firstBefore = estateRow(folder, first);
        const QVariantList firstCustomerBefore = customers(folder).first();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // The bar moves to the second listing before editing, so the save must target the estate
        // now shown.
        KELVORA_DO(ui::click(*window, QStringLiteral("btnNext")));
        KELVORA_DO(ui::click(*window, QLatin1String(EditButtons[frame])));
        KELVORA_DO(ui::typeInto(*window, box, QStringLiteral("Moved")));
        KELVORA_DO(ui::click(*window, update));

        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(ui::text(*window, QStringLiteral("lblEmlakNo")), QString::number(shown));
        QCOMPARE(folder.scalar(storedSql, {shown}).toString(), stored);
        // The first listing and its customer must be untouched.
        QCOMPARE(estateRow(folder, first), firstBefore);
        QCOMPARE(customers(folder).first(), firstCustomerBefore);
    }

    void editingAnEstateThatIsGoneShowsTheError()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 id = folder.addListing();
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // The estate is deleted behind the open window, so the window still shows it.
        folder.exec(QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID = ?"), {id});
        KELVORA_DO(ui::click(*window, QStringLiteral("cmdEditEstate")));
        QCOMPARE(doubles.messages->shown.size(), 1);
        // The edit button reports the missing record and stays in display, without switching to
        // editing.
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Error Description: No current record."));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
    }

    void openedByItsName()
    {
        ProgramFolder folder;
        folder.addListing();
        // Registers the program's windows by name, so open() can find "EditRecord".
        registerWindows();
        QWidget owner;
        QDialog *opened = nullptr;
        QString title;
        // The runner records the dialog instead of running it. The QCOMPARE inside checks that the
        // given owner became its parent.
        shell::Windows::setModalRunner([&](QDialog *dialog) {
            opened = dialog;
            title = dialog->windowTitle();
            QCOMPARE(dialog->parentWidget(), &owner);
        });
        // open() returns true, and the dialog reaches the runner with the title "Edit Record".
        QVERIFY(shell::Windows::open(QStringLiteral("EditRecord"), &owner));
        shell::Windows::setModalRunner({});
        QVERIFY(opened);
        QCOMPARE(title, QStringLiteral("Edit Record"));
    }

    // Keys that do not line up (gaps before the shown estate, customers numbered apart, one
    // customer with two estates): each frame's Update writes the shown estate or its customer
    // and nothing else; the other columns keep their exact values (a price of $1,500.05 or
    // with four decimals included).
    void updateAfterGapsWritesOnlyTheShownListing_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<qint64>("estate");
        for (const int frame : {int(EditRecord::Mode::EstateEditing), int(EditRecord::Mode::ConditionsEditing),
                                int(EditRecord::Mode::CustomerEditing)}) {
            // One data row per frame and open listing from ScatteredKeys, so every frame is tried
            // on every estate whose keys do not follow each other.
            for (const ScatteredListing &listing : ScatteredKeys::openListings()) {
                QTest::addRow("%s, estate %lld", qPrintable(modeName(EditRecord::Mode(frame))), listing.estate)
                    << frame << listing.estate;
            }
        }
    }

    void updateAfterGapsWritesOnlyTheShownListing()
    {
        QFETCH(int, frame);
        QFETCH(qint64, estate);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const ScatteredKeys keys(folder);
        // The listing gives the shown estate's customer key, which the customer case needs for its
        // expected row.
        const ScatteredListing shown = keys.listing(estate);
        // A snapshot of all stored rows. The expected edits are applied to it, and the result must
        // equal the stored rows after the save.
        auto expected = listingRows(folder);
        // Sets column to value in each row whose first column equals key. A key that matches no
        // row leaves the snapshot unchanged.
        const auto change = [](QList<QVariantList> &rows, qint64 key, int column, const QVariant &value) {
            for (QVariantList &row : rows) {
                if (row.first().toLongLong() == key)
                    row[column] = value;
            }
        };
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        // The bar is stepped to the target estate first, so the save happens after any number of
        // moves over gaps.
        KELVORA_DO(stepTo(*window, estate));
        KELVORA_DO(ui::click(*window, QLatin1String(EditButtons[frame])));
        switch (EditRecord::Mode(frame)) {
        case EditRecord::Mode::EstateEditing:
            KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtEstateAdress"), QStringLiteral("Saved Road")));
            KELVORA_DO(ui::click(*window, QStringLiteral("cmdEstateUpdate")));
            // expected[0] holds the estate rows. Column 5 is ADRES in that snapshot's layout,
            // which differs from estateRow's indexes.
            change(expected[0], estate, 5, QStringLiteral("Saved Road")); // ADRES
            break;
        case EditRecord::Mode::ConditionsEditing:
            KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsPrice"), QStringLiteral("2,222.22")));
            KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtConditionsInfo"), QStringLiteral("Saved details")));
            KELVORA_DO(ui::click(*window, QStringLiteral("cmdConditionsUpdate")));
            // "2,222.22" × 10000 = 22222200 for FIYATI, column 2. Details are column 4.
            change(expected[0], estate, 2, qint64(22222200));                // FIYATI
            change(expected[0], estate, 4, QStringLiteral("Saved details")); // ACIKLAMA
            break;
        default:
            KELVORA_DO(ui::typeInto(*window, QStringLiteral("txtIsim"), QStringLiteral("Saved")));
            KELVORA_DO(ui::click(*window, QStringLiteral("cmdCustomerUpdate")));
            // expected[1] holds the customer rows, keyed by customer id, so only the shown
            // estate's customer gets the new name.
            change(expected[1], shown.customer, 1, QStringLiteral("Saved")); // ISIM
            break;
        }

        // Any message fails the row with that message's own text, which is easier to read than a
        // failing comparison.
        if (!doubles.messages->isEmpty())
            QFAIL(qPrintable(doubles.messages->last().text));
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(ui::text(*window, QStringLiteral("lblEmlakNo")), QString::number(estate));
        // Every stored row must equal the snapshot plus the one intended change, so nothing else
        // was written.
        QCOMPARE(listingRows(folder), expected);
    }

    // An Update that cannot write exactly the shown row writes nothing: the estate was closed
    // meanwhile (said so; the window shows the next listing), or it is now linked to a second
    // customer, whose row the customer frame would otherwise overwrite as well (the frame's own
    // failure form; the frame stays in editing with the user's texts).
    void updateOfAListingNotStoredOnceFails_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("keepsEditing");
        QTest::addColumn<QString>("title");
        const QString closed = QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID = ?");
        // Links estate 7 to customer 4 as well, so the estate now has two customers and a customer
        // save could not name a single row.
        const QString linkedTwice = QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, 4)");
        const QString gone =
            QStringLiteral("This listing no longer exists: it was closed at another desk. Nothing was saved.");
        const QString failed = QStringLiteral("An error occured during update!");
        const QString conditionsFailed = QStringLiteral("An error occured during update");
        // A change made at another desk gets the title "Error" in every frame. The one exception
        // is the conditions frame's own "linked twice" failure.
        const QString error = QStringLiteral("Error"); // another desk's change: one title in every frame
        const int estate = int(EditRecord::Mode::EstateEditing);
        const int conditions = int(EditRecord::Mode::ConditionsEditing);
        const int customer = int(EditRecord::Mode::CustomerEditing);
        QTest::newRow("estate, closed") << estate << closed << gone << false << error;
        QTest::newRow("estate, linked twice") << estate << linkedTwice << failed << true << error;
        QTest::newRow("conditions, closed") << conditions << closed << gone << false << error;
        QTest::newRow("conditions, linked twice")
            << conditions << linkedTwice << conditionsFailed << true << QStringLiteral("Kelvora");
        QTest::newRow("customer, closed") << customer << closed << gone << false << error;
        QTest::newRow("customer, linked twice") << customer << linkedTwice << failed << true << error;
    }

    void updateOfAListingNotStoredOnceFails()
    {
        QFETCH(int, frame);
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(bool, keepsEditing);
        QFETCH(QString, title);
        const struct {
            const char *box, *update;
        } frames[] = {{},
                      {"txtEstateAdress", "cmdEstateUpdate"},
                      {"txtConditionsInfo", "cmdConditionsUpdate"},
                      {"txtIsim", "cmdCustomerUpdate"}};
        ProgramFolder folder;
        ServiceDoubles doubles;
        const ScatteredKeys keys(folder);
        // Estate 7 is one of ScatteredKeys' listings; stepTo fails if the bar never shows it.
        const qint64 estate = 7;
        auto window = std::make_unique<EditRecord>();
        KELVORA_DO(ui::showActive(*window));
        KELVORA_DO(stepTo(*window, estate));
        KELVORA_DO(ui::click(*window, QLatin1String(EditButtons[frame])));
        KELVORA_DO(ui::typeInto(*window, QLatin1String(frames[frame].box), QStringLiteral("Lost")));
        // The change is made after typing and before Update, as another desk acting while this
        // frame is edited would.
        folder.exec(change, {estate});
        // The snapshot is taken after the other desk's change, so the comparison below shows that
        // the failed Update added nothing.
        const auto before = listingRows(folder);
        KELVORA_DO(ui::click(*window, QLatin1String(frames[frame].update)));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, message);
        QCOMPARE(doubles.messages->last().title, title);
        QCOMPARE(listingRows(folder), before);
        QVERIFY(!store::Database::inTransaction());
        // The "closed" rows leave editing and show another listing. The "linked twice" rows keep
        // the frame in editing with "Lost" still typed.
        if (keepsEditing) {
            QCOMPARE(window->mode(), EditRecord::Mode(frame));
            QCOMPARE(ui::text(*window, QLatin1String(frames[frame].box)), QStringLiteral("Lost"));
        } else {
            QCOMPARE(window->mode(), EditRecord::Mode::Display);
            QVERIFY(ui::text(*window, QStringLiteral("lblEmlakNo")) != QString::number(estate));
        }
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
KELVORA_TEST(EditRecordTest)
KELVORA_TEST_ON_SERVER(EditRecordTest)
#include "tst_EditRecord.moc"
