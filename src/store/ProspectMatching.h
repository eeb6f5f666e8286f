#pragma once

#include "store/Money.h"
#include "store/Prospects.h"

#include <QList>
#include <QString>
#include <optional>

namespace store {

// Why a listing is shown for a wish: it meets every condition, or it fails exactly one by a
// little (a near miss).
struct MatchReason {
    enum class Kind { Match, PriceAbove, PriceBelow, OtherState };
    Kind kind = Kind::Match;
    int percent = 0;       // how far the price lies outside the range, rounded up (PriceAbove, PriceBelow)
    QString stateOfEstate; // the state the estate is in (OtherState)

    bool isNearMiss() const { return kind != Kind::Match; }
    // In words: "price 6 % above the budget", "in Georgia, another state".
    QString text() const;
};

// A listing as a wish's matches show it.
struct EstateMatch {
    qint64 estateId = 0;
    QString type;
    QString address;
    QString state;
    QString city;
    std::optional<Money> price;
    QString currency;
    QString details;
    MatchReason reason;
};

struct EstateMatches {
    QList<EstateMatch> rows; // the matches in price order (no price last), then the near misses, nearest first
    bool cut = false;        // more listings qualify than are shown
};

// An open wish a listing matches, with its prospect.
struct ProspectMatch {
    qint64 prospectId = 0;
    qint64 wishId = 0;
    QString firstName;
    QString lastName;
    QString phone1;
    QString phone2;
    std::optional<Money> priceFrom;
    std::optional<Money> priceTo;
    QString words;
    QDate entered;
};

// Listings for a wish and wishes for a listing, each through indexes (one range of an index per
// place of the wish; the places of the listing's city and state). Both throw StoreError.
//
// A listing matches an open wish when it is of the wish's type, lies in one of its places (a
// place's state and city each, when named, equal to the listing's, letter case and accents
// aside), its price lies in the range (a listing without a price matches no range with a bound),
// and its details contain every word of the wish. A near miss fails exactly one of these by a
// little: its price at most 10 % outside the range, or the place's city in another state.
class ProspectMatching {
public:
    static constexpr int MostShown = 500; // of the matches and of the near misses, each

    static EstateMatches estatesFor(const Wish &wish);
    // The stored wish's listings; none for a closed wish or one that is not stored.
    static EstateMatches estatesForWish(qint64 wishId);
    // The open wishes the listing matches, newest first; none when there is no such listing.
    static QList<ProspectMatch> prospectsFor(qint64 estateId);
};

} // namespace store
