#include "store/EstateEditing.h"

#include "store/Database.h"

namespace store {

namespace {

const QString SelectType = QStringLiteral("SELECT EMLAKTIPI FROM EMLAK WHERE EMLAK_ID = ?");
const QString UpdateType = QStringLiteral("UPDATE EMLAK SET EMLAKTIPI = ? WHERE EMLAK_ID = ?");
const QString UpdateCurrency = QStringLiteral("UPDATE EMLAK SET PARABIRIMI = ? WHERE EMLAK_ID = ?");
const QString Dollar = QStringLiteral("USD");

void changeOneEstate(const QString &sql, const QVariantList &values)
{
    const QSqlQuery query = Database::exec(sql, values);
    if (query.numRowsAffected() < 1)
        throw StoreError::noCurrentRecord();
}

} // namespace

QString EstateEditing::storedType(const QVariant &estateKey)
{
    QSqlQuery query = Database::exec(SelectType, {estateKey});
    if (!query.next())
        throw StoreError::noCurrentRecord();
    return query.value(0).toString();
}

void EstateEditing::writeType(const QVariant &estateKey, const QString &type)
{
    changeOneEstate(UpdateType, {type, estateKey});
}

void EstateEditing::writeDollarCurrency(const QVariant &estateKey)
{
    changeOneEstate(UpdateCurrency, {Dollar, estateKey});
}

} // namespace store
