/*
 * Adds a listing as three inserts in one Transaction. The customer row and the estate row take
 * their keys from RETURNING, and the link row joins those keys. Empty texts are bound as empty
 * strings, not NULL.
 */
#include "store/Listings.h"

#include "store/Database.h"

namespace store {

namespace {

const QString InsertCustomer = QStringLiteral("INSERT INTO MUSTERI (ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2) "
                                              "VALUES (?, ?, ?, ?, ?, ?) RETURNING MUSTERI_ID");
const QString InsertEstate =
    QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING EMLAK_ID");
const QString InsertLink = QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)");

// An empty box gives a null QString, which the driver would bind as NULL; the column
// gets the empty text the box showed.
QVariant text(const QString &value)
{
    // For example, an untouched phone box stores an empty text rather than NULL.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

qint64 insertReturningKey(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = Database::exec(sql, values);
    bool ok = false;
    // Fails both when no row comes back and when the value is not an integer: ok stays false in
    // either case, so a key of 0 is never returned.
    const qint64 key = query.next() ? query.value(0).toLongLong(&ok) : 0;
    if (!ok)
        throw StoreError(QStringLiteral("The new row's key could not be read."));
    return key;
}

} // namespace

Listings::Keys Listings::addListing(const CustomerRecord &customer, const Estate &estate)
{
    // Committed only after the third insert, so an exception before that skips commit().
    Transaction transaction;
    Keys keys;
    keys.customerId =
        insertReturningKey(InsertCustomer, {text(customer.firstName), text(customer.lastName), text(customer.address),
                                            text(customer.address2), text(customer.phone1), text(customer.phone2)});
    // The price is always bound as a number, never as NULL.
    keys.estateId = insertReturningKey(InsertEstate, {text(estate.type), estate.price.toColumn(), text(estate.currency),
                                                      text(estate.details), text(estate.address), text(estate.state),
                                                      text(estate.city)});
    Database::exec(InsertLink, {keys.estateId, keys.customerId});
    transaction.commit();
    return keys;
}

bool Listings::pricedEstateIsStored(const QString &address, const QString &type)
{
    // An estate at that address and of that type whose price is NULL does not count.
    return Database::hasRows(
        QStringLiteral("SELECT 1 FROM EMLAK WHERE ADRES = ? AND EMLAKTIPI = ? AND FIYATI IS NOT NULL"),
        {address, type});
}

} // namespace store
