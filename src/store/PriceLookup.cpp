#include "store/PriceLookup.h"

#include "store/Database.h"
#include "store/Money.h"

namespace store {

Money PriceLookup::price(const QVariant &estateKey)
{
    QSqlQuery query = Database::exec(QStringLiteral("SELECT FIYATI FROM EMLAK WHERE EMLAK_ID = ?"), {estateKey});
    if (!query.next())
        throw StoreError::noCurrentRecord();
    const auto amount = Money::fromColumn(query.value(0));
    if (!amount)
        throw StoreError::invalidUseOfNull();
    return *amount;
}

} // namespace store
