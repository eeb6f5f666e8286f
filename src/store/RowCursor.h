#pragma once

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace store {

// Steps through the rows of a table or stored query in the order of its key columns and
// holds the current row only: every step is one indexed read of the row beside the current
// one, whatever the size of the source. Throws StoreError when the database fails.
class RowCursor {
public:
    // `keyColumns` order the rows and identify one; the first of them is the key a save
    // writes through (it must be stored once).
    RowCursor(const QString &source, const QStringList &keyColumns);

    const QString &source() const { return m_source; }

    // Each returns whether it moved; at an end the current row stays. With no rows in the
    // source, first and last leave no row current. A move that fails leaves the cursor where
    // it was.
    bool first();
    bool last();
    bool next();
    bool previous();
    // Moves to the row whose first key column holds `key`; false, staying, when there is none.
    bool moveToKey(const QVariant &key);
    // Reads the current row again. A row that is no longer there gives way to the next one
    // (or, at the end, the one before); false when the source holds no rows any more.
    bool reread();
    // True while the source still holds the current row.
    bool currentStillStored() const;

    // Leaves no row current (after a failed read).
    void clear() { forget(); }

    bool hasRow() const { return !m_row.isEmpty(); }
    bool hasPrevious() const { return m_hasPrevious; }
    bool hasNext() const { return m_hasNext; }

    bool hasColumn(const QString &column) const;
    // A column of the current row. Throws StoreError when there is no current row or no such column.
    QVariant value(const QString &column) const;

    // Inside the write transaction, before writing: throws StoreError::listingClosed() when the
    // source no longer holds the current row, and StoreError::listingChanged() when one of
    // `columns` holds another value than the current row was read with.
    void requireAsRead(const QStringList &columns) const;

    // Writes `values` (column, value) into the current row, inside the pending transaction if
    // there is one, and reads the row again. Throws StoreError, and writes nothing, unless the
    // source holds the row's first key exactly once.
    void update(const QList<QPair<QString, QVariant>> &values);

private:
    enum class Direction { Forward, Backward };
    // Runs a move; when it throws, the current row and its neighbours are as before.
    template <class Move>
    bool keepPlaceOnFailure(Move move);
    bool moveTo(const QString &sql, const QVariantList &values);
    bool forget();

    QString select(const QString &where, Direction direction) const;
    QString order(Direction direction) const;
    QString afterCurrent() const;
    QString beforeCurrent() const;
    QString atCurrent() const;
    QVariantList keyValues() const;
    QList<QPair<QString, QVariant>> currentKey() const;
    QVariantList boundaryValues() const;
    void findNeighbours();
    void requireStoredOnce(const QVariant &key) const;

    QString m_source;
    QStringList m_keys;
    QSqlRecord m_row;
    bool m_hasPrevious = false;
    bool m_hasNext = false;
};

} // namespace store
