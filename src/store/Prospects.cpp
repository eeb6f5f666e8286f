/*
 * Reads and writes prospects, their wishes and the wishes' places through parameterised SQL. all()
 * reads every prospect with its count of open wishes and sorts them in memory, and found() filters
 * that list by name prefix or phone digits. read() loads one prospect, then its wishes and places
 * with two more queries. save() and close() each run in one Transaction and guard the prospect row
 * with its CHANGES counter: an UPDATE that matches no row throws ProspectChanged before commit.
 * Each wish that is saved is inserted or updated, and then its places are deleted and written
 * again.
 */
#include "store/Prospects.h"

#include "store/Database.h"
#include "store/SearchKeys.h"

#include <algorithm>
#include <tuple>

namespace store {

namespace {

// The subquery counts only open wishes. The two key columns are what all() sorts by and found()
// searches.
const QString AllProspects =
    QStringLiteral("SELECT P.PROSPECT_ID, P.FIRST_NAME, P.LAST_NAME, P.PHONE1, P.PHONE2, P.IS_OPEN, "
                   "(SELECT count(*) FROM PROSPECT_WISH W WHERE W.PROSPECT_ID = P.PROSPECT_ID AND W.IS_OPEN = 1), "
                   "P.FIRST_NAME_KEY, P.LAST_NAME_KEY FROM PROSPECT P");
const QString ReadProspect = QStringLiteral("SELECT FIRST_NAME, LAST_NAME, PHONE1, PHONE2, EMAIL, NOTE, IS_OPEN, "
                                            "CHANGES FROM PROSPECT WHERE PROSPECT_ID = ?");
const QString ReadWishes =
    QStringLiteral("SELECT WISH_ID, ESTATE_TYPE, PRICE_FROM, PRICE_TO, WORDS, ENTERED, IS_OPEN FROM PROSPECT_WISH "
                   "WHERE PROSPECT_ID = ? ORDER BY WISH_ID");
const QString ReadPlaces = QStringLiteral(
    "SELECT PL.WISH_ID, PL.STATE, PL.CITY FROM PROSPECT_PLACE PL JOIN PROSPECT_WISH W ON W.WISH_ID = PL.WISH_ID "
    "WHERE W.PROSPECT_ID = ? ORDER BY PL.PLACE_ID");

// A new prospect starts with CHANGES 0. RETURNING gives the new key, which keyReturned reads.
const QString InsertProspect = QStringLiteral(
    "INSERT INTO PROSPECT (FIRST_NAME, LAST_NAME, PHONE1, PHONE2, EMAIL, NOTE, FIRST_NAME_KEY, LAST_NAME_KEY, "
    "IS_OPEN, CHANGES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0) RETURNING PROSPECT_ID");
// Writes only over the row as it was read: no other desk's save in between.
const QString UpdateProspect =
    QStringLiteral("UPDATE PROSPECT SET FIRST_NAME = ?, LAST_NAME = ?, PHONE1 = ?, PHONE2 = ?, EMAIL = ?, NOTE = ?, "
                   "FIRST_NAME_KEY = ?, LAST_NAME_KEY = ?, IS_OPEN = ?, CHANGES = CHANGES + 1 "
                   "WHERE PROSPECT_ID = ? AND CHANGES = ?");
// Uses the same CHANGES check as UpdateProspect, and it too counts as a save.
const QString CloseProspect =
    QStringLiteral("UPDATE PROSPECT SET IS_OPEN = 0, CHANGES = CHANGES + 1 WHERE PROSPECT_ID = ? AND CHANGES = ?");
// Closes every wish of the prospect. Wishes have no counter of their own.
const QString CloseWishesOf = QStringLiteral("UPDATE PROSPECT_WISH SET IS_OPEN = 0 WHERE PROSPECT_ID = ?");

const QString InsertWish =
    QStringLiteral("INSERT INTO PROSPECT_WISH (PROSPECT_ID, ESTATE_TYPE, PRICE_FROM, PRICE_TO, WORDS, ENTERED, "
                   "IS_OPEN) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING WISH_ID");
// PROSPECT_ID in the WHERE means a wish id of another prospect affects no row, and writeWish then
// throws.
const QString UpdateWish =
    QStringLiteral("UPDATE PROSPECT_WISH SET ESTATE_TYPE = ?, PRICE_FROM = ?, PRICE_TO = ?, WORDS = ?, ENTERED = ?, "
                   "IS_OPEN = ? WHERE WISH_ID = ? AND PROSPECT_ID = ?");
const QString DeletePlacesOf = QStringLiteral("DELETE FROM PROSPECT_PLACE WHERE WISH_ID = ?");
const QString InsertPlace =
    QStringLiteral("INSERT INTO PROSPECT_PLACE (WISH_ID, STATE, CITY, STATE_KEY, CITY_KEY) VALUES (?, ?, ?, ?, ?)");

// An empty box is an empty text in the columns that must hold one.
QVariant text(const QString &value)
{
    // A null QString is written as "" rather than NULL.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// An empty place part is no part: NULL, as is its key.
QVariant placePart(const QString &value)
{
    const QString trimmed = value.trimmed();
    // Trims the part: "  Austin " is stored as "Austin", and a blank part gives a NULL of string
    // type.
    return trimmed.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(trimmed);
}

QVariant money(const std::optional<Money> &amount)
{
    // No amount is written as a NULL of qint64 type, which matching reads as an open bound.
    return amount ? amount->toColumn() : QVariant(QMetaType::fromType<qint64>());
}

QString digitsOf(const QString &text)
{
    // Keeps only the digits: "(01) 23-4" gives "01234".
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits;
}

// Throws, rather than returning 0, when no row comes back or the key does not convert to an
// integer.
qint64 keyReturned(QSqlQuery query)
{
    bool ok = false;
    const qint64 key = query.next() ? query.value(0).toLongLong(&ok) : 0;
    if (!ok)
        throw StoreError(QStringLiteral("The new row's key could not be read."));
    return key;
}

void requireSomePlace(const Wish &wish)
{
    // A part counts only when it is not blank after trimming, the same test writePlaces uses to
    // skip a place.
    const bool named = std::any_of(wish.places.cbegin(), wish.places.cend(), [](const WishPlace &place) {
        return !place.state.trimmed().isEmpty() || !place.city.trimmed().isEmpty();
    });
    if (!named)
        throw StoreError(QStringLiteral("A wish names at least one place: a state, a city, or both."));
}

void writePlaces(qint64 wishId, const QList<WishPlace> &places)
{
    // All stored places of the wish are deleted first, so the given list replaces them; places
    // with both parts blank are not written.
    Database::exec(DeletePlacesOf, {wishId});
    for (const WishPlace &place : places) {
        const QVariant state = placePart(place.state);
        const QVariant city = placePart(place.city);
        if (state.isNull() && city.isNull())
            continue;
        Database::exec(InsertPlace, {wishId, state, city, SearchKeys::keyOf(state), SearchKeys::keyOf(city)});
    }
}

void writeWish(qint64 prospectId, const Wish &wish)
{
    requireSomePlace(wish);
    // A valid date is kept as given, and otherwise today's date is used. Either way it is stored
    // as ISO text.
    const QDate entered = wish.entered.isValid() ? wish.entered : QDate::currentDate();
    const QVariantList values = {wish.estateType,  money(wish.priceFrom),         money(wish.priceTo),
                                 text(wish.words), entered.toString(Qt::ISODate), wish.open ? 1 : 0};
    qint64 wishId = wish.id;
    // Id 0 inserts the wish under this prospect. Any other id updates the wish only when it
    // belongs to this prospect, and otherwise throws.
    if (wishId == 0) {
        wishId = keyReturned(Database::exec(InsertWish, QVariantList{prospectId} + values));
    } else if (Database::exec(UpdateWish, values + QVariantList{wishId, prospectId}).numRowsAffected() < 1) {
        throw StoreError(QStringLiteral("The wish %1 is not one of this prospect's.").arg(wishId));
    }
    writePlaces(wishId, wish.places);
}

// The order follows the ? of InsertProspect and the SET of UpdateProspect. The two folded names
// are the keys found() searches.
QVariantList prospectValues(const Prospect &prospect)
{
    return {text(prospect.firstName),
            text(prospect.lastName),
            text(prospect.phone1),
            text(prospect.phone2),
            text(prospect.email),
            text(prospect.note),
            text(SearchKeys::fold(prospect.firstName)),
            text(SearchKeys::fold(prospect.lastName)),
            prospect.open ? 1 : 0};
}

// Two queries: the wishes in WISH_ID order, then all their places in PLACE_ID order. Each place is
// appended to the wish with the same id.
QList<Wish> wishesOf(qint64 prospectId)
{
    QList<Wish> wishes;
    QSqlQuery query = Database::exec(ReadWishes, {prospectId});
    while (query.next()) {
        Wish wish;
        wish.id = query.value(0).toLongLong();
        wish.estateType = query.value(1).toString();
        wish.priceFrom = Money::fromColumn(query.value(2));
        wish.priceTo = Money::fromColumn(query.value(3));
        wish.words = query.value(4).toString();
        wish.entered = query.value(5).toDate();
        wish.open = query.value(6).toInt() != 0;
        wishes.append(wish);
    }
    QSqlQuery places = Database::exec(ReadPlaces, {prospectId});
    while (places.next()) {
        const qint64 wishId = places.value(0).toLongLong();
        for (Wish &wish : wishes)
            if (wish.id == wishId)
                wish.places.append({places.value(1).toString(), places.value(2).toString()});
    }
    return wishes;
}

} // namespace

QList<ProspectLine> Prospects::all()
{
    QList<ProspectLine> lines;
    QSqlQuery query = Database::exec(AllProspects);
    while (query.next())
        lines.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toString(), query.value(4).toString(), query.value(5).toInt() != 0,
                      query.value(6).toInt(), query.value(7).toString(), query.value(8).toString()});
    // Sorted here, not by the engine: a server's collation would order the keys its own way.
    std::sort(lines.begin(), lines.end(), [](const ProspectLine &a, const ProspectLine &b) {
        // Ties on both name keys fall back to the id, so the order is total.
        return std::tie(a.lastNameKey, a.firstNameKey, a.id) < std::tie(b.lastNameKey, b.firstNameKey, b.id);
    });
    return lines;
}

