#pragma once

#include "store/Customers.h"
#include "store/Money.h"

#include <QString>

namespace store {

// Adding a whole new listing: its customer, its estate and the link row between them.
class Listings {
public:
    // The estate columns a new listing writes.
    struct Estate {
        QString type;     // EMLAKTIPI: "For Rent" or "For Sale"
        Money price;      // FIYATI
        QString currency; // PARABIRIMI
        QString details;  // ACIKLAMA
        QString address;  // ADRES
        QString state;    // IL
        QString city;     // ILCE
    };

    struct Keys {
        qint64 customerId = 0;
        qint64 estateId = 0;
    };

    // Adds a new MUSTERI row (the customer's id is ignored: every listing gets a customer
    // row of its own), a new EMLAK row and the MUSTERI_EMLAK row joining their new keys,
    // all in one transaction. Texts are stored as given, empty ones as empty texts.
    // Throws StoreError with the engine's message; nothing of the three rows then remains.
    static Keys addListing(const CustomerRecord &customer, const Estate &estate);

    // True when an estate of `type` with a price is stored at `address`.
    static bool pricedEstateIsStored(const QString &address, const QString &type);
};

} // namespace store
