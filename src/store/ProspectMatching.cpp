/*
 * Finds listings (EMLAK rows) for a prospect's wish, and open wishes for a listing, by joining
 * fixed SQL fragments: a select, a place condition and a price condition. estatesFor runs one set
 * of reads for each named place of the wish, all through a single EstateRead. Each set gives the
 * in-range rows plus the near misses, whose price is up to 10 % outside the range or whose city
 * lies in another state. EstateRead counts the rows each read returns and drops those without the
 * wish's words after reading. The two lists are then sorted, kept once per estate and cut to
 * MostShown each; an estate kept as a match never shows again as a near miss. prospectsFor works
 * the other way: it reads the open wishes whose place names the listing's city, or its state
 * alone, and whose type and price range admit it.
 */
#include "store/ProspectMatching.h"

#include "store/Database.h"
#include "store/SearchKeys.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace store {

namespace {

// A place fragment and then a price fragment are appended to this. EstateRead::read reads columns
// by this order: 7 is ACIKLAMA, the details checked for words.
const QString SelectEstates = QStringLiteral(
    "SELECT EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, FIYATI, PARABIRIMI, ACIKLAMA, IL_KEY FROM EMLAK WHERE ");
// Where a place lies: each condition is the equality an index of the estates begins with.
const QString InCity = QStringLiteral("ILCE_KEY = ? AND ");
const QString InState = QStringLiteral("IL_KEY = ? AND ");
// A city's range is the narrower: the state is compared beside it, not read through its own
// index (an expression, which no index holds).
const QString InCityOfState = QStringLiteral("ILCE_KEY = ? AND IL_KEY || '' = ? AND ");
// The near-miss place: the same city key under a different state key.
const QString InCityOfAnotherState = QStringLiteral("ILCE_KEY = ? AND IL_KEY <> ? AND ");
// The prices, each a range of the same index after the type, read nearest to the range first.
const QString PricedWithin =
    QStringLiteral("EMLAKTIPI = ? AND FIYATI >= ? AND FIYATI <= ? ORDER BY FIYATI, EMLAK_ID LIMIT ?");
// FIYATI > ? leaves out the bound itself, which PricedWithin already returned. The upper ? is
// tenPercentAbove(to).
const QString PricedAbove =
    QStringLiteral("EMLAKTIPI = ? AND FIYATI > ? AND FIYATI <= ? ORDER BY FIYATI, EMLAK_ID LIMIT ?");
// Read downward, so the LIMIT keeps the prices nearest the lower bound. The bound itself is left
// out here, since PricedWithin includes it.
const QString PricedBelow =
    QStringLiteral("EMLAKTIPI = ? AND FIYATI >= ? AND FIYATI < ? ORDER BY FIYATI DESC, EMLAK_ID DESC LIMIT ?");
// Used only when the wish has neither bound.
const QString WithoutPrice = QStringLiteral("EMLAKTIPI = ? AND FIYATI IS NULL ORDER BY EMLAK_ID LIMIT ?");

// Column order is the order estatesForWish reads with value(0) to value(5).
const QString ReadWish = QStringLiteral(
    "SELECT ESTATE_TYPE, PRICE_FROM, PRICE_TO, WORDS, ENTERED, IS_OPEN FROM PROSPECT_WISH WHERE WISH_ID = ?");
const QString ReadWishPlaces =
    QStringLiteral("SELECT STATE, CITY FROM PROSPECT_PLACE WHERE WISH_ID = ? ORDER BY PLACE_ID");

const QString ReadEstate = QStringLiteral("SELECT EMLAKTIPI, FIYATI, IL, ILCE, ACIKLAMA FROM EMLAK WHERE EMLAK_ID = ?");
const QString SelectWishes = QStringLiteral(
    "SELECT W.WISH_ID, W.PROSPECT_ID, P.FIRST_NAME, P.LAST_NAME, P.PHONE1, P.PHONE2, W.PRICE_FROM, W.PRICE_TO, "
    "W.WORDS, W.ENTERED FROM PROSPECT_PLACE PL JOIN PROSPECT_WISH W ON W.WISH_ID = PL.WISH_ID "
    "JOIN PROSPECT P ON P.PROSPECT_ID = W.PROSPECT_ID WHERE ");
// A wish place matches when it names the listing's city and either no state or the listing's
// state. A listing without a state binds a typed NULL here, and STATE_KEY = NULL is never true, so
// then only places without a state pass.
const QString PlacesOfCity = QStringLiteral("PL.CITY_KEY = ? AND (PL.STATE_KEY IS NULL OR PL.STATE_KEY = ?) AND ");
// Places that name only a state, matched against the listing's state. Places naming a city are
// left to PlacesOfCity.
const QString PlacesOfStateAlone = QStringLiteral("PL.CITY_KEY IS NULL AND PL.STATE_KEY = ? AND ");
// A NULL bound is open. A priceless listing binds NULL for both ?, so only wishes with neither
// bound pass.
const QString OpenWishesForPrice =
    QStringLiteral("W.IS_OPEN = 1 AND W.ESTATE_TYPE = ? AND (W.PRICE_FROM IS NULL OR W.PRICE_FROM <= ?) "
                   "AND (W.PRICE_TO IS NULL OR W.PRICE_TO >= ?)");

// Stand in for a missing bound, so PricedWithin always gets two numbers.
constexpr qint64 Lowest = std::numeric_limits<qint64>::min();
constexpr qint64 Highest = std::numeric_limits<qint64>::max();

using Wide = __int128;

// The place's parts folded, null when not named.
struct PlaceKeys {
    QVariant state;
    QVariant city;
};

// Trims each part and folds it with SearchKeys::fold. A blank part becomes a null QVariant, which
// inPlace and the callers treat as not named.
PlaceKeys keysOf(const WishPlace &place)
{
    auto key = [](const QString &part) {
        const QString trimmed = part.trimmed();
        return trimmed.isEmpty() ? QVariant() : QVariant(SearchKeys::fold(trimmed));
    };
    return {key(place.state), key(place.city)};
}

// Folds the words and splits them on spaces. SkipEmptyParts drops runs of spaces, so "  a  b "
// gives two words.
QStringList foldedWords(const QString &words)
{
    return SearchKeys::fold(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// No words matches any details. Otherwise each folded word must occur as a substring of the folded
// details, so "sea" also matches "seaside".
bool holdsEveryWord(const QString &details, const QStringList &words)
{
    if (words.isEmpty())
        return true;
    const QString folded = SearchKeys::fold(details);
    return std::all_of(words.cbegin(), words.cend(), [&folded](const QString &word) { return folded.contains(word); });
}

// A whole percent rounded up, so that a miss never reads as 0 %.
int percentOutside(qint64 distance, qint64 bound)
{
    // Ceiling division in 128 bits. A distance of 1 against 100 gives (100 + 99) / 100 = 1, and 60
    // against 1000 gives (6000 + 999) / 1000 = 6.
    return int((Wide(distance) * 100 + bound - 1) / bound);
}

qint64 tenPercentBelow(qint64 from)
{
    // Integer division truncates: 1005 gives 1005 - 100 = 905.
    return from - from / 10;
}

qint64 tenPercentAbove(qint64 to)
{
    // The sum is checked in 128 bits and capped at Highest, so a bound near qint64's maximum
    // cannot overflow. For example, 1000 gives 1100.
    return Wide(to) + to / 10 > Highest ? Highest : to + to / 10;
}

// One read of estates, with the rows that hold the wish's words.
class EstateRead {
public:
    // A wish uses one EstateRead for every read, so cut() tells whether any single read filled its
    // LIMIT.
    EstateRead(const QStringList &words, int limit)
        : m_words(words)
        , m_limit(limit)
    {}

    bool cut() const { return m_cut; }

    // `values` holds the place and price parameters in fragment order, and the limit is appended
    // last for LIMIT ?. Rows count toward the limit before the word filter, so a full read may
    // have had more qualifying rows beyond it.
    QList<EstateMatch> read(const QString &place, const QString &price, QVariantList values, const MatchReason &reason)
    {
        values.append(m_limit);
        QSqlQuery query = Database::exec(SelectEstates + place + price, values);
        QList<EstateMatch> rows;
        int read = 0;
        while (query.next()) {
            ++read;
            if (!holdsEveryWord(query.value(7).toString(), m_words))
                continue;
            EstateMatch row{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                            query.value(3).toString(),   query.value(4).toString(), Money::fromColumn(query.value(5)),
                            query.value(6).toString(),   query.value(7).toString(), reason};
            // An other-state near miss records the estate's own state, which MatchReason::text
            // names.
            if (reason.kind == MatchReason::Kind::OtherState)
                row.reason.stateOfEstate = row.state;
            rows.append(row);
        }
        if (read >= m_limit)
            m_cut = true;
        return rows;
    }

private:
    QStringList m_words;
    int m_limit;
    bool m_cut = false;
};

// The place condition and its values for the listings in the place, and for those in a city
// of its name in another state.
struct PlaceCondition {
    QString sql;
    QVariantList values;
};

// At least one key is set here, because estatesFor skips places that have neither.
PlaceCondition inPlace(const PlaceKeys &keys)
{
    if (keys.city.isNull())
        return {InState, {keys.state}};
    if (keys.state.isNull())
        return {InCity, {keys.city}};
    return {InCityOfState, {keys.city, keys.state}};
}

void readPlace(EstateRead &estates, const Wish &wish, const PlaceKeys &keys, QList<EstateMatch> &matches,
               QList<EstateMatch> &nearMisses)
{
    const PlaceCondition place = inPlace(keys);
    // A missing bound widens to the qint64 extreme, so one PricedWithin query serves every wish.
    const qint64 from = wish.priceFrom ? wish.priceFrom->tenThousandths() : Lowest;
    const qint64 to = wish.priceTo ? wish.priceTo->tenThousandths() : Highest;
    // These rows keep the default reason, Kind::Match.
    matches += estates.read(place.sql, PricedWithin, place.values + QVariantList{wish.estateType, from, to}, {});
    if (!wish.priceFrom && !wish.priceTo)
        matches += estates.read(place.sql, WithoutPrice, place.values + QVariantList{wish.estateType}, {});
    if (wish.priceTo) {
        // From the budget (exclusive) up to 10 % over it: a `to` of 1000 reads prices in (1000,
        // 1100].
        const QVariantList range{wish.estateType, to, tenPercentAbove(to)};
        for (EstateMatch &row : estates.read(place.sql, PricedAbove, place.values + range, {})) {
            // The percent is reckoned from the row's price: 1060 against 1000 gives 6.
            row.reason = {MatchReason::Kind::PriceAbove,
                          percentOutside(row.price.value_or(Money()).tenThousandths() - to, to),
                          {}};
            nearMisses.append(row);
        }
    }
    // Only a positive lower bound has a range below it: a `from` of 1000 reads [900, 1000).
    if (wish.priceFrom && from > 0) {
        const QVariantList range{wish.estateType, tenPercentBelow(from), from};
        for (EstateMatch &row : estates.read(place.sql, PricedBelow, place.values + range, {})) {
            row.reason = {MatchReason::Kind::PriceBelow,
                          percentOutside(from - row.price.value_or(Money()).tenThousandths(), from),
                          {}};
            nearMisses.append(row);
        }
    }
    // Only a place that names both city and state gets other-state near misses. They use the
    // wish's full price range, and add priceless listings only when the wish has no bound.
    if (!keys.city.isNull() && !keys.state.isNull()) {
        nearMisses +=
            estates.read(InCityOfAnotherState, PricedWithin, {keys.city, keys.state, wish.estateType, from, to},
                         {MatchReason::Kind::OtherState, 0, {}});
        if (!wish.priceFrom && !wish.priceTo)
            nearMisses += estates.read(InCityOfAnotherState, WithoutPrice, {keys.city, keys.state, wish.estateType},
                                       {MatchReason::Kind::OtherState, 0, {}});
    }
}

// Each estate once (the first of its rows), at most MostShown; says whether rows were left out.
bool keepFirstOfEach(QList<EstateMatch> &rows, QSet<qint64> &seen)
{
    // `seen` is kept across calls, so an estate kept as a match is dropped from the near misses.
    // Earlier rows win, so callers sort first.
    QList<EstateMatch> kept;
    for (const EstateMatch &row : rows) {
        if (seen.contains(row.estateId))
            continue;
        seen.insert(row.estateId);
        kept.append(row);
    }
    // The limit applies after duplicates are removed, so up to MostShown distinct estates are
    // kept.
    const bool cut = kept.size() > ProspectMatching::MostShown;
    if (cut)
        kept.resize(ProspectMatching::MostShown);
    rows = kept;
    return cut;
}

void sortMatches(QList<EstateMatch> &rows)
{
    // Priced before priceless, then by price, then by key. The same estate read through two places
    // compares equal, and the stable sort keeps its first copy first.
    std::stable_sort(rows.begin(), rows.end(), [](const EstateMatch &a, const EstateMatch &b) {
        if (a.price.has_value() != b.price.has_value())
            return a.price.has_value();
        if (a.price && *a.price != *b.price)
            return *a.price < *b.price;
        return a.estateId < b.estateId;
    });
}

void sortNearMisses(QList<EstateMatch> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const EstateMatch &a, const EstateMatch &b) {
        // Smallest percent first. Other-state rows have percent 0, so they come before any price
        // miss.
        if (a.reason.percent != b.reason.percent)
            return a.reason.percent < b.reason.percent;
        return a.estateId < b.estateId;
    });
}

struct StoredEstate {
    QString type;
    std::optional<Money> price;
    QString state;
    QString city;
    QString details;
};

// No row means no listing, and prospectsFor then returns nothing.
std::optional<StoredEstate> estateOf(qint64 estateId)
{
    QSqlQuery query = Database::exec(ReadEstate, {estateId});
    if (!query.next())
        return std::nullopt;
    return StoredEstate{query.value(0).toString(), Money::fromColumn(query.value(1)), query.value(2).toString(),
                        query.value(3).toString(), query.value(4).toString()};
}

// A wish with several places can come back once per place. `seen` keeps it once across both reads.
// The wish's words are checked against the listing's details after reading.
void readWishes(const QString &places, const QVariantList &values, const StoredEstate &estate,
                QList<ProspectMatch> &found, QSet<qint64> &seen)
{
    QSqlQuery query = Database::exec(SelectWishes + places + OpenWishesForPrice, values);
    while (query.next()) {
        const qint64 wishId = query.value(0).toLongLong();
        if (seen.contains(wishId) || !holdsEveryWord(estate.details, foldedWords(query.value(8).toString())))
            continue;
        seen.insert(wishId);
        found.append({query.value(1).toLongLong(), wishId, query.value(2).toString(), query.value(3).toString(),
                      query.value(4).toString(), query.value(5).toString(), Money::fromColumn(query.value(6)),
                      Money::fromColumn(query.value(7)), query.value(8).toString(), query.value(9).toDate()});
    }
}

} // namespace

