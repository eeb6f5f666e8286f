/*
 * Tests matching between wishes and estate listings, and how prospects are stored. Fourteen
 * estates, named E1 to E14 by their address, are written first. Wishes are then matched against
 * them, both directly and after being saved, and in the other direction a listing is matched
 * against the open wishes of several saved prospects. The expected lists show the order: full
 * matches by rising price, then unpriced ones, then near misses with their reason. The file ends
 * with saving, searching and closing prospects, refusing a lost update, and table rules that
 * reject bad rows.
 */
#include "ProgramFolder.h"
#include "TestEngine.h"

#include "store/ProspectMatching.h"
#include "store/Prospects.h"
#include "store/StoreError.h"

#include <QTest>

using store::Money;
using store::ProspectMatching;
using store::Prospects;
using store::Wish;
using testsupport::EstateRow;
using testsupport::ProgramFolder;

namespace {

// The estates every match case reads; each is named by its address.
void addMatchEstates(ProgramFolder &folder)
{
    // Details default to "Two bedrooms", so only E1, E10 and E11 carry other words.
    const auto add = [&folder](const char *address, const char *type, const char *state, const char *city,
                               QVariant price, const char *details = "Two bedrooms") {
        folder.addEstate({.type = QString::fromUtf8(type),
                          .address = QString::fromUtf8(address),
                          .state = QString::fromUtf8(state),
                          .city = QString::fromUtf8(city),
                          .price = price,
                          .details = QString::fromUtf8(details)});
    };
    const auto units = [](qint64 value) { return Money::fromUnits(value).toColumn(); };
    // Prices sit around a 400,000 to 600,000 budget: E4 at 660,000 is exactly 10 % over and E5 one
    // ten-thousandth beyond it, E6 at 360,000 is exactly 10 % under and E7 one unit less; with
    // both bounds set the cases list E4 and E6 as near misses and never E5 or E7.
    add("E1", "For Sale", "Texas", "Austin", units(500'000), "Three bedrooms, garden");
    add("E2", "For Sale", "Texas", "Austin", units(400'000));
    add("E3", "For Sale", "Texas", "Austin", units(600'000));
    add("E4", "For Sale", "Texas", "Austin", units(660'000));
    add("E5", "For Sale", "Texas", "Austin",
        Money::fromTenThousandths(Money::fromUnits(660'000).tenThousandths() + 1).toColumn());
    add("E6", "For Sale", "Texas", "Austin", units(360'000));
    add("E7", "For Sale", "Texas", "Austin", units(359'999));
    // E8 and E12 share the city Austin but lie in Georgia, E13 shares Texas but is in Dallas, E9
    // is for rent and E10 has no price.
    add("E8", "For Sale", "Georgia", "Austin", units(500'000));
    add("E9", "For Rent", "Texas", "Austin", units(500'000));
    add("E10", "For Sale", "Texas", "Austin", QVariant(), "Garden flat");
    add("E11", "For Sale", "İstanbul", "Kadıköy", units(450'000), "Deniz manzaralı");
    add("E12", "For Sale", "Georgia", "Austin", units(700'000));
    add("E13", "For Sale", "Texas", "Dallas", units(500'000));
    add("E14", "For Sale", "Texas", "Austin", units(636'000));
}

// A negative value means no bound; the data rows write it as -1.
std::optional<Money> units(int value)
{
    return value < 0 ? std::nullopt : std::optional<Money>(Money::fromUnits(value));
}

// "E1", or "E4: price 10 % above the budget" for a near miss, in the order listed.
QStringList shown(const store::EstateMatches &matches)
{
    QStringList lines;
    for (const store::EstateMatch &match : matches.rows)
        lines.append(match.reason.isNearMiss() ? match.address + QStringLiteral(": ") + match.reason.text()
                                               : match.address);
    return lines;
}

qint64 addProspect(const QString &firstName, const Wish &wish)
{
    store::Prospect prospect;
    prospect.firstName = firstName;
    prospect.lastName = QStringLiteral("Doe");
    // The phone is "555-01" followed by the first name's length, so Ann gives 555-013.
    prospect.phone1 = QStringLiteral("555-01") + QString::number(firstName.size());
    prospect.wishes = {wish};
    return Prospects::save(prospect);
}

} // namespace

// Listings for a wish and wishes for a listing, on both engines.
class ProspectMatchingTest : public QObject {
    Q_OBJECT

private slots:
    void wishFindsItsListingsBestFirst_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("city");
        QTest::addColumn<int>("from"); // -1: none
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("expected");

        const QString sale = QStringLiteral("For Sale");
        const QString texas = QStringLiteral("Texas");
        const QString austin = QStringLiteral("Austin");
        // E2, E1 and E3 are in range and come by rising price, and E8 differs only in state. E14
        // and E4 exceed 600,000 by 6 % and 10 %, and E6 lies 10 % under 400,000. E5 and E7 fall
        // past those margins, E10 has no price, E12 at 700,000 is too far over, E13 is Dallas and
        // E9 is for rent.
        QTest::newRow("city of a state, both bounds")
            << sale << texas << austin << 400'000 << 600'000 << QString() << true
            << QStringList{"E2",
                           "E1",
                           "E3",
                           "E8: the city, but in Georgia, another state",
                           "E14: price 6 % above the budget",
                           "E4: price 10 % above the budget",
                           "E6: price 10 % below the lowest price asked"};
        // With no state, E8 becomes a full match placed by its 500,000 price between E1 and E3;
        // the dotted capital İ must fold to match Austin.
        QTest::newRow("city alone, folded")
            << sale << QString() << QStringLiteral("AUSTİN") << 400'000 << 600'000 << QString() << true
            << QStringList{"E2",
                           "E1",
                           "E8",
                           "E3",
                           "E14: price 6 % above the budget",
                           "E4: price 10 % above the budget",
                           "E6: price 10 % below the lowest price asked"};
        // Over all of Texas with 450,000 to 550,000, E1 and E13 match at 500,000. E3 at 600,000 is
        // about 9.1 % over and is expected as 10 %, while E2 at 400,000 and E14 at 636,000 are
        // left out.
        QTest::newRow("state alone") << sale << QStringLiteral("texas") << QString() << 450'000 << 550'000 << QString()
                                     << true << QStringList{"E1", "E13", "E3: price 10 % above the budget"};
        QTest::newRow("accents and Turkish letters") << sale << QStringLiteral("ISTANBUL") << QStringLiteral("kadikoy")
                                                     << -1 << -1 << QString() << true << QStringList{"E11"};
        // With no bounds, every Texas Austin sale is listed by rising price with E5 right after
        // E4, then the unpriced E10, then both Georgia rows as near misses.
        QTest::newRow("no bounds: no price too, last") << sale << texas << austin << -1 << -1 << QString() << true
                                                       << QStringList{"E7",
                                                                      "E6",
                                                                      "E2",
                                                                      "E1",
                                                                      "E3",
                                                                      "E14",
                                                                      "E4",
                                                                      "E5",
                                                                      "E10",
                                                                      "E8: the city, but in Georgia, another state",
                                                                      "E12: the city, but in Georgia, another state"};
        // Any bound drops the unpriced E10, and no row lies within 10 % above 400,000, so no near
        // miss appears.
        QTest::newRow("upper bound alone")
            << sale << texas << austin << -1 << 400'000 << QString() << true << QStringList{"E7", "E6", "E2"};
        // GARDEN matches E1's "garden" and E10's "Garden flat", with the priced row first.
        QTest::newRow("words, folded") << sale << texas << austin << -1 << -1 << QStringLiteral("GARDEN") << true
                                       << QStringList{"E1", "E10"};
        QTest::newRow("words and bounds") << sale << texas << austin << 400'000 << 600'000
                                          << QStringLiteral("garden three") << true << QStringList{"E1"};
        QTest::newRow("for rent") << QStringLiteral("For Rent") << texas << austin << -1 << -1 << QString() << true
                                  << QStringList{"E9"};
        // The wish's terms equal the first row's, yet being closed it lists nothing.
        QTest::newRow("closed wish") << sale << texas << austin << 400'000 << 600'000 << QString() << false
                                     << QStringList{};
    }

    void wishFindsItsListingsBestFirst()
    {
        QFETCH(QString, type);
        QFETCH(QString, state);
        QFETCH(QString, city);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, words);
        QFETCH(bool, open);
        QFETCH(QStringList, expected);
        ProgramFolder folder;
        addMatchEstates(folder);
        Wish wish;
        wish.estateType = type;
        wish.places = {{state, city}};
        wish.priceFrom = units(from);
        wish.priceTo = units(to);
        wish.words = words;
        wish.open = open;
        QCOMPARE(shown(ProspectMatching::estatesFor(wish)), expected);

        // The same wish stored reads the same listings.
        const qint64 prospectId = addProspect(QStringLiteral("Ann"), wish);
        const qint64 wishId = Prospects::read(prospectId)->wishes.at(0).id;
        QCOMPARE(shown(ProspectMatching::estatesForWish(wishId)), expected);
    }

    // A wish with two places lists a listing both name once.
    void listingInTwoPlacesIsListedOnce()
    {
        ProgramFolder folder;
        addMatchEstates(folder);
        Wish wish;
        // Both bounds at 500,000. E1 fits both places yet appears once, E8 fits only the Austin
        // place and E13 only Texas; because the Austin place names no state, E8 is a full match
        // here.
        wish.places = {{QStringLiteral("Texas"), QString()}, {QString(), QStringLiteral("Austin")}};
        wish.priceFrom = units(500'000);
        wish.priceTo = units(500'000);
        QCOMPARE(shown(ProspectMatching::estatesFor(wish)), (QStringList{"E1", "E8", "E13"}));
    }

    void listingFindsItsOpenWishes_data()
    {
        QTest::addColumn<QString>("estate");
        QTest::addColumn<QStringList>("expected");
        // E1 suits Cem's garden wish, Bob's Texas wish up to 550,000 and Ann's range. Dan's wish
        // is closed, and Fay's names Georgia.
        QTest::newRow("priced, with a garden") << QStringLiteral("E1") << QStringList{"Cem", "Bob", "Ann"};
        // At 600,000, E3 fits Ann's inclusive upper bound but exceeds Bob's 550,000, and its
        // details lack garden for Cem.
        QTest::newRow("at the upper bound") << QStringLiteral("E3") << QStringList{"Ann"};
        // An unpriced listing fits only wishes with no bounds, which leaves Cem's garden wish.
        QTest::newRow("no price") << QStringLiteral("E10") << QStringList{"Cem"};
        QTest::newRow("another state") << QStringLiteral("E8") << QStringList{"Fay"};
        QTest::newRow("for rent") << QStringLiteral("E9") << QStringList{"Eve"};
        QTest::newRow("nobody's place") << QStringLiteral("E13") << QStringList{"Bob"};
    }

    void listingFindsItsOpenWishes()
    {
        QFETCH(QString, estate);
        QFETCH(QStringList, expected);
        ProgramFolder folder;
        addMatchEstates(folder);
        const auto wish = [](const char *type, const char *state, const char *city, int from, int to, const char *words,
                             int day, bool open = true) {
            Wish w;
            w.estateType = QString::fromUtf8(type);
            w.places = {{QString::fromUtf8(state), QString::fromUtf8(city)}};
            w.priceFrom = units(from);
            w.priceTo = units(to);
            w.words = QString::fromUtf8(words);
            // Each wish gets its own day, and every expected list runs from the latest day to the
            // earliest.
            w.entered = QDate(2026, 12, day);
            w.open = open;
            return w;
        };
        addProspect(QStringLiteral("Ann"), wish("For Sale", "Texas", "Austin", 400'000, 600'000, "", 1));
        addProspect(QStringLiteral("Bob"), wish("For Sale", "TEXAS", "", -1, 550'000, "", 2));
        addProspect(QStringLiteral("Cem"), wish("For Sale", "", "austin", -1, -1, "garden", 3));
        addProspect(QStringLiteral("Dan"), wish("For Sale", "Texas", "Austin", 400'000, 600'000, "", 4, false));
        addProspect(QStringLiteral("Eve"), wish("For Rent", "", "Austin", -1, -1, "", 5));
        addProspect(QStringLiteral("Fay"), wish("For Sale", "Georgia", "Austin", -1, 500'000, "", 6));

        const qint64 estateId =
            folder.scalar(QStringLiteral("SELECT EMLAK_ID FROM EMLAK WHERE ADRES = ?"), {estate}).toLongLong();
        QStringList names;
        for (const store::ProspectMatch &match : ProspectMatching::prospectsFor(estateId))
            names.append(match.firstName);
        QCOMPARE(names, expected);
    }

    // A prospect and its wishes come back as saved; a closed prospect closes its wishes; a save
    // of what another desk changed since it was read is refused and writes nothing.
    void prospectSavesAndRefusesALostUpdate()
    {
        ProgramFolder folder;
        store::Prospect prospect;
        prospect.firstName = QStringLiteral("Ayşe");
        prospect.lastName = QStringLiteral("Yılmaz");
        prospect.phone1 = QStringLiteral("216 555 01 02");
        prospect.email = QStringLiteral("ayse@example.org");
        Wish wish;
        wish.estateType = QStringLiteral("For Rent");
        wish.places = {{QStringLiteral("İstanbul"), QStringLiteral("Kadıköy")}, {QString(), QStringLiteral("Üsküdar")}};
        // 250,000,001 ten-thousandths, so the comparison below also checks that the smallest
        // fraction survives saving.
        wish.priceTo = Money::fromTenThousandths(250'000'001);
        wish.words = QStringLiteral("balkon");
        wish.entered = QDate(2026, 12, 14);
        prospect.wishes = {wish};
        const qint64 id = Prospects::save(prospect);

        std::optional<store::Prospect> stored = Prospects::read(id);
        QVERIFY(stored);
        QCOMPARE(stored->lastName, prospect.lastName);
        QCOMPARE(stored->phone1, prospect.phone1);
        QCOMPARE(stored->wishes.size(), 1);
        Wish storedWish = stored->wishes.at(0);
        // The stored wish gets an id on saving, so the id is copied to compare every other field.
        wish.id = storedWish.id;
        QCOMPARE(storedWish, wish);

        // The searches fold case and Turkish letters, so "yilm" finds Yılmaz and "AYSE" finds
        // Ayşe.
        QCOMPARE(Prospects::found(Prospects::all(), QStringLiteral("yilm")).size(), 1);
        QCOMPARE(Prospects::found(Prospects::all(), QStringLiteral("AYSE")).size(), 1);
        // "555 0102" must find the phone "216 555 01 02" even though its spacing differs.
        QCOMPARE(Prospects::found(Prospects::all(), QStringLiteral("555 0102")).size(), 1);
        QCOMPARE(Prospects::found(Prospects::all(), QStringLiteral("Smith")).size(), 0);

        // A prospect known by one name only.
        store::Prospect oneName;
        oneName.lastName = QStringLiteral("Öztürk");
        oneName.wishes = {wish};
        // The copied wish keeps the first prospect's wish id, so it is reset to 0 before this
        // second save.
        oneName.wishes[0].id = 0;
        Prospects::save(oneName);
        QCOMPARE(Prospects::found(Prospects::all(), QStringLiteral("ozt")).size(), 1);

        // Another desk saves the prospect meanwhile.
        folder.exec(QStringLiteral("UPDATE PROSPECT SET NOTE = 'Called back', CHANGES = CHANGES + 1"));
        stored->note = QStringLiteral("Wants a quiet street");
        try {
            Prospects::save(*stored);
            QFAIL("a save over another desk's change succeeded");
        } catch (const store::ProspectChanged &) {
        }
        // The note the other desk wrote is still there, so the refused save wrote nothing.
        QCOMPARE(folder.scalar(QStringLiteral("SELECT NOTE FROM PROSPECT")).toString(), QStringLiteral("Called back"));

        stored = Prospects::read(id);
        // Read again to get the current counter, which close must be given.
        Prospects::close(id, stored->changes);
        stored = Prospects::read(id);
        QVERIFY(!stored->open);
        QVERIFY(!stored->wishes.at(0).open);
        // After the close, one less than the counter just read is stale and must be refused.
        QVERIFY_THROWS_EXCEPTION(store::ProspectChanged, Prospects::close(id, stored->changes - 1));
    }

    // The rules of the tables refuse what no window should write.
    void tablesRefuseWhatBreaksTheirRules_data()
    {
        QTest::addColumn<QString>("statement");
        // The first name has 16 characters, which this rule refuses.
        QTest::newRow("name too long") << QStringLiteral(
            "INSERT INTO PROSPECT (FIRST_NAME, LAST_NAME, PHONE1, PHONE2, EMAIL, NOTE, FIRST_NAME_KEY, "
            "LAST_NAME_KEY, IS_OPEN, CHANGES) VALUES ('Sixteen letters!', '', '', '', '', '', '', '', 1, 0)");
        // PRICE_FROM above PRICE_TO.
        QTest::newRow("range upside down") << QStringLiteral(
            "INSERT INTO PROSPECT_WISH (PROSPECT_ID, ESTATE_TYPE, PRICE_FROM, PRICE_TO, WORDS, ENTERED, IS_OPEN) "
            "VALUES (1, 'For Sale', 20000, 10000, '', '2026-12-14', 1)");
        // An estate type outside the ones the table accepts.
        QTest::newRow("another type") << QStringLiteral(
            "INSERT INTO PROSPECT_WISH (PROSPECT_ID, ESTATE_TYPE, PRICE_FROM, PRICE_TO, WORDS, ENTERED, IS_OPEN) "
            "VALUES (1, 'For Swap', NULL, NULL, '', '2026-12-14', 1)");
        // A place with neither state nor city.
        QTest::newRow("place without a name")
            << QStringLiteral("INSERT INTO PROSPECT_PLACE (WISH_ID, STATE, CITY, STATE_KEY, CITY_KEY) VALUES (1, NULL, "
                              "NULL, NULL, NULL)");
    }

    void tablesRefuseWhatBreaksTheirRules()
    {
        QFETCH(QString, statement);
        // Each statement runs where one prospect with a wish and a Texas place is already saved,
        // and exec must throw std::runtime_error.
        ProgramFolder folder;
        Wish wish;
        wish.places = {{QStringLiteral("Texas"), QString()}};
        addProspect(QStringLiteral("Ann"), wish);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, folder.exec(statement));
    }
};

KELVORA_TEST(ProspectMatchingTest)
KELVORA_TEST_ON_SERVER(ProspectMatchingTest)

#include "tst_ProspectMatching.moc"
