#pragma once

#include <QString>
#include <QVariant>

namespace store {

// The writes of the editing window that go beyond the bound browser's save: the estate
// type, which no text box holds, and the currency unit saved with the conditions.
class EstateEditing {
public:
    // The stored EMLAKTIPI of the estate. Throws StoreError, also when there is no such estate.
    static QString storedType(const QVariant &estateKey);
    // Writes EMLAKTIPI. Throws StoreError, also when there is no such estate.
    static void writeType(const QVariant &estateKey, const QString &type);
    // Writes "USD" into PARABIRIMI, the only currency unit the program writes.
    // Throws StoreError, also when there is no such estate.
    static void writeDollarCurrency(const QVariant &estateKey);
};

} // namespace store
