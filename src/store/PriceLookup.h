#pragma once

#include "store/Money.h"

#include <QString>
#include <QVariant>

namespace store {

// An estate's asking price in the currency format ("$1,500.00").
class PriceLookup {
public:
    // Throws StoreError when the estate or its price cannot be read (no such estate,
    // no price stored, the database unavailable).
    static QString priceText(const QVariant &estateKey);
    // The stored amount itself; throws as priceText does.
    static Money price(const QVariant &estateKey);

    // The price as a window shows it for the estate it shows: empty when the estate has no
    // price or it cannot be read, so a window never keeps the price of the estate before.
    static QString shownPriceText(const QVariant &estateKey);
};

} // namespace store
