/*
 * Drives the prospects window, its match lists and the main window's notice through named widgets,
 * as a user would, against a fresh ProgramFolder in each test. ServiceDoubles stand in for
 * messages and the printer. ModalWindows swaps the modal runner, so each modal dialog the code
 * opens is handed to a test callback and its object name is recorded in opening order. Data is
 * either typed into the windows or written directly through store::Prospects and the folder's SQL,
 * then read back with SQL or from the list models. The window registry is cleared and refilled
 * before each test and cleared after it, and the regional settings are pinned to one date for the
 * whole class.
 */
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "TestRegistry.h"
#include "Typing.h"
#include "Ui.h"

#include "app/MainForm.h"
#include "app/WindowList.h"
#include "browse/ListingBrowser.h"
#include "records/EditRecord.h"
#include "prospects/MatchLists.h"
#include "prospects/ProspectsWindow.h"
#include "shell/ExportTable.h"
#include "shell/Windows.h"
#include "store/Prospects.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>

using store::Money;
using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// The texts of a list's rows, column by column, joined by "|".
QStringList rowsOf(const QTreeView *list)
{
    // Reads top-level rows only. An empty cell still adds its separator, so a row with a blank
    // fourth column reads "a|b|c||1|open".
    QStringList rows;
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// One column's texts from top to bottom, used to check the order a list shows.
QStringList column(const QTreeView *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        texts.append(list->model()->index(row, column).data().toString());
    return texts;
}

// Writes one prospect with a single wish directly through the store, without the window. The phone
// is fixed, and the returned id opens the window on this prospect.
qint64 savedProspect(const QString &firstName, const QString &lastName, const store::Wish &wish)
{
    store::Prospect prospect;
    prospect.firstName = firstName;
    prospect.lastName = lastName;
    prospect.phone1 = QStringLiteral("555-0199");
    prospect.wishes = {wish};
    return store::Prospects::save(prospect);
}

store::Wish wishFor(const QString &type, const QString &state, const QString &city, qint64 from, qint64 to)
{
    // Builds a wish for exactly one place; an empty state or city leaves that half open, which the
    // matching tests rely on. Prices are in whole units, and the entry date lies before the pinned
    // date.
    store::Wish wish;
    wish.estateType = type;
    wish.places = {{state, city}};
    wish.priceFrom = Money::fromUnits(from);
    wish.priceTo = Money::fromUnits(to);
    wish.entered = QDate(2026, 12, 1);
    return wish;
}

EstateRow estate(const QString &address, const QString &type, qint64 price)
{
    // Only address, type and price are set, and the rest keeps EstateRow's defaults. toColumn
    // turns the price into the column's stored form.
    EstateRow row;
    row.address = address;
    row.type = type;
    row.price = Money::fromUnits(price).toColumn();
    return row;
}

// Replaces the text of box `name` as a user types it, letters beyond Latin-1 included.
ui::Done typeText(const QWidget &window, const QString &name, const QString &text)
{
    // The empty typeInto finds the box by name and clears it, and the typing runs after it in the
    // same Done.
    return ui::typeInto(window, name, QString()).then([&] {
        testsupport::typeCharacters(ui::child<QLineEdit>(window, name), text);
        return ui::Done();
    });
}

// Runs `inside` on each window opened modally while it lives, then closes the window.
class ModalWindows {
public:
    explicit ModalWindows(std::function<void(QDialog *)> inside)
    {
        // The lambda holds this, so the object must stay where it was built while the runner is
        // installed.
        shell::Windows::setModalRunner([this, inside](QDialog *dialog) {
            opened.append(dialog->objectName());
            inside(dialog);
        });
    }
    // Installs an empty runner, which drops the pointer to this object before it is destroyed.
    ~ModalWindows() { shell::Windows::setModalRunner({}); }
    QStringList opened;
};

} // namespace

// Tools → Prospects…, the match lists and the main window's notice, driven as a user would.
class ProspectsWindowTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{QDate(2026, 12, 14)};

