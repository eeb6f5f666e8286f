#pragma once

#include "store/DataColumns.h"

#include <QVariantList>
#include <functional>

namespace store {

// Every estate with its customer, by estate number (an estate without a customer once, with
// empty customer values): the list of all that the export writes. Its columns are the exported
// columns of the estates, then those of the customers (DataColumns).
class EstatesWithCustomers {
public:
    static QList<DataColumn> columns();
    // Calls `row` with each row's values in the order of columns(). Throws StoreError.
    static void read(const std::function<void(const QVariantList &values)> &row);
};

} // namespace store
