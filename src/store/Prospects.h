#pragma once

#include "store/Money.h"
#include "store/StoreError.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace store {

// One place a wish names: a state, a city, or both (at least one).
struct WishPlace {
    QString state;
    QString city;
    friend bool operator==(const WishPlace &, const WishPlace &) = default;
};

// What a prospect looks for. A closed wish is kept for its history and matches nothing.
struct Wish {
    qint64 id = 0;                                   // 0 until saved
    QString estateType = QStringLiteral("For Sale"); // "For Rent" or "For Sale", as EMLAKTIPI holds them
    QList<WishPlace> places;
    std::optional<Money> priceFrom;
    std::optional<Money> priceTo;
    QString words; // words the listing's details must all contain, folded; may be empty
    QDate entered;
    bool open = true;
    friend bool operator==(const Wish &, const Wish &) = default;
};

// A person looking for an estate to rent or buy, kept apart from the customers who offer estates.
struct Prospect {
    qint64 id = 0; // 0 until saved
    QString firstName;
    QString lastName;
    QString phone1;
    QString phone2;
    QString email;
    QString note;
    bool open = true;
    qint64 changes = 0; // how many saves the stored prospect had when it was read
    QList<Wish> wishes;
};

// A prospect as the list of prospects shows it.
struct ProspectLine {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString phone1;
    QString phone2;
    bool open = true;
    int openWishes = 0;
    QString firstNameKey; // the names folded as the search folds them
    QString lastNameKey;
};

// A save of a prospect that another desk saved since it was read; nothing was written.
class ProspectChanged : public StoreError {
public:
    ProspectChanged()
        : StoreError(QStringLiteral("This prospect was changed at another desk. The window now shows what is "
                                    "stored; make your changes again if they are still needed."))
    {}
};

// The prospects and their wishes on either engine. Each call throws StoreError on failure.
class Prospects {
public:
    // Every prospect in the order of last and first name (folded), open ones and closed ones.
    static QList<ProspectLine> all();
    // The lines among `lines` whose first or last name begins with `typed`, or whose phone
    // holds its digits, letter case and accents aside.
    static QList<ProspectLine> found(const QList<ProspectLine> &lines, const QString &typed);

    // The prospect with its wishes (in the order they were entered), or none.
    static std::optional<Prospect> read(qint64 prospectId);

    // Saves a new prospect (id 0) or the changes to a stored one, with its wishes and their
    // places, in one transaction, and returns its key. A stored prospect is saved only when
    // nobody saved it since it was read (its `changes`); otherwise ProspectChanged
    // and nothing is written. Wishes are never deleted: a wish missing from `prospect` stays as
    // it is stored.
    static qint64 save(const Prospect &prospect);
    // Closes the prospect and every wish of it, under the same rule as save().
    static void close(qint64 prospectId, qint64 changes);
};

} // namespace store
