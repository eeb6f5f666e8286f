/*
 * Reads one estate's EMLAK columns by key and adds its picture file names from PictureRecords. It
 * returns nothing when no EMLAK row has that key.
 */
#include "store/ListingSheet.h"

#include "store/Database.h"
#include "store/PictureRecords.h"

#include <QSqlQuery>
#include <QVariant>

namespace store {

namespace {

const QString ReadEstate =
    QStringLiteral("SELECT EMLAKTIPI, ADRES, IL, ILCE, FIYATI, PARABIRIMI, ACIKLAMA FROM EMLAK WHERE EMLAK_ID = ?");

} // namespace

std::optional<ListingSheet> ListingSheet::read(qint64 estateId)
{
    ListingSheet sheet;
    {
        QSqlQuery query = Database::exec(ReadEstate, {estateId});
        if (!query.next())
            return std::nullopt;
        sheet.estateId = estateId;
        sheet.type = query.value(0).toString();
        sheet.address = query.value(1).toString();
        sheet.state = query.value(2).toString();
        sheet.city = query.value(3).toString();
        // A NULL or non-integer FIYATI gives no price.
        sheet.price = Money::fromColumn(query.value(4));
        sheet.currency = query.value(5).toString();
        sheet.details = query.value(6).toString();
    }
    sheet.pictureNames = PictureRecords::namesOf(estateId);
    return sheet;
}

} // namespace store
