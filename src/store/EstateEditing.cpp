/*
 * Reads and writes an estate's type and currency one row at a time through the store's prepared
 * statements. Each function calls finish() on the shared query before it may throw, so the
 * statement stays reusable.
 */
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
    QSqlQuery &query = Database::execPrepared(sql, values);
    // The count is taken before finish(). An update that matched no estate changes 0 rows and is
    // reported as a closed listing.
    const int changed = query.numRowsAffected();
    query.finish();
    if (changed < 1)
        throw StoreError::listingClosed();
}

} // namespace

QString EstateEditing::storedType(const QVariant &estateKey)
{
    QSqlQuery &query = Database::execPrepared(SelectType, {estateKey});
    const bool found = query.next();
    // The value is copied out before finish(), which drops the current row.
    const QString type = found ? query.value(0).toString() : QString();
    query.finish();
    if (!found)
        throw StoreError::noCurrentRecord();
    return type;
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
