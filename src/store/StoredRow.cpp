/*
 * Reads and checks the row a write will change. selectOne builds a SELECT of the wanted columns
 * with one equality per key column, and read binds the key values in that same order.
 * requireStored and requireAsShown turn a missing row or a differing value into StoreError's
 * desk-conflict errors.
 */
#include "store/StoredRow.h"

#include "store/Database.h"
#include "store/Dialect.h"

namespace store {

namespace {

QString selectOne(const QString &source, const StoredRow::Key &key, const QStringList &columns)
{
    QStringList selected;
    for (const QString &column : columns)
        selected.append(quoteName(column));
    QStringList conditions;
    for (const auto &[column, value] : key)
        conditions.append(quoteName(column) + QStringLiteral(" = ?"));
    // With no columns, the query selects the constant 1, which only tells whether the row is
    // there, as requireStored needs.
    return QStringLiteral("SELECT ") + (selected.isEmpty() ? QStringLiteral("1") : selected.join(QStringLiteral(", ")))
           + QStringLiteral(" FROM ") + quoteName(source) + QStringLiteral(" WHERE ")
           + conditions.join(QStringLiteral(" AND ")) + Dialect::holdingTheReadRows();
}

// A NULL equals only a NULL, whatever type the driver gives it; other values compare as
// values (a number is the same number whatever its width).
bool sameValue(const QVariant &shown, const QVariant &stored)
{
    // A null against a non-null counts as a change; two nulls count as the same.
    if (shown.isNull() || stored.isNull())
        return shown.isNull() == stored.isNull();
    return shown == stored;
}

} // namespace

std::optional<QVariantList> StoredRow::read(const QString &source, const Key &key, const QStringList &columns)
{
    if (!Database::inTransaction())
        throw StoreError(QStringLiteral("A row to be written was read outside its write transaction."));
    QVariantList keyValues;
    for (const auto &[column, value] : key)
        keyValues.append(value);
    QSqlQuery query = Database::exec(selectOne(source, key, columns), keyValues);
    if (!query.next())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < columns.size(); ++i)
        values.append(query.value(i));
    return values;
}

void StoredRow::requireStored(const QString &source, const Key &key)
{
    if (!read(source, key, {}))
        throw StoreError::listingClosed();
}

void StoredRow::requireAsShown(const QString &source, const Key &key, const QList<QPair<QString, QVariant>> &shown)
{
    QStringList columns;
    // The columns are asked for in the order of `shown`, so stored->at(i) answers shown.at(i).
    for (const auto &[column, value] : shown)
        columns.append(column);
    const std::optional<QVariantList> stored = read(source, key, columns);
    if (!stored)
        throw StoreError::listingClosed();
    for (int i = 0; i < shown.size(); ++i) {
        if (!sameValue(shown.at(i).second, stored->at(i)))
            throw StoreError::listingChanged();
    }
}

} // namespace store
