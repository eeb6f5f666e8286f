/*
 * Reads one estate's FIYATI by its key as Money. No row throws noCurrentRecord, and a value
 * Money::fromColumn cannot read throws invalidUseOfNull.
 */
#include "store/PriceLookup.h"

#include "store/Database.h"
#include "store/Money.h"

namespace store {

Money PriceLookup::price(const QVariant &estateKey)
{
    QSqlQuery &query =
        Database::execPrepared(QStringLiteral("SELECT FIYATI FROM EMLAK WHERE EMLAK_ID = ?"), {estateKey});
    const bool found = query.next();
    const QVariant stored = found ? query.value(0) : QVariant();
    // The value is taken out before finish(), which then ends the read on every path.
    query.finish();
    if (!found)
        throw StoreError::noCurrentRecord();
    const auto amount = Money::fromColumn(stored);
    if (!amount)
        throw StoreError::invalidUseOfNull();
    return *amount;
}

} // namespace store
