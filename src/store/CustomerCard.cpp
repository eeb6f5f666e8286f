#include "store/CustomerCard.h"

#include "store/Database.h"

#include <QSqlRecord>

namespace store {

namespace {

// The first link row as the table yields them (rowid order), so an estate with several
// link rows always shows the same customer.
const QString CustomerOfEstate =
    QStringLiteral("SELECT MUSTERI_ID FROM MUSTERI_EMLAK WHERE EMLAK_ID = ? ORDER BY rowid LIMIT 1");

const QString CustomerRow =
    QStringLiteral("SELECT ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI WHERE MUSTERI_ID = ?");

} // namespace

qint64 CustomerCard::customerOf(qint64 estateId)
{
    QSqlQuery query = Database::exec(CustomerOfEstate, {estateId});
    if (!query.next())
        throw StoreError::noCurrentRecord();
    const QVariant customer = query.value(0);
    if (customer.isNull())
        throw StoreError::invalidUseOfNull();
    return customer.toLongLong();
}

QVariantList CustomerCard::customerValues(qint64 customerId)
{
    QSqlQuery query = Database::exec(CustomerRow, {customerId});
    if (!query.next())
        throw StoreError::noCurrentRecord();
    QVariantList values;
    for (int i = 0; i < query.record().count(); ++i)
        values.append(query.value(i));
    return values;
}

QString CustomerCard::shownText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    return value.toString();
}

} // namespace store
