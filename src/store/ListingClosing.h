#pragma once

#include "store/Money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace store {

// What the closing window shows of the estate it closes; a report entry keeps these texts.
struct ShownEstate {
    QString address;            // ADRES
    QString type;               // EMLAKTIPI
    QString city;               // ILCE
    QString state;              // IL
    std::optional<Money> price; // FIYATI as the window showed it; none when it showed no price
};

// Closing a sold or rented listing: the estate, its link row and its customer go, in one
// transaction together with the report entry when there is one. A failure throws StoreError
// and leaves the file as it was; an estate that is no longer stored (closed at another desk)
// throws StoreError::listingClosed(). Picture records stay. Called inside a pending
// transaction, the closing is part of it and commits with it.
class ListingClosing {
public:
    // Writes a report entry dated `date` with the shown texts and price, then removes the estate.
    static void archiveAndRemove(qint64 estateId, const QDate &date, const ShownEstate &shown);
    // Removes the estate without a report entry.
    static void remove(qint64 estateId);

private:
    static void removeInPendingTransaction(qint64 estateId);
};

} // namespace store
