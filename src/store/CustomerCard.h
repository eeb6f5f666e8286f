#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace store {

// What the customer card reads: the customer who offers an estate, found through the
// estate's link row, and that customer's values.
class CustomerCard {
public:
    // What was found for an estate.
    struct Reading {
        enum class Found {
            Customer,   // `values` holds the customer's
            NoEstate,   // the estate is no longer stored (closed elsewhere)
            NoCustomer, // no link row, or its customer row is missing
        };
        Found found = Found::NoEstate;
        // The customer's ISIM, SOYAD, ADRES, ADRES2, TELEFON1 and TELEFON2, in this order
        // (the order the card fills its labels); a column holding no value stays a null variant.
        QVariantList values;
    };

    // The customer of the estate's first link row (the first the table yields, so an estate
    // with several always shows the same customer). Throws StoreError when the file cannot be read.
    static Reading read(qint64 estateId);

    // A value as the card shows it; a value that holds nothing (NULL, as other programs and
    // old databases store an empty field) shows as an empty text.
    static QString shownText(const QVariant &value);
};

} // namespace store
