#pragma once

#include "store/Money.h"

#include <QVariant>

namespace store {

// An estate's asking price.
class PriceLookup {
public:
    // Throws StoreError when the estate or its price cannot be read (no such estate, no price
    // stored, the database unavailable).
    static Money price(const QVariant &estateKey);
};

} // namespace store