QString MatchReason::text() const
{
    switch (kind) {
    case Kind::Match:
        return QStringLiteral("meets every condition");
    case Kind::PriceAbove:
        return QStringLiteral("price %1 % above the budget").arg(percent);
    case Kind::PriceBelow:
        return QStringLiteral("price %1 % below the lowest price asked").arg(percent);
    case Kind::OtherState:
        return QStringLiteral("the city, but in %1, another state").arg(stateOfEstate);
    }
    return QString();
}

EstateMatches ProspectMatching::estatesFor(const Wish &wish)
{
    EstateMatches result;
    // A closed wish gives empty rows with cut false.
    if (!wish.open)
        return result;
    const QStringList words = foldedWords(wish.words);
    // Rows without the words are left out after reading, so more are read when there are words.
    EstateRead estates(words, words.isEmpty() ? MostShown + 1 : 10 * MostShown);
    QList<EstateMatch> matches;
    QList<EstateMatch> nearMisses;
    for (const WishPlace &place : wish.places) {
        const PlaceKeys keys = keysOf(place);
        // Places that name neither a state nor a city are skipped.
        if (!keys.state.isNull() || !keys.city.isNull())
            readPlace(estates, wish, keys, matches, nearMisses);
    }
    // Sorting comes before keepFirstOfEach, so the copies kept and the MostShown kept are the
    // cheapest matches and the nearest misses.
    sortMatches(matches);
    sortNearMisses(nearMisses);
    QSet<qint64> seen;
    const bool matchesCut = keepFirstOfEach(matches, seen);
    const bool nearMissesCut = keepFirstOfEach(nearMisses, seen);
    result.rows = matches + nearMisses;
    // True when any read filled its limit (501 rows without words, 5000 with them), or when either
    // list held more than 500 distinct estates.
    result.cut = estates.cut() || matchesCut || nearMissesCut;
    return result;
}

