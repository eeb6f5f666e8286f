/*
 * Checks the two estate browsers that ListingBrowser::forRent and forSale build, mostly through
 * data slots that run a check once per Kind. Each slot fills its own ProgramFolder with rows made
 * by estate() and customer(), opens a window with open(), and moves with the record bar's buttons
 * while reading the labels back. Rows are changed after the window opens, to check that moves,
 * activation and Customer Info read the current rows, not what was there at opening. Slots replace
 * shell::Windows' modal runner and window list so customer cards and picture viewers can be
 * inspected without running them, and cleanup() resets both after every slot. ServiceDoubles
 * records messages and printing, so a slot can check that nothing unexpected was said.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "ScatteredKeys.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "app/WindowList.h"
#include "browse/CustomerInformations.h"
#include "browse/ListingBrowser.h"
#include "shell/Windows.h"
#include "shell/ElidedLabel.h"
#include "shell/RecordBar.h"
#include "store/Money.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace testsupport;
namespace ui = testsupport::ui;
using Kind = ListingBrowser::Kind;

// Lets Kind travel through QTest data columns and QFETCH, which need it registered as a meta type.
Q_DECLARE_METATYPE(ListingBrowser::Kind)

namespace {

const QString ForRent = QStringLiteral("For Rent");
const QString ForSale = QStringLiteral("For Sale");

// The type text for a kind. listsOnlyItsOwnType expects each browser to list only estates built
// with its own kind's text.
QString typeOf(Kind kind)
{
    return kind == Kind::ForRent ? ForRent : ForSale;
}

// Builds an estate row whose other fields follow from its address, so a label can be traced back
// to it. For "1 First Road", state and city take the first three characters, giving "1 F State"
// and "1 F City".
EstateRow estate(Kind kind, const QString &address, qint64 priceInCents)
{
    EstateRow row;
    row.type = typeOf(kind);
    row.address = address;
    row.state = address.left(3) + QStringLiteral(" State");
    row.city = address.left(3) + QStringLiteral(" City");
    row.details = QStringLiteral("Details of ") + address;
    // The price is given in cents and stored as ten-thousandths. 150000 cents becomes 15000000
    // ten-thousandths, shown as $1,500.00, and 275050 becomes $2,750.50.
    row.price = store::Money::fromTenThousandths(priceInCents * 100).toColumn();
    return row;
}

// Builds a customer whose fields come from the first name: "Bob" gives "Bobson", "Bob Street 1"
// and "Bob Town". Both phones are the same for every customer.
CustomerRow customer(const QString &firstName)
{
    CustomerRow row;
    row.firstName = firstName;
    row.lastName = firstName + QStringLiteral("son");
    row.address = firstName + QStringLiteral(" Street 1");
    row.address2 = firstName + QStringLiteral(" Town");
    row.phone1 = QStringLiteral("555-1000");
    row.phone2 = QStringLiteral("555-2000");
    return row;
}

} // namespace

class ListingBrowserTest : public QObject {
    Q_OBJECT

    // Two estates of the browser's type behind one of the other type, so that the first
    // estate of the list is not the first of the table.
    struct Listings {
        // Keys returned by addListing for the two estates of the browser's own kind, in the order
        // they were added.
        qint64 first = 0;
        qint64 second = 0;
    };

    Listings addTwoListings(ProgramFolder &folder, Kind kind)
    {
        const Kind other = kind == Kind::ForRent ? Kind::ForSale : Kind::ForRent;
        // Added first, of the other kind, at $999.00, a price neither own estate has, so it would
        // show if the browser ignored the kind.
        folder.addListing(estate(other, QStringLiteral("9 Other Way"), 99900), customer(QStringLiteral("Otto")));
        Listings listings;
        listings.first =
            folder.addListing(estate(kind, QStringLiteral("1 First Road"), 150000), customer(QStringLiteral("Ann")));
        listings.second =
            folder.addListing(estate(kind, QStringLiteral("2 Second Road"), 275050), customer(QStringLiteral("Bob")));
        return listings;
    }

    // Builds the browser for the kind through its factory, with m_owner as owner, and shows it.
    // The unique_ptr deletes the window when the slot ends.
    std::unique_ptr<ListingBrowser> open(Kind kind)
    {
        std::unique_ptr<ListingBrowser> window(kind == Kind::ForRent ? ListingBrowser::forRent(&m_owner)
                                                                     : ListingBrowser::forSale(&m_owner));
        window->show();
        return window;
    }

    // Shared data for the slots that run once per kind.
    static void addKinds()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("for rent") << Kind::ForRent;
        QTest::newRow("for sale") << Kind::ForSale;
    }

    QWidget m_owner; // stands in for the main window
    const PinnedRegional m_regional;

private slots:
    // Runs after every slot. It sets the modal runner back to empty and clears the window list, so
    // a runner or a KelvoraPictures window added by one slot never reaches the next.
    void cleanup()
    {
        shell::Windows::setModalRunner({});
        shell::Windows::clear();
    }

    void eachConfigurationHasItsOwnNames_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("estateFrame");
        QTest::addColumn<QString>("conditionsFrame");
        QTest::newRow("for rent") << Kind::ForRent << "KelvoraForRent" << "Real Estate For Rent" << "Kiralik_Emlaklar"
                                  << "KIRALIK EMLAK QUERY" << "FrameEmlakBilgileri" << "FrameEmlakSartlari";
        // The two configurations differ in every name. The sale browser's frames are Frame4 and
        // Frame3, where the rent browser has named frames.
        QTest::newRow("for sale") << Kind::ForSale << "KelvoraForSale" << "Real Estate For Sale" << "Satilik_Emlaklar"
                                  << "SATILIK EMLAK QUERY" << "Frame4" << "Frame3";
    }

    void eachConfigurationHasItsOwnNames()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, browser);
        QFETCH(QString, source);
        QFETCH(QString, estateFrame);
        QFETCH(QString, conditionsFrame);
        ProgramFolder folder;
        auto shown = open(kind);
        QCOMPARE(shown->objectName(), window);
        QCOMPARE(shown->windowTitle(), caption);
        // The browser's parent is the owner passed to the factory.
        QCOMPARE(shown->parentWidget(), &m_owner);
        // The record bar is found by the browser name, and its source and caption must be the
        // configuration's own.
        auto *bar = shown->findChild<shell::RecordBar *>(browser);
        QVERIFY(bar);
        QCOMPARE(bar->recordSource(), source);
        QCOMPARE(bar->caption(), caption);
        QVERIFY(shown->findChild<QGroupBox *>(estateFrame));
        QCOMPARE(shown->findChild<QGroupBox *>(estateFrame)->title(), QStringLiteral("Real Estate Information"));
        QVERIFY(shown->findChild<QGroupBox *>(conditionsFrame));
        QCOMPARE(shown->findChild<QGroupBox *>(conditionsFrame)->title(), QStringLiteral("Conditions"));
        // Button texts keep the & of their mnemonics.
        QCOMPARE(ui::text(*shown, "cmdResim"), QStringLiteral("Show P&icture"));
        QCOMPARE(ui::text(*shown, "cmdMusteriBilgileri"), QStringLiteral("&Customer Info"));
        QCOMPARE(ui::text(*shown, "cmdPrint"), QStringLiteral("&Print"));
    }

    void opensOnFirstEstateAndFollowsTheBar_data() { addKinds(); }

    void opensOnFirstEstateAndFollowsTheBar()
    {
        QFETCH(Kind, kind);
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, kind);
        auto window = open(kind);

        // The browser opens on the first estate of its kind, not on Otto's, which is first in the
        // table.
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(listings.first));
        QCOMPARE(ui::text(*window, "Label2"), QStringLiteral("1 First Road"));
        QCOMPARE(ui::text(*window, "Label4"), QStringLiteral("1 F State"));
        QCOMPARE(ui::text(*window, "Label6"), QStringLiteral("1 F City"));
        QCOMPARE(ui::text(*window, "Label10"), QStringLiteral("Details of 1 First Road"));
        // 150000 cents, traced through estate(), gives $1,500.00.
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$1,500.00"));

        // Next moves to the second estate, and every label follows it, the price included.
        KELVORA_DO(ui::click(*window, "btnNext"));
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(listings.second));
        QCOMPARE(ui::text(*window, "Label2"), QStringLiteral("2 Second Road"));
        QCOMPARE(ui::text(*window, "Label4"), QStringLiteral("2 S State"));
        QCOMPARE(ui::text(*window, "Label6"), QStringLiteral("2 S City"));
        QCOMPARE(ui::text(*window, "Label10"), QStringLiteral("Details of 2 Second Road"));
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$2,750.50"));

        // First goes back, and the price returns to the first estate's as well.
        KELVORA_DO(ui::click(*window, "btnFirst"));
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(listings.first));
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$1,500.00"));
    }

    // The price is read anew at every move, so a change made after the window opened shows.
    void priceIsReadWhenTheBarMoves()
    {
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, Kind::ForSale);
        auto window = open(Kind::ForSale);
        // Money::fromUnits(1234567) is in whole dollars, shown as $1,234,567.00. The update
        // reaches the second estate after the window opened on the first.
        folder.exec(QStringLiteral("UPDATE EMLAK SET FIYATI = ? WHERE EMLAK_ID = ?"),
                    {store::Money::fromUnits(1234567).toColumn(), listings.second});
        // Last lands on the second estate, the last one of the sale list.
        KELVORA_DO(ui::click(*window, "btnLast"));
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$1,234,567.00"));
    }

    // Never the price of the estate shown before.
    void failedPriceLookupShowsNoPrice_data()
    {
        QTest::addColumn<QString>("change");
        // The one change sets the second estate's price to NULL; the slot binds its key at the ?.
        QTest::newRow("no price stored") << "UPDATE EMLAK SET FIYATI = NULL WHERE EMLAK_ID = ?";
    }

    void failedPriceLookupShowsNoPrice()
    {
        QFETCH(QString, change);
        ServiceDoubles doubles;
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, Kind::ForRent);
        auto window = open(Kind::ForRent);
        // Runs after opening, while the first estate's $1,500.00 is on screen. An empty price
        // after Next therefore shows that the label was cleared, not left as it was.
        folder.exec(change, {listings.second});

        KELVORA_DO(ui::click(*window, "btnNext"));
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(listings.second));
        QCOMPARE(ui::text(*window, "Label2"), QStringLiteral("2 Second Road"));
        QCOMPARE(ui::text(*window, "Label8"), QString());
        QVERIFY(doubles.messages->isEmpty());
    }

    // Another window closes estates while this one is open: the bar never shows one that is gone.
    void closedEstatesAreNeverShown()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, Kind::ForRent);
        // A third rental at 100000 cents, or $1,000.00, the last of the list.
        const qint64 third = folder.addListing(estate(Kind::ForRent, QStringLiteral("3 Third Road"), 100000),
                                               customer(QStringLiteral("Cy")));
        auto window = open(Kind::ForRent);
        const QString closeEstate = QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID = ?");

        // The second estate closes after the window opened, while the first is shown.
        folder.exec(closeEstate, {listings.second});
        KELVORA_DO(ui::click(*window, "btnNext")); // steps over the closed estate
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(third));
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$1,000.00"));
        KELVORA_REQUIRE_CHILD(QToolButton, next, *window, "btnNext");
        KELVORA_REQUIRE_CHILD(QToolButton, previous, *window, "btnPrevious");
        // Next is disabled on the last estate of the list.
        QVERIFY(!next->isEnabled());

        // The shown estate is closed while the window is behind another; brought to the front,
        // it shows the estate beside it (here the one before: it was the last).
        folder.exec(closeEstate, {third});
        // Sent straight to the window as the event it gets when brought to the front, so no real
        // focus change is needed.
        QEvent activated(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activated);
        // Only the first estate is left, so the browser falls back to it and both Next and
        // Previous turn off.
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(listings.first));
        QCOMPARE(ui::text(*window, "Label2"), QStringLiteral("1 First Road"));
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$1,500.00"));
        QVERIFY(!next->isEnabled());
        QVERIFY(!previous->isEnabled());
        QVERIFY(doubles.messages->isEmpty());
    }

    // A 35-letter address, a 15-letter state and city: each label shows what fits with "…" and
    // the whole value as its tooltip; a line break of old data shows as a space.
    void longValuesAreElidedWithTheWholeValueAsTooltip()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        // estate() derives state and city from the 35-letter address; both are replaced below with
        // their own wide values.
        EstateRow wide = estate(Kind::ForSale, QString(35, u'W'), 150000);
        wide.state = QString(15, u'W');
        wide.city = QString(15, u'M');
        // The details hold a line break and are short enough never to be elided.
        wide.details = QStringLiteral("Two\nlines");
        folder.addListing(wide);
        auto window = open(Kind::ForSale);
        const struct {
            const char *label;
            QString value;
            bool elided;
        } rows[] = {{"Label2", wide.address, true},
                    {"Label4", wide.state, true},
                    {"Label6", wide.city, true},
                    {"Label10", wide.details, false}};
        for (const auto &row : rows) {
            KELVORA_REQUIRE_CHILD(shell::ElidedLabel, label, *window, QLatin1String(row.label));
            QCOMPARE(label->text(), row.value);
            QCOMPARE(label->isElided(), row.elided);
            label->grab(); // painted, as the user sees it
            QCOMPARE(label->toolTip(), row.elided ? row.value : QString());
        }
        KELVORA_REQUIRE_CHILD(shell::ElidedLabel, details, *window, "Label10");
        KELVORA_REQUIRE_CHILD(shell::ElidedLabel, address, *window, "Label2");
        // Given a width of 1000, the details show whole, with the line break turned into a space.
        QCOMPARE(details->shownText(1000), QStringLiteral("Two lines"));
        // Same height as the address label, so the break adds no second line.
        QCOMPARE(details->height(), address->height()); // one line high
    }

    void estateWithoutPriceOpensWithEmptyPrice()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        EstateRow noPrice = estate(Kind::ForSale, QStringLiteral("1 First Road"), 0);
        // A null QVariant stores NULL in the price column rather than zero.
        noPrice.price = QVariant();
        folder.addListing(noPrice);
        // 9900 cents gives $99.00 after Next.
        folder.addListing(estate(Kind::ForSale, QStringLiteral("2 Second Road"), 9900));
        auto window = open(Kind::ForSale);
        QCOMPARE(ui::text(*window, "Label2"), QStringLiteral("1 First Road"));
        QCOMPARE(ui::text(*window, "Label8"), QString());

        KELVORA_DO(ui::click(*window, "btnNext"));
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$99.00"));
        QVERIFY(doubles.messages->isEmpty());
    }

    void emptyListOpensWithEmptyLabels()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        // Only a rental exists, so the sale browser opens on an empty list.
        folder.addListing(estate(Kind::ForRent, QStringLiteral("1 First Road"), 150000));
        bool cardOpened = false;
        // Records whether any dialog would run modally. With no estate shown, Customer Info must
        // open none and say nothing.
        shell::Windows::setModalRunner([&](QDialog *) { cardOpened = true; });
        auto window = open(Kind::ForSale);
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString());
        QCOMPARE(ui::text(*window, "Label8"), QString());
        KELVORA_DO(ui::click(*window, "cmdMusteriBilgileri"));
        QVERIFY(!cardOpened);
        QVERIFY(doubles.messages->isEmpty());
    }

    void listsOnlyItsOwnType_data() { addKinds(); }

    void listsOnlyItsOwnType()
    {
        QFETCH(Kind, kind);
        ProgramFolder folder;
        QStringList expected;
        for (int i = 0; i < 6; ++i) {
            // Kinds alternate: even i is for rent and odd i for sale, so each browser gets three
            // estates, those at i 0, 2, 4 or at 1, 3, 5.
            const Kind type = i % 2 == 0 ? Kind::ForRent : Kind::ForSale;
            // Prices differ by i cents, from 100000 to 100005, so no two estates share one.
            const qint64 key = folder.addListing(estate(type, QStringLiteral("%1 Mixed Road").arg(i), 100000 + i));
            if (type == kind)
                expected.append(QString::number(key));
        }
        // Added last with addEstate. No expected list holds its key, so both browsers must skip
        // it.
        folder.addEstate(EstateRow{QStringLiteral("Other"), QStringLiteral("7 Odd Road")});

        auto window = open(kind);
        QStringList shown{ui::text(*window, "lblEmlakNo")};
        KELVORA_REQUIRE_CHILD(QToolButton, next, *window, "btnNext");
        // Walks with Next until it is disabled, collecting each key. The list thus holds keys in
        // the order shown and stops at the list's end.
        while (next->isEnabled()) {
            KELVORA_DO(ui::click(*window, "btnNext"));
            shown.append(ui::text(*window, "lblEmlakNo"));
        }
        QCOMPARE(shown, expected);
    }

    void customerCardShowsTheShownEstatesCustomer_data() { addKinds(); }

    void customerCardShowsTheShownEstatesCustomer()
    {
        QFETCH(Kind, kind);
        ServiceDoubles doubles;
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, kind);
        auto window = open(kind);
        // Moves to the second estate, so a card that took the first estate's customer would fail.
        KELVORA_DO(ui::click(*window, "btnNext"));

        QStringList card;
        QWidget *cardOwner = nullptr;
        // Replaces running the dialog. It checks that the dialog is the customer card, records the
        // card's owner and reads its six labels while the card exists.
        shell::Windows::setModalRunner([&](QDialog *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("CustomerInformations"));
            cardOwner = dialog->parentWidget();
            for (const char *name : {"lblIsim", "lblSoyad", "lblAdres", "lblAdres2", "lblTelefon1", "lblTelefon2"})
                card.append(ui::text(*dialog, name));
        });
        KELVORA_DO(ui::click(*window, "cmdMusteriBilgileri"));

        // Bob's values as customer() built them: the customer of the second estate.
        QCOMPARE(card, (QStringList{"Bob", "Bobson", "Bob Street 1", "Bob Town", "555-1000", "555-2000"}));
        // The card's owner is m_owner, the browser's owner, not the browser itself.
        QCOMPARE(cardOwner, &m_owner);
        QVERIFY(doubles.messages->isEmpty());
        // The browser stays on the second estate after the card.
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(listings.second));
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$2,750.50"));
    }

    // Customer Info on an estate without a customer, or closed at another desk meanwhile, says
    // so and opens no empty card; after a closed one the browser shows the estate beside it.
    void noCardOpensWithoutACustomer_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shownAfter"); // the first estate shown after the message
        QTest::newRow("no link row") << "DELETE FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?"
                                     << "No customer is linked to this estate." << false;
        QTest::newRow("closed meanwhile") << "DELETE FROM EMLAK WHERE EMLAK_ID = ?"
                                          << "This listing no longer exists: it was closed at another desk." << true;
    }

    void noCardOpensWithoutACustomer()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(bool, shownAfter);
        ServiceDoubles doubles;
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, Kind::ForRent);
        auto window = open(Kind::ForRent);
        KELVORA_DO(ui::click(*window, "btnNext"));
        // The change runs after Next, while the second estate is shown with its price.
        folder.exec(change, {listings.second});
        bool opened = false;
        shell::Windows::setModalRunner([&](QDialog *) { opened = true; });
        KELVORA_DO(ui::click(*window, "cmdMusteriBilgileri"));
        QVERIFY(!opened);
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, message);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Information"));
        // After a closed estate the browser moves to the first, beside the second, which was last.
        // After a lost link it stays where it was.
        const qint64 shown = shownAfter ? listings.first : listings.second;
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(shown));
        QCOMPARE(ui::text(*window, "Label8"), shownAfter ? QStringLiteral("$1,500.00") : QStringLiteral("$2,750.50"));
    }

    // Every estate of the window's type closed at another desk: brought to the front, the
    // window empties every label, the price with them, and Previous leaves them empty.
    void everyEstateClosedElsewhereEmptiesThePriceToo()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, Kind::ForSale);
        auto window = open(Kind::ForSale);
        KELVORA_DO(ui::click(*window, "btnNext"));
        QCOMPARE(ui::text(*window, "Label8"), QStringLiteral("$2,750.50"));
        // Both sale estates go. Otto's rental stays but belongs to the other kind.
        folder.exec(QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID IN (?, ?)"), {listings.first, listings.second});
        QEvent activated(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activated);
        (void)ui::click(*window, "btnPrevious"); // disabled with nothing before
        for (const char *name : {"lblEmlakNo", "Label2", "Label4", "Label6", "Label8", "Label10"})
            QVERIFY2(ui::text(*window, QLatin1String(name)).isEmpty(), name);
        QVERIFY(doubles.messages->isEmpty());
    }

    void showPictureOpensTheViewerOfTheShownEstate_data() { addKinds(); }

    void showPictureOpensTheViewerOfTheShownEstate()
    {
        QFETCH(Kind, kind);
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, kind);
        qint64 viewerEstate = 0;
        QWidget *viewerOwner = nullptr;
        bool shownModal = false;
        // Registers a viewer under KelvoraPictures that records the estate key and owner it is
        // given and returns a plain dialog.
        shell::Windows::add(QStringLiteral("KelvoraPictures"), [&](QWidget *owner, const shell::WindowArgs &args) {
            viewerEstate = args.estateId;
            viewerOwner = owner;
            return new QDialog(owner);
        });
        shell::Windows::setModalRunner([&](QDialog *) { shownModal = true; });
        auto window = open(kind);
        KELVORA_DO(ui::click(*window, "btnNext"));
        KELVORA_DO(ui::click(*window, "cmdResim"));

        QCOMPARE(viewerEstate, listings.second);
        QCOMPARE(viewerOwner, &m_owner);
        // The viewer was run through the modal runner.
        QVERIFY(shownModal);
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(listings.second));
    }

    void showPictureWithoutViewerDoesNothing()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        // Nothing is registered as KelvoraPictures here, because cleanup() cleared the list, so
        // Show Picture finds no viewer.
        addTwoListings(folder, Kind::ForSale);
        bool shownModal = false;
        shell::Windows::setModalRunner([&](QDialog *) { shownModal = true; });
        auto window = open(Kind::ForSale);
        KELVORA_DO(ui::click(*window, "cmdResim"));
        QVERIFY(!shownModal);
        QVERIFY(doubles.messages->isEmpty());
        QVERIFY(window->isVisible());
    }

    void printPrintsTheWindow_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("printerFails");
        QTest::newRow("for rent, printed") << Kind::ForRent << false;
        QTest::newRow("for rent, printer fails") << Kind::ForRent << true;
        QTest::newRow("for sale, printed") << Kind::ForSale << false;
        QTest::newRow("for sale, printer fails") << Kind::ForSale << true;
    }

    void printPrintsTheWindow()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, printerFails);
        ServiceDoubles doubles;
        // Makes the printer double fail for the rows that ask for it.
        doubles.printer->fail = printerFails;
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, kind);
        auto window = open(kind);
        KELVORA_DO(ui::click(*window, "btnNext"));
        KELVORA_DO(ui::click(*window, "cmdPrint"));

        if (printerFails) {
            QCOMPARE(doubles.messages->shown.size(), 1);
            QCOMPARE(doubles.messages->last().text, QStringLiteral("There is an error occured when printing!"));
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Print Error Occured"));
            QCOMPARE(doubles.messages->last().buttons, shell::Buttons::Ok);
        } else {
            QCOMPARE(doubles.printer->printed.size(), 1);
            // The printed image has the size of a grab of the window, so the window as shown is
            // what was printed.
            QCOMPARE(doubles.printer->printed.first().size(), window->grab().toImage().size());
            // The job name is "Kelvora – ", then the window title, "No." and the shown key, then
            // the address label's text.
            QCOMPARE(doubles.printer->printouts.first().jobName,
                     QStringLiteral("Kelvora – %1 No. %2, ").arg(window->windowTitle()).arg(listings.second)
                         + ui::text(*window, "Label2"));
            QVERIFY(doubles.messages->isEmpty());
        }
        QVERIFY(window->isVisible());
        QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(listings.second));
    }

    void savesTheShownListingAsPdf()
    {
        ServiceDoubles doubles;
        // The answer has no ".pdf", yet the saved names below end in it.
        doubles.printer->pdfFileAnswer = QStringLiteral("/tmp/listing");
        ProgramFolder folder;
        const Listings listings = addTwoListings(folder, Kind::ForSale);
        auto window = open(Kind::ForSale);

        // Saved once from the menu and once by shortcut, giving two saved files.
        KELVORA_DO(ui::savePdfFromMenuAndShortcut(*window, QStringLiteral("cmdPrint")));

        QCOMPARE(doubles.printer->savedPdfFiles, QStringList(2, QStringLiteral("/tmp/listing.pdf")));
        QCOMPARE(doubles.printer->savedPdfs.first().source.data(), window.get());
        QVERIFY(doubles.printer->savedPdfs.first().jobName.startsWith(
            QStringLiteral("Kelvora – Real Estate For Sale No. %1, ").arg(listings.first)));
        QVERIFY(doubles.printer->printed.isEmpty());
    }

    void registeredUnderTheirWindowNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstAddress");
        QTest::newRow("for rent") << "KelvoraForRent" << "1 Rent Road";
        QTest::newRow("for sale") << "KelvoraForSale" << "1 Sale Road";
    }

    void registeredUnderTheirWindowNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, firstAddress);
        ProgramFolder folder;
        folder.addListing(estate(Kind::ForRent, QStringLiteral("1 Rent Road"), 100));
        folder.addListing(estate(Kind::ForSale, QStringLiteral("1 Sale Road"), 100));
        // Fills the window list with the program's windows, so the browsers open by name through
        // shell::Windows::open.
        registerWindows();
        QString opened;
        QString address;
        // Each browser opens modally through the runner, which records its object name and the
        // address on its first estate.
        shell::Windows::setModalRunner([&](QDialog *dialog) {
            opened = dialog->objectName();
            address = ui::text(*dialog, "Label2");
        });
        QVERIFY(shell::Windows::open(name, &m_owner));
        QCOMPARE(opened, name);
        QCOMPARE(address, firstAddress);
    }

    // Keys that do not line up: at every estate the bar shows, the labels, the price, the
    // customer card and the picture viewer belong to that estate's key, not to its place.
    void everyShownEstateIsReadByItsKey_data() { addKinds(); }

    void everyShownEstateIsReadByItsKey()
    {
        QFETCH(Kind, kind);
        ServiceDoubles doubles;
        ProgramFolder folder;
        const ScatteredKeys keys(folder);
        // Expected prices by estate key. QMap::value gives an empty string for a key missing here,
        // so such an estate must show no price.
        const QMap<qint64, QString> prices{
            {2, "$1,500.05"}, {5, "$900.00"}, {6, "$250,000.00"}, {7, "$1,234.57"}, {9, "$75,000.50"}};
        QStringList card;
        qint64 viewerEstate = 0;
        shell::Windows::add(QStringLiteral("KelvoraPictures"), [&](QWidget *owner, const shell::WindowArgs &args) {
            viewerEstate = args.estateId;
            return new QDialog(owner);
        });
        shell::Windows::setModalRunner([&](QDialog *dialog) {
            // Only the customer card is read; the picture viewer opened by cmdResim is ignored.
            if (dialog->objectName() != QStringLiteral("CustomerInformations"))
                return;
            for (const char *name : {"lblIsim", "lblSoyad", "lblAdres", "lblAdres2", "lblTelefon1", "lblTelefon2"})
                card.append(ui::text(*dialog, name));
        });
        auto window = open(kind);

        // The estates of this kind, in the order the browser is expected to walk them.
        const QList<ScatteredListing> listed = keys.ofType(typeOf(kind));
        for (int i = 0; i < listed.size(); ++i) {
            const ScatteredListing &shown = listed.at(i);
            // Next between estates, none before the first.
            if (i > 0)
                KELVORA_DO(ui::click(*window, "btnNext"));
            QCOMPARE(ui::text(*window, "lblEmlakNo"), QString::number(shown.estate));
            QCOMPARE(ui::text(*window, "Label2"), shown.estateRow.address);
            QCOMPARE(ui::text(*window, "Label6"), shown.estateRow.city);
            QCOMPARE(ui::text(*window, "Label8"), prices.value(shown.estate));
            // Cleared before each click, so values from an earlier card cannot pass.
            card.clear();
            KELVORA_DO(ui::click(*window, "cmdMusteriBilgileri"));
            const CustomerRow &c = shown.customerRow;
            QCOMPARE(card, (QStringList{c.firstName, c.lastName, c.address, c.address2, c.phone1, c.phone2}));
            // Reset, so a viewer call left from the earlier estate cannot satisfy the check.
            viewerEstate = 0;
            KELVORA_DO(ui::click(*window, "cmdResim"));
            QCOMPARE(viewerEstate, shown.estate);
        }
        KELVORA_REQUIRE_CHILD(QToolButton, next, *window, "btnNext");
        // After the last listed estate Next is off, so the browser lists no estate beyond those
        // ScatteredKeys gives for the kind.
        QVERIFY(!next->isEnabled());
        QVERIFY(doubles.messages->isEmpty());
    }
};

// Both registration macros take the class, so every slot above is meant to pass under each.
KELVORA_TEST(ListingBrowserTest)
KELVORA_TEST_ON_SERVER(ListingBrowserTest)
#include "tst_ListingBrowser.moc"
