#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace store {

// The row a write is about to change, read inside that write's own transaction: what the
// write checks (that the listing is still there, still as the window showed it) holds until
// it commits. Every such read before a write goes through read(), the one place that holds
// the row for the transaction on an engine that needs it.
class StoredRow {
public:
    using Key = QList<QPair<QString, QVariant>>; // the columns that identify the row, with their values

    // `columns` of the row of `source` (a table or view) with `key`, as stored right now; none
    // when the source no longer holds it. Throws StoreError, also outside a write transaction.
    static std::optional<QVariantList> read(const QString &source, const Key &key, const QStringList &columns);

    // Throws StoreError::listingClosed() when the source no longer holds the row.
    static void requireStored(const QString &source, const Key &key);
    // Throws StoreError::listingClosed() when the source no longer holds the row, and
    // StoreError::listingChanged() when one of the `shown` columns holds another value now.
    static void requireAsShown(const QString &source, const Key &key, const QList<QPair<QString, QVariant>> &shown);
};

} // namespace store
