/*
 * Builds a listing file whose estate, customer and link-row keys are kept apart. It inserts rows
 * with explicit keys through ProgramFolder and then deletes the closed listings. openListings() is
 * the fixed data the constructor writes, and listing(), ofType() and estateKeys() read only that
 * list, in its key order. listingRows() reads the three tables back so they can be compared before
 * and after the program changes them.
 */
#include "ScatteredKeys.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace testsupport {

namespace {

const QString ForRent = QStringLiteral("For Rent");
const QString ForSale = QStringLiteral("For Sale");

// Every estate is in Ohio, priced in USD, with details naming its address; prices are in
// ten-thousandths, so 15000500 is 1500.05 units.
EstateRow estate(const QString &type, const QString &address, const QString &city, qint64 tenThousandths)
{
    return EstateRow{type,
                     address,
                     QStringLiteral("Ohio"),
                     city,
                     store::Money::fromTenThousandths(tenThousandths).toColumn(),
                     QStringLiteral("Details of ") + address,
                     QStringLiteral("USD")};
}

// The second address and phone derive from the first name and phone: 555-0303 gives 555-03039.
CustomerRow customer(const QString &firstName, const QString &lastName, const QString &phone)
{
    return CustomerRow{firstName,
                       lastName,
                       firstName + QStringLiteral(" Street 1"),
                       firstName + QStringLiteral(" Town"),
                       phone,
                       phone + QStringLiteral("9")};
}

void insertCustomer(ProgramFolder &folder, qint64 key, const CustomerRow &c)
{
    folder.exec(QStringLiteral("INSERT INTO MUSTERI (MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {key, c.firstName, c.lastName, c.address, c.address2, c.phone1, c.phone2});
}

void insertEstate(ProgramFolder &folder, qint64 key, const EstateRow &e)
{
    folder.exec(QStringLiteral("INSERT INTO EMLAK (EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {key, e.type, e.price, e.currency, e.details, e.address, e.state, e.city});
}

void insertLinkRow(ProgramFolder &folder, qint64 rowId, qint64 estateKey, qint64 customerKey)
{
    // The rowid is given explicitly so the link rows get the rowids the listings list.
    folder.exec(QStringLiteral("INSERT INTO MUSTERI_EMLAK (rowid, EMLAK_ID, MUSTERI_ID) VALUES (?, ?, ?)"),
                {rowId, estateKey, customerKey});
}

} // namespace

QList<ScatteredListing> ScatteredKeys::openListings()
{
    // Estate, customer, link rowid. Estates 1, 3, 4, 8 and 10 were closed.
    const CustomerRow dora = customer(QStringLiteral("Dora"), QStringLiteral("Dunn"), QStringLiteral("555-0303"));
    return {
        {2, 6, 4, estate(ForSale, QStringLiteral("2 Birch Lane"), QStringLiteral("Akron"), 15000500),
         customer(QStringLiteral("Ann"), QStringLiteral("Avery"), QStringLiteral("555-0606"))},
        {5, 4, 6, estate(ForRent, QStringLiteral("5 Cedar Court"), QStringLiteral("Berea"), 9000000),
         customer(QStringLiteral("Bob"), QStringLiteral("Baker"), QStringLiteral("555-0404"))},
        {6, 3, 7, estate(ForSale, QStringLiteral("6 Dogwood Drive"), QStringLiteral("Canton"), 2500000000), dora},
        {7, 8, 2, estate(ForRent, QStringLiteral("7 Elm Row"), QStringLiteral("Dover"), 12345678),
         customer(QStringLiteral("Eve"), QStringLiteral("Ellis"), QStringLiteral("555-0808"))},
        {9, 3, 1, estate(ForSale, QStringLiteral("9 Fir Street"), QStringLiteral("Elyria"), 750005000), dora},
    };
}

ScatteredKeys::ScatteredKeys(ProgramFolder &folder)
{
    // The closed estates pair by position with closedCustomers: 1 with 1, 3 with 2, 4 with 5, 8
    // with 7, 10 with 9.
    closedEstates = {1, 3, 4, 8, 10};
    sharedCustomer = 3;
    firstOfShared = 6;
    secondOfShared = 9;

    // Written as the agency worked: every listing with a customer of its own (Dora's second
    // listing reuses her row), then the closed ones removed with their link rows and customers.
    const QList<qint64> closedCustomers{1, 2, 5, 7, 9};
    for (int i = 0; i < closedEstates.size(); ++i) {
        insertCustomer(folder, closedCustomers[i],
                       customer(QStringLiteral("Closed"), QString::number(i), QStringLiteral("555-0000")));
        insertEstate(
            folder, closedEstates[i],
            estate(i % 2 ? ForRent : ForSale, QStringLiteral("Closed Road %1").arg(i), QStringLiteral("Gone"), 10000));
    }
    for (const ScatteredListing &l : std::as_const(listings)) {
        // Estate 9 reuses customer 3, written already for estate 6, so its customer row is not
        // written again.
        if (l.estate != secondOfShared)
            insertCustomer(folder, l.customer, l.customerRow);
        insertEstate(folder, l.estate, l.estateRow);
    }
    // Link rows by rowid, the closed listings' rows between the others.
    QList<std::array<qint64, 3>> linkRows{{3, 1, 1}, {5, 3, 2}, {8, 4, 5}, {9, 8, 7}, {10, 10, 9}};
    for (const ScatteredListing &l : std::as_const(listings))
        linkRows.append({l.linkRow, l.estate, l.customer});
    std::sort(linkRows.begin(), linkRows.end());
    for (const auto &[rowId, estateKey, customerKey] : std::as_const(linkRows))
        insertLinkRow(folder, rowId, estateKey, customerKey);
    // Estate 3's picture record and a report entry are written before the removals and stay
    // afterwards.
    folder.addPictureRecord(3, QStringLiteral("closed.jpg"));
    folder.addReportEntry(QDate(2005, 2, 1), ForSale, store::Money::fromUnits(1), QStringLiteral("Closed Road 4"));
    for (int i = 0; i < closedEstates.size(); ++i) {
        // Each closed estate, its link row and its customer are removed, leaving gaps in all three
        // key sequences.
        folder.exec(QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID = ?"), {closedEstates[i]});
        folder.exec(QStringLiteral("DELETE FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?"), {closedEstates[i]});
        folder.exec(QStringLiteral("DELETE FROM MUSTERI WHERE MUSTERI_ID = ?"), {closedCustomers[i]});
    }
}

const ScatteredListing &ScatteredKeys::listing(qint64 estate) const
{
    for (const ScatteredListing &l : listings) {
        if (l.estate == estate)
            return l;
    }
    // A key that is not among the open listings, such as a closed one, throws std::out_of_range.
    throw std::out_of_range("no open listing with that estate key");
}

QList<ScatteredListing> ScatteredKeys::ofType(const QString &type) const
{
    QList<ScatteredListing> found;
    for (const ScatteredListing &l : listings) {
        // The comparison is exact, so only "For Rent" or "For Sale" spelled as written match.
        if (l.estateRow.type == type)
            found.append(l);
    }
    return found;
}

QList<qint64> ScatteredKeys::estateKeys() const
{
    QList<qint64> keys;
    for (const ScatteredListing &l : listings)
        keys.append(l.estate);
    return keys;
}

QList<QList<QVariantList>> listingRows(ProgramFolder &folder)
{
    return {folder.rows(QStringLiteral("SELECT EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE "
                                       "FROM EMLAK ORDER BY EMLAK_ID")),
            folder.rows(QStringLiteral("SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 "
                                       "FROM MUSTERI ORDER BY MUSTERI_ID")),
            folder.rows(QStringLiteral("SELECT rowid, EMLAK_ID, MUSTERI_ID FROM MUSTERI_EMLAK ORDER BY rowid"))};
}

} // namespace testsupport
