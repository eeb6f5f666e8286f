#pragma once

#include "ProgramFolder.h"

#include <QList>
#include <QString>

namespace testsupport {

// One listing of the file below, with the keys it has there.
struct ScatteredListing {
    qint64 estate = 0;
    qint64 customer = 0;
    qint64 linkRow = 0; // the rowid of its MUSTERI_EMLAK row
    EstateRow estateRow;
    CustomerRow customerRow;
};

// A file whose keys do not line up, as an agency's file looks after some years of work.
// No estate key equals its customer's key, its link row's rowid or its place in any list:
// - estate keys have gaps where listings were closed, the newest listing among them;
// - customers are numbered apart from their estates, with gaps of their own;
// - link rows were written in another order than the estates, with a gap too;
// - one customer is linked to two estates;
// - estates for rent and for sale alternate, so a browser over one type skips keys.
// Picture records and report entries of the closed listings stay, as closing leaves them.
class ScatteredKeys {
public:
    explicit ScatteredKeys(ProgramFolder &folder);

    // The listings still open, in key order (the order every list of the program shows);
    // known before any file is written, for the rows of a data table.
    static QList<ScatteredListing> openListings();

    QList<ScatteredListing> listings = openListings();
    // Estate keys that were used and are gone.
    QList<qint64> closedEstates;
    // The customer linked to two estates, and those two estates.
    qint64 sharedCustomer = 0;
    qint64 firstOfShared = 0;
    qint64 secondOfShared = 0;

    const ScatteredListing &listing(qint64 estate) const;
    // The open listings of one type ("For Rent", "For Sale"), in key order.
    QList<ScatteredListing> ofType(const QString &type) const;
    // Estate keys of the open listings, in key order.
    QList<qint64> estateKeys() const;
};

// The estates, customers and link rows as the file holds them, in key order: the columns a
// closing or a save may change (EMLAK, MUSTERI; the rowid and keys of MUSTERI_EMLAK).
QList<QList<QVariantList>> listingRows(ProgramFolder &folder);

} // namespace testsupport
