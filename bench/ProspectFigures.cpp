// The prospects' rows of the window benchmark: 10,000 open wishes beside the generated estates,
// a wish's listings and a listing's prospects, each beside the raw read of the same rows
// through the SQLite C API. See README.md.
#include "FirstPaint.h"
#include "WindowFigures.h"

#include "prospects/ProspectsWindow.h"
#include "store/ProspectMatching.h"
#include "store/Prospects.h"
#include "store/SearchKeys.h"

#include <QAbstractButton>
#include <QRandomGenerator>

namespace bench {

namespace {

// The number of prospects addOpenWishes adds, each with one open wish; the listing figure's label
// also reports it.
constexpr int OpenWishes = 10000;

// A state and city pair of the generated estates. addOpenWishes picks one for each wish and may
// leave out its state or its city.
struct Place {
    const char *state;
    const char *city;
};

// Places of the generated estates (EstateGenerator.cpp).
const Place Places[] = {
    {"Texas", "Austin"},      {"Texas", "Dallas"},       {"California", "Los Angeles"}, {"California", "San Diego"},
    {"New York", "New York"}, {"Florida", "Miami"},      {"Illinois", "Chicago"},       {"Ohio", "Columbus"},
    {"Georgia", "Atlanta"},   {"Washington", "Seattle"}, {"Colorado", "Denver"},        {"Arizona", "Phoenix"},
    {"İstanbul", "Kadıköy"},  {"İstanbul", "Üsküdar"},   {"Bayern", "München"},
};

// The statements the matching runs, as src/store/ProspectMatching.cpp writes them, for the raw
// read of the same rows.
#define ESTATES "SELECT EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, FIYATI, PARABIRIMI, ACIKLAMA, IL_KEY FROM EMLAK WHERE "
// The wish's own range, with both ends included. It binds the city key, state key, type, lowest
// price, highest price and row limit. Writing `IL_KEY || ''` turns the state test into an
// expression, so SQLite does not use an index on IL_KEY for it and ILCE_KEY decides the plan.
const QString RawWithin = QStringLiteral(
    ESTATES
    "ILCE_KEY = ? AND IL_KEY || '' = ? AND EMLAKTIPI = ? AND FIYATI >= ? AND FIYATI <= ? ORDER BY FIYATI, EMLAK_ID "
    "LIMIT ?");
// The prices just above the range. The lower end is excluded, so a price equal to the wish's top
// is not read a second time. measureProspects binds 450,000 to 495,000, which is the top plus a
// tenth.
const QString RawAbove = QStringLiteral(
    ESTATES
    "ILCE_KEY = ? AND IL_KEY || '' = ? AND EMLAKTIPI = ? AND FIYATI > ? AND FIYATI <= ? ORDER BY FIYATI, EMLAK_ID "
    "LIMIT ?");
// The prices just below the range, read in descending order so the nearest come first. The upper
// end is excluded. measureProspects binds 270,000 to 300,000, which is the bottom less a tenth.
const QString RawBelow = QStringLiteral(
    ESTATES "ILCE_KEY = ? AND IL_KEY || '' = ? AND EMLAKTIPI = ? AND FIYATI >= ? AND FIYATI < ? ORDER BY FIYATI DESC, "
            "EMLAK_ID DESC LIMIT ?");
// The same city key under a different state key, in the wish's range.
const QString RawOtherState = QStringLiteral(
    ESTATES "ILCE_KEY = ? AND IL_KEY <> ? AND EMLAKTIPI = ? AND FIYATI >= ? AND FIYATI <= ? ORDER BY FIYATI, "
            "EMLAK_ID LIMIT ?");
// A wish that names only a state reads by IL_KEY alone. measureProspects binds the whole qint64
// range when the wish has no prices.
const QString RawStateWithin = QStringLiteral(
    ESTATES "IL_KEY = ? AND EMLAKTIPI = ? AND FIYATI >= ? AND FIYATI <= ? ORDER BY FIYATI, EMLAK_ID LIMIT ?");
// The same state's estates that have no price at all, in id order.
const QString RawStateWithoutPrice =
    QStringLiteral(ESTATES "IL_KEY = ? AND EMLAKTIPI = ? AND FIYATI IS NULL ORDER BY EMLAK_ID LIMIT ?");
#undef ESTATES
// Joins each place to its wish and each wish to its prospect, so one row carries the prospect's
// names and phones beside the wish.
#define WISHES                                                                                                         \
    "SELECT W.WISH_ID, W.PROSPECT_ID, P.FIRST_NAME, P.LAST_NAME, P.PHONE1, P.PHONE2, W.PRICE_FROM, W.PRICE_TO, "       \
    "W.WORDS, W.ENTERED FROM PROSPECT_PLACE PL JOIN PROSPECT_WISH W ON W.WISH_ID = PL.WISH_ID "                        \
    "JOIN PROSPECT P ON P.PROSPECT_ID = W.PROSPECT_ID WHERE "
// An open wish of the estate's type whose range holds the price, where a null end leaves that side
// unbounded. It binds the type, then the price twice: once against PRICE_FROM and once against
// PRICE_TO.
#define OPEN_FOR_PRICE                                                                                                 \
    "W.IS_OPEN = 1 AND W.ESTATE_TYPE = ? AND (W.PRICE_FROM IS NULL OR W.PRICE_FROM <= ?) "                             \
    "AND (W.PRICE_TO IS NULL OR W.PRICE_TO >= ?)"
// Places that name the city, with either no state or the estate's state.
const QString RawWishesOfCity =
    QStringLiteral(WISHES "PL.CITY_KEY = ? AND (PL.STATE_KEY IS NULL OR PL.STATE_KEY = ?) AND " OPEN_FOR_PRICE);
// Places that name only a state, with a null CITY_KEY.
const QString RawWishesOfState = QStringLiteral(WISHES "PL.CITY_KEY IS NULL AND PL.STATE_KEY = ? AND " OPEN_FOR_PRICE);
#undef WISHES
#undef OPEN_FOR_PRICE

// Gives the folded search key of the text, or null when the text is null. The place rows then
// carry a null key exactly where they carry a null name.
QVariant keyOrNull(const char *text)
{
    return text ? QVariant(store::SearchKeys::fold(QString::fromUtf8(text))) : QVariant();
}

// Gives null for a null pointer, so STATE or CITY is stored as NULL rather than as an empty text.
QVariant textOrNull(const char *text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant();
}

// 10,000 prospects with an open wish each, over the places of the estates: most name a city
// of a state, some a city or a state alone; most have a range of prices.
void addOpenWishes(const RawDatabase &raw)
{
    // A fixed seed gives the same wishes, places and prices on every run, so figures from
    // different runs compare the same rows.
    QRandomGenerator random(20261214);
    store::SearchKeys::attach(raw.handle()); // the keys are kept as the program's writes keep them
    // One transaction around the 30,000 inserts, three for each prospect. Without it, SQLite would
    // commit each statement on its own.
    raw.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < OpenWishes; ++i) {
        // The name doubles as the first-name key in lower case, for example "prospect42".
        const QString name = QStringLiteral("Prospect%1").arg(i);
        raw.exec(
            QStringLiteral("INSERT INTO PROSPECT (FIRST_NAME, LAST_NAME, PHONE1, PHONE2, EMAIL, NOTE, "
                           "FIRST_NAME_KEY, LAST_NAME_KEY, IS_OPEN, CHANGES) VALUES (?, ?, ?, '', '', '', ?, ?, 1, 0)"),
            {name, QStringLiteral("Bench"), QStringLiteral("555-%1").arg(i, 4, 10, QLatin1Char('0')), name.toLower(),
             QStringLiteral("bench")});
        // About 45 in 100 wishes are For Rent and the rest are For Sale.
        const bool forRent = random.bounded(100) < 45;
        // bounded(low, high) excludes high. Rents therefore start between 400 and 3,999 and sale
        // prices between 45,000 and 1,999,999, in whole units.
        const qint64 from = forRent ? random.bounded(400, 4000) : random.bounded(45'000, 2'000'000);
        // One wish in ten has no range: both price columns stay NULL.
        const bool bounded = random.bounded(10) != 0;
        // The top of the range is 1.3 times the bottom in integer arithmetic before scaling. For
        // example, 45,001 gives 585,013 / 10 = 58,501. Both ends are then multiplied by
        // Money::Scale.
        raw.exec(QStringLiteral("INSERT INTO PROSPECT_WISH (PROSPECT_ID, ESTATE_TYPE, PRICE_FROM, PRICE_TO, WORDS, "
                                "ENTERED, IS_OPEN) VALUES (?, ?, ?, ?, '', '2026-12-01', 1)"),
                 {i + 1, forRent ? QStringLiteral("For Rent") : QStringLiteral("For Sale"),
                  bounded ? QVariant(from * store::Money::Scale) : QVariant(),
                  bounded ? QVariant(from * 13 / 10 * store::Money::Scale) : QVariant()});
        // Each of the fifteen places is equally likely.
        const Place &place = Places[random.bounded(int(std::size(Places)))];
        // A kind of 0 drops the state, 1 drops the city, and 2 to 9, eight in ten, keep both.
        const int kind = random.bounded(10);
        const char *state = kind == 0 ? nullptr : place.state; // a city alone
        const char *city = kind == 1 ? nullptr : place.city;   // a state alone
        raw.exec(QStringLiteral("INSERT INTO PROSPECT_PLACE (WISH_ID, STATE, CITY, STATE_KEY, CITY_KEY) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {i + 1, textOrNull(state), textOrNull(city), keyOrNull(state), keyOrNull(city)});
    }
    // Until this commit, none of the 10,000 wishes are visible to the matching.
    raw.exec(QStringLiteral("COMMIT"));
}

// Builds a wish with a single place. Prices are given in whole units and converted with
// Money::fromUnits; std::nullopt leaves that end of the range unset.
store::Wish wishOf(const QString &type, const QString &state, const QString &city, std::optional<qint64> from,
                   std::optional<qint64> to)
{
    store::Wish wish;
    wish.estateType = type;
    wish.places = {{state, city}};
    if (from)
        wish.priceFrom = store::Money::fromUnits(*from);
    if (to)
        wish.priceTo = store::Money::fromUnits(*to);
    return wish;
}

} // namespace

// Adds the open wishes first, so the listing figure finds them. It then records four rows: the
// city wish, the state wish, a listing's prospects and the window's click to paint.
void measureProspects(const BenchContext &context, FigureTable &table)
{
    addOpenWishes(*context.raw);
    // Every raw read is capped at one row more than ProspectMatching::MostShown.
    const int limit = store::ProspectMatching::MostShown + 1;
    // Stored prices are whole units times this scale, so every bound below is multiplied by it.
    const qint64 scale = store::Money::Scale;

    // A wish for a city of a state with a range of prices: its matches and the near misses.
    const store::Wish cityWish =
        wishOf(QStringLiteral("For Sale"), QStringLiteral("Texas"), QStringLiteral("Austin"), 300'000, 450'000);
    // Holds the row count from the last timed run, which goes into the figure's label.
    qint64 shown = 0;
    const double city =
        medianMs(context.runs, [&] { shown = store::ProspectMatching::estatesFor(cityWish).rows.size(); });
    // Folded keys, bound where the statements compare ILCE_KEY and IL_KEY.
    const QVariant austin = store::SearchKeys::fold(QStringLiteral("Austin"));
    const QVariant texas = store::SearchKeys::fold(QStringLiteral("Texas"));
    const QString sale = QStringLiteral("For Sale");
    // The raw figure runs all four reads a city wish needs: the range, just above it, just below
    // it, and the same city in another state.
    const double cityRaw = medianMs(context.runs, [&] {
        context.raw->read(RawWithin, {austin, texas, sale, 300'000 * scale, 450'000 * scale, limit});
        context.raw->read(RawAbove, {austin, texas, sale, 450'000 * scale, 495'000 * scale, limit});
        context.raw->read(RawBelow, {austin, texas, sale, 270'000 * scale, 300'000 * scale, limit});
        context.raw->read(RawOtherState, {austin, texas, sale, 300'000 * scale, 450'000 * scale, limit});
    });
    // The row passes when the matching's median is under 50 ms. The raw median stands beside it
    // for comparison.
    table.add({context.size,
               QStringLiteral("prospects: a wish's listings, a city of a state, a range (%1 rows)").arg(shown), city,
               cityRaw, QStringLiteral("ms"), QStringLiteral("< 50 ms"), city < 50});

    // A wish for a whole state, any price: the largest read, cut at the rows shown.
    const store::Wish stateWish =
        wishOf(QStringLiteral("For Rent"), QStringLiteral("california"), QString(), std::nullopt, std::nullopt);
    // Times the matching for a wish that names only a state, with no type-independent limit on
    // price.
    const double state =
        medianMs(context.runs, [&] { shown = store::ProspectMatching::estatesFor(stateWish).rows.size(); });
    const QVariant california = store::SearchKeys::fold(QStringLiteral("California"));
    const QString rent = QStringLiteral("For Rent");
    // With no range, the raw read binds the full qint64 span and then adds the estates without a
    // price, each capped at the limit.
    const double stateRaw = medianMs(context.runs, [&] {
        context.raw->read(RawStateWithin, {california, rent, std::numeric_limits<qint64>::min(),
                                           std::numeric_limits<qint64>::max(), limit});
        context.raw->read(RawStateWithoutPrice, {california, rent, limit});
    });
    table.add({context.size,
               QStringLiteral("prospects: a wish's listings, a whole state, any price (%1 rows)").arg(shown), state,
               stateRaw, QStringLiteral("ms"), QStringLiteral("< 50 ms"), state < 50});

    // A listing's open wishes.
    const qint64 estateId = context.raw->firstInteger(
        QStringLiteral("SELECT EMLAK_ID FROM EMLAK WHERE ILCE_KEY = 'austin' AND EMLAKTIPI = 'For Sale' LIMIT 1"));
    // The listing's price is bound twice in each wish statement, once against each end of a wish's
    // range.
    const QVariantList estate =
        context.raw->firstRow(QStringLiteral("SELECT FIYATI FROM EMLAK WHERE EMLAK_ID = ?"), {estateId});
    // Holds the count from the last run of prospectsFor, reported in the label.
    qint64 wishes = 0;
    const double listing =
        medianMs(context.runs, [&] { wishes = store::ProspectMatching::prospectsFor(estateId).size(); });
    // The raw figure reads the listing's row, then the wishes naming its city and those naming
    // only its state.
    const double listingRaw = medianMs(context.runs, [&] {
        context.raw->firstRow(
            QStringLiteral("SELECT EMLAKTIPI, FIYATI, IL, ILCE, ACIKLAMA FROM EMLAK WHERE EMLAK_ID = ?"), {estateId});
        context.raw->read(RawWishesOfCity, {austin, texas, sale, estate.value(0), estate.value(0)});
        context.raw->read(RawWishesOfState, {texas, sale, estate.value(0), estate.value(0)});
    });
    table.add({context.size,
               QStringLiteral("prospects: a listing's open wishes, of %1 (%2 found)").arg(OpenWishes).arg(wishes),
               listing, listingRaw, QStringLiteral("ms"), QStringLiteral("< 50 ms"), listing < 50});

    // The window: from the click on Matching Listings until the list has painted.
    store::Prospect prospect;
    // A prospect saved with the city wish, so Matching Listings runs the same wish as the first
    // figure.
    prospect.lastName = QStringLiteral("Bench");
    prospect.wishes = {cityWish};
    const qint64 prospectId = store::Prospects::save(prospect);
    // The window opens on the saved prospect's id.
    ProspectsWindow window(nullptr, prospectId);
    window.show();
    auto *matches = window.findChild<QAbstractButton *>(QStringLiteral("cmdShowMatches"));
    // Without the button the figure cannot be taken, so the run stops.
    if (!matches)
        qFatal("the Prospects window has no Matching Listings button");
    std::vector<double> opens;
    for (int run = 0; run < context.runs; ++run) {
        // openByClick clicks the button and times until lstMatches has painted. If drawn is false,
        // the run stops.
        const Opening opening = openByClick(matches, QStringLiteral("lstMatches"));
        if (!opening.drawn)
            qFatal("the matching listings were never drawn");
        opens.push_back(opening.ms);
    }
    const double open = median(opens);
    // The window's row stands beside cityRaw, the raw reads of the same city wish.
    table.add({context.size, QStringLiteral("prospects: Matching Listings, click to painted"), open, cityRaw,
               QStringLiteral("ms"), QStringLiteral("< 50 ms"), open < 50});
}

} // namespace bench