QList<ProspectLine> Prospects::found(const QList<ProspectLine> &lines, const QString &typed)
{
    // Blank or whitespace-only text keeps every line.
    const QString key = SearchKeys::fold(typed.trimmed());
    if (key.isEmpty())
        return lines;
    // A text with digits and no letters is looked for in the phones, whatever their punctuation.
    const QString digits =
        std::any_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.isLetter(); }) ? QString() : digitsOf(typed);
    QList<ProspectLine> matching;
    for (const ProspectLine &line : lines) {
        // A name matches when the key is a prefix of either folded name or of "first last". For
        // example, "ann sm" finds folded names "ann" and "smith".
        const bool byName = line.firstNameKey.startsWith(key) || line.lastNameKey.startsWith(key)
                            || (line.firstNameKey + QLatin1Char(' ') + line.lastNameKey).startsWith(key);
        // When `typed` holds any letter, `digits` is empty and phones are not searched. Otherwise
        // "555 01" looks for "55501" anywhere in either phone's digits.
        const bool byPhone =
            !digits.isEmpty() && (digitsOf(line.phone1).contains(digits) || digitsOf(line.phone2).contains(digits));
        if (byName || byPhone)
            matching.append(line);
    }
    return matching;
}

std::optional<Prospect> Prospects::read(qint64 prospectId)
{
    QSqlQuery query = Database::exec(ReadProspect, {prospectId});
    if (!query.next())
        return std::nullopt;
    Prospect prospect;
    prospect.id = prospectId;
    prospect.firstName = query.value(0).toString();
    prospect.lastName = query.value(1).toString();
    prospect.phone1 = query.value(2).toString();
    prospect.phone2 = query.value(3).toString();
    prospect.email = query.value(4).toString();
    prospect.note = query.value(5).toString();
    prospect.open = query.value(6).toInt() != 0;
    prospect.changes = query.value(7).toLongLong();
    // Finished before wishesOf runs its own queries.
    query.finish();
    prospect.wishes = wishesOf(prospectId);
    return prospect;
}

qint64 Prospects::save(const Prospect &prospect)
{
    // commit() is reached only when no step before it threw.
    Transaction transaction;
    qint64 prospectId = prospect.id;
    // Id 0 inserts. Otherwise the update must match both the id and the CHANGES value read
    // earlier, or ProspectChanged is thrown.
    if (prospectId == 0) {
        prospectId = keyReturned(Database::exec(InsertProspect, prospectValues(prospect)));
    } else if (Database::exec(UpdateProspect, prospectValues(prospect) + QVariantList{prospectId, prospect.changes})
                   .numRowsAffected()
               < 1) {
        throw ProspectChanged();
    }
    // Only the wishes listed are written; stored wishes that are not listed stay untouched.
    for (const Wish &wish : prospect.wishes)
        writeWish(prospectId, wish);
    transaction.commit();
    return prospectId;
}

void Prospects::close(qint64 prospectId, qint64 changes)
{
    Transaction transaction;
    if (Database::exec(CloseProspect, {prospectId, changes}).numRowsAffected() < 1)
        throw ProspectChanged();
    // Reached only after the prospect row passed its CHANGES check.
    Database::exec(CloseWishesOf, {prospectId});
    transaction.commit();
}

} // namespace store
