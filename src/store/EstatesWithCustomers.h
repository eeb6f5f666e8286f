#pragma once

#include <QVariantList>
#include <functional>

namespace store {

// Every estate with its customer, by estate number (an estate without a customer once, with
// empty customer values): the list of all that the export writes.
class EstatesWithCustomers {
public:
    enum Field {
        Id,
        Type,
        Address,
        State,
        City,
        Price,
        Currency,
        Details,
        FirstName,
        LastName,
        CustomerAddress,
        CustomerAddress2,
        Phone1,
        Phone2,
        FieldCount
    };

    // Calls `row` with each row's values in Field order. Throws StoreError.
    static void read(const std::function<void(const QVariantList &values)> &row);
};

} // namespace store
