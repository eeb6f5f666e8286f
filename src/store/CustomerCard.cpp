#include "store/CustomerCard.h"

#include "store/Database.h"

#include <QSqlRecord>

namespace store {

namespace {

// The estate with its first link row as the table yields them (rowid order); no row when the
// estate is gone, a NULL key when it has no link row.
const QString CustomerOfEstate =
    QStringLiteral("SELECT L.MUSTERI_ID FROM EMLAK E LEFT JOIN MUSTERI_EMLAK L ON L.EMLAK_ID = E.EMLAK_ID "
                   "WHERE E.EMLAK_ID = ? ORDER BY L.rowid LIMIT 1");

const QString CustomerRow =
    QStringLiteral("SELECT ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI WHERE MUSTERI_ID = ?");

} // namespace

CustomerCard::Reading CustomerCard::read(qint64 estateId)
{
    Reading reading;
    QSqlQuery link = Database::exec(CustomerOfEstate, {estateId});
    if (!link.next())
        return reading;
    reading.found = Reading::Found::NoCustomer;
    const QVariant customer = link.value(0);
    if (customer.isNull())
        return reading;
    QSqlQuery row = Database::exec(CustomerRow, {customer.toLongLong()});
    if (!row.next())
        return reading;
    for (int i = 0; i < row.record().count(); ++i)
        reading.values.append(row.value(i));
    reading.found = Reading::Found::Customer;
    return reading;
}

QString CustomerCard::shownText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return value.toString();
}

} // namespace store
