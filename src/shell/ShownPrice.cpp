/*
 * Formats an estate's stored price in the currency format; shownPriceText turns a StoreError into
 * an empty text instead of letting it escape.
 */
#include "shell/ShownPrice.h"

#include "shell/Regional.h"
#include "store/PriceLookup.h"
#include "store/StoreError.h"

namespace shell {

QString ShownPrice::priceText(const QVariant &estateKey)
{
    return Regional::currencyText(store::PriceLookup::price(estateKey));
}

QString ShownPrice::shownPriceText(const QVariant &estateKey)
{
    try {
        return priceText(estateKey);
    } catch (const store::StoreError &) {
        return QString();
    }
}

} // namespace shell