private slots:
    void init()
    {
        // An empty registry refilled by registerWindows means replacements made by an earlier test
        // do not carry over.
        shell::Windows::clear();
        registerWindows();
    }

    void cleanup() { shell::Windows::clear(); }

    // Tools → Prospects… opens the window over the main window.
    void openedFromTheToolsMenu()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        MainForm mainForm;
        // The check runs inside the runner at the moment the dialog opens: the prospects window
        // must be parented to the main window.
        ModalWindows windows([&](QDialog *dialog) { QCOMPARE(dialog->parentWidget(), &mainForm); });
        auto *item = mainForm.findChild<QAction *>(QStringLiteral("mnuProspects"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Prospects\u2026"));
        KELVORA_DO(ui::chooseMenuItem(mainForm, QStringLiteral("mnuProspects")));
        // Exactly one modal window opens, and it is named Prospects.
        QCOMPARE(windows.opened, QStringList{QStringLiteral("Prospects")});
    }

    // A new prospect with a wish is saved as typed, and the search box finds it by a name
    // typed without its accents, or by a part of a phone.
    void prospectIsAddedAndFound()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        ProspectsWindow window(nullptr);
        KELVORA_DO(ui::showExposed(window));
        // typeText is used for names with letters beyond Latin-1; plain typeInto is enough for the
        // phone and the prices.
        KELVORA_DO(typeText(window, QStringLiteral("txtFirstName"), QStringLiteral("Ayşe")));
        KELVORA_DO(typeText(window, QStringLiteral("txtLastName"), QStringLiteral("Yılmaz")));
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtPhone1"), QStringLiteral("(216) 555-0102")));
        KELVORA_DO(ui::click(window, QStringLiteral("optForRent")));
        KELVORA_DO(typeText(window, QStringLiteral("txtCity"), QStringLiteral("Kadıköy")));
        KELVORA_DO(typeText(window, QStringLiteral("txtState"), QStringLiteral("İstanbul")));
        // Adds the first place. The second place is only typed, not added, yet it is saved too. No
        // state is typed after the add, so the second place's STATE is stored as null.
        KELVORA_DO(ui::click(window, QStringLiteral("cmdAddPlace")));
        KELVORA_DO(typeText(window, QStringLiteral("txtCity"), QStringLiteral("Üsküdar")));
        // "25,000" with its thousands separator must be read as 25,000 units.
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtPriceTo"), QStringLiteral("25,000")));
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtWords"), QStringLiteral("balkon")));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdSaveProspect")));

        // On failure the last message is shown, so a refused save explains itself.
        QVERIFY2(doubles.messages->isEmpty(),
                 qPrintable(doubles.messages->isEmpty() ? QString() : doubles.messages->last().text));
        QCOMPARE(folder.rows(QStringLiteral("SELECT FIRST_NAME, LAST_NAME, PHONE1, IS_OPEN FROM PROSPECT")),
                 (QList<QVariantList>{
                     {QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"), QStringLiteral("(216) 555-0102"), 1}}));
        // Only PRICE_TO, column 2 of the first wish row, is checked, against Money's own stored
        // form of 25,000.
        QCOMPARE(folder
                     .rows(QStringLiteral("SELECT ESTATE_TYPE, PRICE_FROM, PRICE_TO, WORDS, ENTERED FROM "
                                          "PROSPECT_WISH"))
                     .value(0)
                     .value(2)
                     .toLongLong(),
                 Money::fromUnits(25'000).tenThousandths());
        // coalesce turns a null STATE into "-" so it can be compared; ordering by PLACE_ID returns
        // the places in the order they were added.
        QCOMPARE(folder.rows(QStringLiteral("SELECT coalesce(STATE, '-'), CITY FROM PROSPECT_PLACE ORDER BY PLACE_ID")),
                 (QList<QVariantList>{{QStringLiteral("İstanbul"), QStringLiteral("Kadıköy")},
                                      {QStringLiteral("-"), QStringLiteral("Üsküdar")}}));

        KELVORA_REQUIRE_CHILD(QTreeView, list, window, QStringLiteral("lstProspects"));
        // The last name comes first in the list, and the empty field between phone and 1 makes the
        // double bar.
        QCOMPARE(rowsOf(list), QStringList{QStringLiteral("Yılmaz|Ayşe|(216) 555-0102||1|open")});
        // The search must ignore case and accents, so the dotless ı matches i, and must match a
        // phone across punctuation: "555 01" finds "555-0102".
        for (const QString &found : {QStringLiteral("yilmaz"), QStringLiteral("AYSE"), QStringLiteral("555 01")}) {
            KELVORA_DO(ui::typeInto(window, QStringLiteral("txtFindProspect"), found));
            QCOMPARE(list->model()->rowCount(), 1);
        }
        // A name that is not stored empties the list.
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtFindProspect"), QStringLiteral("Smith")));
        QCOMPARE(list->model()->rowCount(), 0);
    }

    // A price that is no amount, or a wish without a place, is refused before anything is written.
    void incompleteWishIsRefused()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        ProspectsWindow window(nullptr);
        KELVORA_DO(ui::showExposed(window));
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtLastName"), QStringLiteral("Smith")));
        // A last name alone gives no place, so the place rule refuses the save first.
        KELVORA_DO(ui::click(window, QStringLiteral("cmdSaveProspect")));
        QCOMPARE(doubles.messages->last().text,
                 QStringLiteral("Please name at least one place for each wish: a city, a state, or both."));
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtCity"), QStringLiteral("Austin")));
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtPriceFrom"), QStringLiteral("lots")));
        // With a place given, a price that is not an amount is the next refusal.
        KELVORA_DO(ui::click(window, QStringLiteral("cmdSaveProspect")));
        QCOMPARE(doubles.messages->last().text,
                 QStringLiteral("Please enter the prices as amounts, or leave them empty."));
        // Neither refused save wrote a prospect row.
        QCOMPARE(folder.count(QStringLiteral("PROSPECT")), 0);
    }

    // Closing a wish keeps it, closed, and it then matches nothing.
    void closedWishIsKeptAndMatchesNothing()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // The listing fits the wish in type and in price (500,000 within 400,000–600,000), so any
        // match after closing would have to come from the closed wish.
        folder.addEstate(estate(QStringLiteral("1 Match Road"), QStringLiteral("For Sale"), 500'000));
        const qint64 id = savedProspect(
            QStringLiteral("Ann"), QStringLiteral("Lee"),
            wishFor(QStringLiteral("For Sale"), QStringLiteral("Texas"), QStringLiteral("Austin"), 400'000, 600'000));
        ProspectsWindow window(nullptr, id);
        KELVORA_DO(ui::showExposed(window));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdCloseWish")));

        // One wish row, now with IS_OPEN 0: closing updates the row and does not delete it.
        QCOMPARE(folder.rows(QStringLiteral("SELECT IS_OPEN FROM PROSPECT_WISH")), (QList<QVariantList>{{0}}));
        KELVORA_REQUIRE_CHILD(QTreeWidget, wishes, window, QStringLiteral("lstWishes"));
        // Column 6 of the wishes list shows whether the wish is open or closed.
        QCOMPARE(wishes->topLevelItem(0)->text(6), QStringLiteral("closed"));
        KELVORA_REQUIRE_CHILD(QAbstractButton, matches, window, QStringLiteral("cmdShowMatches"));
        QVERIFY(!matches->isEnabled());
        // Estate 1, the only listing, finds no prospect once the wish is closed.
        QVERIFY(store::ProspectMatching::prospectsFor(1).isEmpty());
    }

    // A save of a prospect another desk saved since the window read it is refused; the window
    // then shows what is stored.
    void saveOverAnotherDesksChangeIsRefused()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 id = savedProspect(
            QStringLiteral("Ann"), QStringLiteral("Lee"),
            wishFor(QStringLiteral("For Sale"), QStringLiteral("Texas"), QStringLiteral("Austin"), 400'000, 600'000));
        ProspectsWindow window(nullptr, id);
        KELVORA_DO(ui::showExposed(window));
        // Changes the row behind the window's back; raising CHANGES makes the version the window
        // read out of date.
        folder.exec(QStringLiteral("UPDATE PROSPECT SET NOTE = 'Called back', CHANGES = CHANGES + 1"));
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtNote"), QStringLiteral("Wants a garden")));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdSaveProspect")));

        // The save is refused: the other desk's note stays stored, and the window reloads to show
        // it, dropping the typed note.
        QVERIFY(doubles.messages->last().text.contains(QStringLiteral("changed at another desk")));
        QCOMPARE(folder.scalar(QStringLiteral("SELECT NOTE FROM PROSPECT")).toString(), QStringLiteral("Called back"));
        QCOMPARE(ui::text(window, QStringLiteral("txtNote")), QStringLiteral("Called back"));
    }

    // Typed changes are never dropped without asking: leaving them is asked first, Cancel stays,
    // Yes saves them.
    void unsavedChangesAreAskedAbout()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 id = savedProspect(
            QStringLiteral("Ann"), QStringLiteral("Lee"),
            wishFor(QStringLiteral("For Sale"), QStringLiteral("Texas"), QStringLiteral("Austin"), 400'000, 600'000));
        ProspectsWindow window(nullptr, id);
        KELVORA_DO(ui::showExposed(window));
        // New on an untouched prospect asks nothing.
        KELVORA_DO(ui::click(window, QStringLiteral("cmdNewProspect")));
        QVERIFY(doubles.messages->isEmpty()); // nothing changed yet
        KELVORA_DO(ui::click(window, QStringLiteral("cmdDone")));
        // Done on a new prospect left empty asks nothing either.
        QVERIFY(doubles.messages->isEmpty()); // a new prospect left empty

        ProspectsWindow again(nullptr, id);
        KELVORA_DO(ui::showExposed(again));
        // A changed price makes the next New ask first.
        KELVORA_DO(ui::typeInto(again, QStringLiteral("txtPriceTo"), QStringLiteral("650,000")));
        KELVORA_DO(ui::click(again, QStringLiteral("cmdNewProspect")));
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Save the changes to this prospect?"));
        // The first name still shown proves that New did not go ahead while the question was
        // pending.
        QCOMPARE(ui::text(again, QStringLiteral("txtFirstName")), QStringLiteral("Ann")); // Cancel: stays
        // Queues Yes for the next question, so Done saves the new price and then closes the
        // window.
        doubles.messages->answers = {shell::Answer::Yes};
        KELVORA_DO(ui::click(again, QStringLiteral("cmdDone")));
        QVERIFY(!again.isVisible());
        QCOMPARE(folder.scalar(QStringLiteral("SELECT PRICE_TO FROM PROSPECT_WISH")).toLongLong(),
                 Money::fromUnits(650'000).tenThousandths());
    }

    // A wish's listings, best first with the near misses and their reasons; a double-click
    // opens the listing in its browser; the list prints, saves as PDF and exports.
    void wishMatchesOpenPrintAndExport()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // Three listings. At 636,000, the first is 36,000 above the 600,000 top, which is 6 %, so
        // it is a near miss. The second, at 450,000 for sale, fits the wish. The third is for
        // rent, the wrong type.
        folder.addEstate(estate(QStringLiteral("3 High Road"), QStringLiteral("For Sale"), 636'000));
        const qint64 best =
            folder.addEstate(estate(QStringLiteral("1 Match Road"), QStringLiteral("For Sale"), 450'000));
        folder.addEstate(estate(QStringLiteral("2 Rent Road"), QStringLiteral("For Rent"), 500'000));
        // State and city are given in upper and lower case, and the listing still matches, so
        // place matching must ignore case.
        const qint64 id = savedProspect(
            QStringLiteral("Ann"), QStringLiteral("Lee"),
            wishFor(QStringLiteral("For Sale"), QStringLiteral("TEXAS"), QStringLiteral("austin"), 400'000, 600'000));
        shell::ExportTable exported;
        // Captures a copy of the exported table instead of writing a file.
        shell::TableExport::install([&exported](QWidget *, const shell::ExportTable &table) { exported = table; });
        // Tells the printer double where Save as PDF should write. The process id keeps concurrent
        // runs apart, and the file is removed afterwards.
        doubles.printer->pdfFileAnswer =
            QDir::temp().filePath(QStringLiteral("kelvora-matches-%1.pdf").arg(QCoreApplication::applicationPid()));
        QStringList listed;
        QStringList reasons;
        std::optional<qint64> browsed;
        // Runs for the matches dialog and, nested inside it, for the listing browser that the
        // double-click opens. The browser branch only records the estate id and returns.
        ModalWindows windows([&](QDialog *dialog) {
            if (auto *browser = qobject_cast<ListingBrowser *>(dialog)) {
                browsed = browser->currentEstateId();
                return;
            }
            auto *list = dialog->findChild<QTreeView *>(QStringLiteral("lstMatches"));
            QVERIFY(list);
            // Column 2 holds the addresses and column 7 the reasons, best match first.
            listed = column(list, 2);
            reasons = column(list, 7);
            list->setCurrentIndex(list->model()->index(0, 0));
            // Emitting doubleClicked stands in for a real double-click on the first row.
            emit list->doubleClicked(list->currentIndex());
            // Prints once, then saves as PDF both from the menu and by shortcut, then exports the
            // list.
            KELVORA_DO(ui::click(*dialog, QStringLiteral("cmdPrint")));
            KELVORA_DO(ui::savePdfFromMenuAndShortcut(*dialog, QStringLiteral("cmdPrint")));
            KELVORA_DO(ui::chooseMenuItem(*dialog, QStringLiteral("mnuExportList")));
        });
        ProspectsWindow window(nullptr, id);
        KELVORA_DO(ui::showExposed(window));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdShowMatches")));
        QFile::remove(doubles.printer->pdfFileAnswer);

        // The browser opens after the matches dialog and from inside it.
        QCOMPARE(windows.opened, (QStringList{"WishMatches", "KelvoraForSale"}));
        QCOMPARE(listed, (QStringList{"1 Match Road", "3 High Road"}));
        QCOMPARE(reasons, (QStringList{"meets every condition", "price 6 % above the budget"}));
        QCOMPARE(browsed, std::optional<qint64>(best));
        // Only the Print click adds to printouts; the PDF saves land in savedPdfFiles.
        QCOMPARE(doubles.printer->printouts.size(), 1);
        QVERIFY(!doubles.printer->savedPdfFiles.isEmpty());
        QCOMPARE(exported.rows.size(), 2);
        QCOMPARE(exported.headers.value(7), QStringLiteral("Why"));
        // Amount cells carry a Money value and not only text, as column 5 shows.
        QCOMPARE(exported.rows.at(0).at(5).amount, std::optional<Money>(Money::fromUnits(450'000)));
        QCOMPARE(exported.rows.at(1).at(7).text, QStringLiteral("price 6 % above the budget"));
        registerWindows(); // the export the program installs
    }

    // After New Record saves a listing that open wishes match, the main window's status bar
    // tells how many, and Show lists them; a double-click opens the prospect.
    void newListingTellsItsProspects()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // Three open wishes. Two are for rent: one names only a city, the other only a state. The
        // third is for sale. The new listing at 900 falls in both rental ranges and never matches
        // the sale wish, so two prospects are told.
        savedProspect(QStringLiteral("Ann"), QStringLiteral("Lee"),
                      wishFor(QStringLiteral("For Rent"), QString(), QStringLiteral("Austin"), 500, 1'000));
        savedProspect(QStringLiteral("Bob"), QStringLiteral("Ray"),
                      wishFor(QStringLiteral("For Rent"), QStringLiteral("Texas"), QString(), 800, 900));
        savedProspect(QStringLiteral("Cem"), QStringLiteral("Ak"),
                      wishFor(QStringLiteral("For Sale"), QStringLiteral("Texas"), QString(), 800, 900));
        MainForm mainForm;
        // New Record opens over this main window, which receives the notice. It is reset to
        // nullptr afterwards, so no pointer to the local form outlives it.
        shell::Windows::setMainWindow(&mainForm);
        QStringList prospectsListed;
        QString prospectShown;
        ModalWindows windows([&](QDialog *dialog) {
            if (dialog->objectName() == QLatin1String("NewRecord")) {
                // Shown so its boxes can be typed into while the runner holds the dialog.
                dialog->show();
                KELVORA_DO(ui::click(*dialog, QStringLiteral("optEmlakTipi(0)")));
                for (const auto &[box, text] : {std::pair{"txtIsim", "Dan"},
                                                {"txtEmlakAdres", "12 Oak Street"},
                                                {"txtEmlakSehir", "Texas"},
                                                {"txtEmlakIlce", "Austin"},
                                                {"txtMiktar", "900"},
                                                {"txtAciklama", "Two rooms"}})
                    KELVORA_DO(ui::typeInto(*dialog, QString::fromLatin1(box), QString::fromLatin1(text)));
                // Saving the listing is what makes the notice appear on the main window.
                KELVORA_DO(ui::clickToolbar(*dialog, QStringLiteral("Save")));
            } else if (dialog->objectName() == QLatin1String("ListingProspects")) {
                auto *list = dialog->findChild<QTreeView *>(QStringLiteral("lstMatches"));
                QVERIFY(list);
                prospectsListed = column(list, 0);
                // Row 1 is the second prospect listed. Its double-click opens the prospects
                // window, which is recorded as the third modal window.
                list->setCurrentIndex(list->model()->index(1, 0));
                emit list->doubleClicked(list->currentIndex());
            } else if (dialog->objectName() == QLatin1String("Prospects")) {
                prospectShown = ui::text(*dialog, QStringLiteral("txtFirstName"));
            }
        });
        KELVORA_DO(ui::chooseMenuItem(mainForm, QStringLiteral("mnuNewRecord")));
        shell::Windows::setMainWindow(nullptr);

        KELVORA_REQUIRE_CHILD(QLabel, notice, mainForm, QStringLiteral("lblProspectNotice"));
        // The count ends in a dash, followed by the Show button.
        QCOMPARE(notice->text(), QStringLiteral("2 prospects match estate 1 \u2014"));
        KELVORA_REQUIRE_CHILD(QToolButton, show, mainForm, QStringLiteral("cmdShowProspects"));
        QCOMPARE(show->text(), QStringLiteral("Show"));
        QVERIFY(show->isVisibleTo(&mainForm));
        KELVORA_DO(ui::click(mainForm, QStringLiteral("cmdShowProspects")));
        QCOMPARE(windows.opened, (QStringList{"NewRecord", "ListingProspects", "Prospects"}));
        // The state-only wish is listed before the city-only one.
        QCOMPARE(prospectsListed, (QStringList{"Bob", "Ann"}));
        QCOMPARE(prospectShown, QStringLiteral("Ann"));
    }

    // Edit Record tells the prospects when a price changes, not when the details do.
    void editedPriceTellsItsProspects()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // At 1,500 the listing is above the wish's 900–1,000, so nothing matches until the price
        // drops.
        folder.addListing(estate(QStringLiteral("12 Oak Street"), QStringLiteral("For Rent"), 1'500));
        savedProspect(
            QStringLiteral("Ann"), QStringLiteral("Lee"),
            wishFor(QStringLiteral("For Rent"), QStringLiteral("Texas"), QStringLiteral("Austin"), 900, 1'000));
        MainForm mainForm;
        KELVORA_REQUIRE_CHILD(QLabel, notice, mainForm, QStringLiteral("lblProspectNotice"));
        EditRecord window;
        KELVORA_DO(ui::showActive(window));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdEditConditions")));
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtConditionsInfo"), QStringLiteral("Two rooms")));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdConditionsUpdate")));
        // A details-only edit leaves the notice empty.
        QVERIFY(notice->text().isEmpty());

        KELVORA_DO(ui::click(window, QStringLiteral("cmdEditConditions")));
        // 950 lies within 900–1,000, so one prospect matches and the notice uses the singular.
        KELVORA_DO(ui::typeInto(window, QStringLiteral("txtConditionsPrice"), QStringLiteral("950")));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdConditionsUpdate")));
        QCOMPARE(notice->text(), QStringLiteral("1 prospect matches estate 1 \u2014"));
        // No message box appears; the notice is the only place the match is reported.
        QVERIFY(doubles.messages->isEmpty());
    }
};

KELVORA_TEST(ProspectsWindowTest)
KELVORA_TEST_ON_SERVER(ProspectsWindowTest)

#include "tst_Prospects.moc"
