#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace store {

// What the customer card reads: the customer who offers an estate, found through the
// estate's link row, and that customer's values.
class CustomerCard {
public:
    // The customer key of the estate's first link row. Throws StoreError when the estate
    // has no link row or the row names no customer.
    static qint64 customerOf(qint64 estateId);

    // The customer's ISIM, SOYAD, ADRES, ADRES2, TELEFON1 and TELEFON2, in this order (the
    // order the card fills its labels); a column holding no value stays a null variant.
    // Throws StoreError when there is no such customer.
    static QVariantList customerValues(qint64 customerId);

    // A value as the card shows it; a value that holds nothing (NULL, as other programs and
    // old databases store an empty field) shows as an empty text.
    static QString shownText(const QVariant &value);
};

} // namespace store