EstateMatches ProspectMatching::estatesForWish(qint64 wishId)
{
    // A wish that is not stored gives empty EstateMatches.
    QSqlQuery query = Database::exec(ReadWish, {wishId});
    if (!query.next())
        return {};
    Wish wish;
    wish.id = wishId;
    wish.estateType = query.value(0).toString();
    wish.priceFrom = Money::fromColumn(query.value(1));
    wish.priceTo = Money::fromColumn(query.value(2));
    wish.words = query.value(3).toString();
    wish.entered = query.value(4).toDate();
    wish.open = query.value(5).toInt() != 0;
    // The wish query is finished before the places query runs.
    query.finish();
    QSqlQuery places = Database::exec(ReadWishPlaces, {wishId});
    while (places.next())
        wish.places.append({places.value(0).toString(), places.value(1).toString()});
    return estatesFor(wish);
}

QList<ProspectMatch> ProspectMatching::prospectsFor(qint64 estateId)
{
    const std::optional<StoredEstate> estate = estateOf(estateId);
    if (!estate)
        return {};
    // A priceless listing binds a NULL typed as qint64 for both price parameters.
    const QVariant price = estate->price ? estate->price->toColumn() : QVariant(QMetaType::fromType<qint64>());
    const PlaceKeys keys = keysOf({estate->state, estate->city});
    QList<ProspectMatch> found;
    QSet<qint64> seen;
    // The city read runs first, so `seen` stops a wish met through its city from being added again
    // through its state.
    if (!keys.city.isNull())
        readWishes(PlacesOfCity,
                   {keys.city, keys.state.isNull() ? QVariant(QMetaType::fromType<QString>()) : keys.state,
                    estate->type, price, price},
                   *estate, found, seen);
    if (!keys.state.isNull())
        readWishes(PlacesOfStateAlone, {keys.state, estate->type, price, price}, *estate, found, seen);
    // Newest ENTERED first, with ties broken by the higher wishId.
    std::sort(found.begin(), found.end(), [](const ProspectMatch &a, const ProspectMatch &b) {
        if (a.entered != b.entered)
            return a.entered > b.entered;
        return a.wishId > b.wishId;
    });
    return found;
}

} // namespace store
