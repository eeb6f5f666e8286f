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
};

} // namespace store
