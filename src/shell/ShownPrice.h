#pragma once

#include <QString>
#include <QVariant>

namespace shell {

// An estate's asking price in the currency format ("$1,500.00"), read from the store.
class ShownPrice {
public:
    // Throws StoreError when the estate or its price cannot be read (no such estate, no price
    // stored, the database unavailable).
    static QString priceText(const QVariant &estateKey);
    // The price as a window shows it for the estate it shows: empty when the estate has no
    // price or it cannot be read, so a window never keeps the price of the estate before.
    static QString shownPriceText(const QVariant &estateKey);
};

} // namespace shell
