/*
 * Pages through one table or stored query by key: each move builds a SELECT with a WHERE relative
 * to the current key, key order in one direction and LIMIT 1, and reads that single row into
 * m_row. findNeighbours then runs two LIMIT 1 probes to set m_hasPrevious and m_hasNext. The WHERE
 * pieces and the values they bind are built from m_keys and the held row, so they can only be used
 * while a row is current. Every public move runs inside keepPlaceOnFailure. update counts the
 * first key, writes inside a transaction, then calls reread.
 */
#include "store/RowCursor.h"

#include "store/Database.h"
#include "store/StoredRow.h"

#include <QSqlField>
#include <optional>

namespace store {

namespace {

// Quotes each column and appends `suffix` to each one, joined by commas: keys A, B with " ASC"
// give quoted A ASC, quoted B ASC. An empty list gives an empty string.
QString joinedNames(const QStringList &columns, const QString &suffix = QString())
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted.append(quoteName(column) + suffix);
    return quoted.join(QStringLiteral(", "));
}

// Gives one ? per key for the right side of a row-value comparison; a count of 3 gives "?, ?, ?".
QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

} // namespace

RowCursor::RowCursor(const QString &source, const QStringList &keyColumns)
    : m_source(source)
    , m_keys(keyColumns)
{}

// moveTo replaces m_row before findNeighbours runs its two queries, so a throw between them would
// leave a new row with old flags. The snapshot undoes that. Only StoreError is caught, and it is
// rethrown unchanged.
template <class Move>
bool RowCursor::keepPlaceOnFailure(Move move)
{
    const QSqlRecord row = m_row;
    const bool hadPrevious = m_hasPrevious;
    const bool hadNext = m_hasNext;
    try {
        return move();
    } catch (const StoreError &) {
        m_row = row;
        m_hasPrevious = hadPrevious;
        m_hasNext = hadNext;
        throw;
    }
}

bool RowCursor::first()
{
    // With no WHERE and forward order, the lowest key is read. In an empty source moveTo returns
    // false and forget clears the row, so first returns false.
    return keepPlaceOnFailure([this] { return moveTo(select(QString(), Direction::Forward), {}) || forget(); });
}

bool RowCursor::last()
{
    return keepPlaceOnFailure([this] { return moveTo(select(QString(), Direction::Backward), {}) || forget(); });
}

bool RowCursor::next()
{
    // Without a current row there is no key to step from, so no query runs.
    if (!hasRow())
        return false;
    // When no row lies beyond, the assignment sets m_hasNext false and yields false, and the
    // current row stays.
    return keepPlaceOnFailure(
        [this] { return moveTo(select(afterCurrent(), Direction::Forward), boundaryValues()) || (m_hasNext = false); });
}

bool RowCursor::previous()
{
    if (!hasRow())
        return false;
    return keepPlaceOnFailure([this] {
        return moveTo(select(beforeCurrent(), Direction::Backward), boundaryValues()) || (m_hasPrevious = false);
    });
}

bool RowCursor::reread()
{
    // With nothing current, rereading starts over at the first row.
    if (!hasRow())
        return first();
    return keepPlaceOnFailure([this] {
        // The fallbacks run in order: the same key again; then the row after the vanished key,
        // bound from the m_row still held; then the row before; then forget, when the source is
        // empty. The nested next and previous take their own snapshots of that same row.
        return moveTo(select(atCurrent(), Direction::Forward), keyValues()) || next() || previous() || forget();
    });
}

// The source holds no rows: nothing is current. Always false.
bool RowCursor::forget()
{
    m_row = QSqlRecord();
    m_hasPrevious = m_hasNext = false;
    return false;
}

bool RowCursor::currentStillStored() const
{
    if (!hasRow())
        return false;
    // Every key column is matched by equality, so a row whose key is unchanged counts as stored
    // even if other columns changed.
    QSqlQuery &query = Database::execPrepared(
        QStringLiteral("SELECT 1 FROM ") + quoteName(m_source) + QStringLiteral(" WHERE ") + atCurrent(), keyValues());
    const bool stored = query.next();
    query.finish();
    return stored;
}

// Reads the one row `sql` finds; without one, the current row stays as it is.
bool RowCursor::moveToKey(const QVariant &key)
{
    return keepPlaceOnFailure([this, &key] {
        // Only the first key column is matched. If several rows share that value, forward order
        // picks the one with the lowest remaining keys.
        return moveTo(select(quoteName(m_keys.first()) + QStringLiteral(" = ?"), Direction::Forward), {key});
    });
}

// Reads at most one row. On none, the cursor is untouched and false is returned, so callers can
// chain fallbacks with ||. On a row, the whole record replaces m_row and both flags are
// recomputed.
bool RowCursor::moveTo(const QString &sql, const QVariantList &values)
{
    QSqlQuery &query = Database::execPrepared(sql, values);
    if (!query.next()) {
        query.finish();
        return false;
    }
    m_row = query.record();
    query.finish();
    findNeighbours();
    return true;
}

void RowCursor::findNeighbours()
{
    const QString exists = QStringLiteral("SELECT 1 FROM ") + quoteName(m_source) + QStringLiteral(" WHERE ");
    for (const auto &[where, found] :
         {std::pair{beforeCurrent(), &m_hasPrevious}, std::pair{afterCurrent(), &m_hasNext}}) {
        // Reuses beforeCurrent and afterCurrent with the new row's values, so the flags come from
        // existence checks alone; no neighbour row is read.
        QSqlQuery &query = Database::execPrepared(exists + where + QStringLiteral(" LIMIT 1"), boundaryValues());
        *found = query.next();
        query.finish();
    }
}

QString RowCursor::select(const QString &where, Direction direction) const
{
    QString sql = QStringLiteral("SELECT * FROM ") + quoteName(m_source);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Key order in the chosen direction plus LIMIT 1 makes the nearest row on that side the only
    // one read. Backward puts every key in DESC order.
    return sql + QStringLiteral(" ORDER BY ") + order(direction) + QStringLiteral(" LIMIT 1");
}

QString RowCursor::order(Direction direction) const
{
    return joinedNames(m_keys, direction == Direction::Forward ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

// The first key bounds the range, so the read starts in the first key's index; the row value
// then steps over the rows that share the first key.
QString RowCursor::afterCurrent() const
{
    if (m_keys.size() == 1)
        return quoteName(m_keys.first()) + QStringLiteral(" > ?");
    // Example with keys (A, B) and current (5, 2): A >= ? AND (A, B) > (?, ?) binds 5, 5, 2. Rows
    // (5, 3) and (6, 0) qualify; (5, 2) does not.
    return quoteName(m_keys.first()) + QStringLiteral(" >= ? AND (") + joinedNames(m_keys) + QStringLiteral(") > (")
           + placeholders(m_keys.size()) + QLatin1Char(')');
}

QString RowCursor::beforeCurrent() const
{
    if (m_keys.size() == 1)
        return quoteName(m_keys.first()) + QStringLiteral(" < ?");
    return quoteName(m_keys.first()) + QStringLiteral(" <= ? AND (") + joinedNames(m_keys) + QStringLiteral(") < (")
           + placeholders(m_keys.size()) + QLatin1Char(')');
}

QString RowCursor::atCurrent() const
{
    // "K1 = ?, K2 = ?" becomes "K1 = ? AND K2 = ?", bound by keyValues in key order.
    return joinedNames(m_keys, QStringLiteral(" = ?")).replace(QStringLiteral(", "), QStringLiteral(" AND "));
}

QVariantList RowCursor::keyValues() const
{
    QVariantList values;
    for (const QString &key : m_keys)
        values.append(value(key));
    return values;
}

QList<QPair<QString, QVariant>> RowCursor::currentKey() const
{
    QList<QPair<QString, QVariant>> key;
    for (const QString &column : m_keys)
        key.append({column, value(column)});
    return key;
}

// The values afterCurrent and beforeCurrent bind.
QVariantList RowCursor::boundaryValues() const
{
    if (m_keys.size() == 1)
        return keyValues();
    // The first key's value is bound once for the >= or <= bound, then every key follows for the
    // row-value comparison. Current (5, 2) gives 5, 5, 2.
    return QVariantList{value(m_keys.first())} + keyValues();
}

bool RowCursor::hasColumn(const QString &column) const
{
    return m_row.indexOf(column) >= 0;
}

QVariant RowCursor::value(const QString &column) const
{
    if (!hasRow())
        throw StoreError::noCurrentRecord();
    const int at = m_row.indexOf(column);
    if (at < 0)
        throw StoreError(QStringLiteral("Item not found in this collection: %1").arg(column));
    return m_row.value(at);
}

void RowCursor::requireAsRead(const QStringList &columns) const
{
    QList<QPair<QString, QVariant>> shown;
    for (const QString &column : columns)
        shown.append({column, value(column)});
    // Pairs each column with the value held since the read; the comparison with the stored row,
    // located by every key column, is left to StoredRow.
    StoredRow::requireAsShown(m_source, currentKey(), shown);
}

void RowCursor::update(const QList<QPair<QString, QVariant>> &values)
{
    if (!hasRow())
        throw StoreError::noCurrentRecord();
    // An empty list writes nothing and skips the reread.
    if (values.isEmpty())
        return;
    // The UPDATE locates its row by the first key only, so requireStoredOnce must confirm that
    // this key names exactly one row.
    const QVariant key = value(m_keys.first());
    QStringList assignments;
    QVariantList bound;
    for (const auto &[column, columnValue] : values) {
        assignments.append(quoteName(column) + QStringLiteral(" = ?"));
        bound.append(columnValue);
    }
    // The key is bound last, matching the trailing WHERE placeholder after the SET values.
    bound.append(key);
    {
        // The count and the write see the same file: no other write comes between them.
        std::optional<Transaction> own;
        // Opens its own Transaction only when none is pending; inside a caller's transaction, the
        // caller commits.
        if (!Database::inTransaction())
            own.emplace();
        requireStoredOnce(key);
        Database::execPrepared(QStringLiteral("UPDATE ") + quoteName(m_source) + QStringLiteral(" SET ")
                                   + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                   + quoteName(m_keys.first()) + QStringLiteral(" = ?"),
                               bound)
            .finish();
        if (own)
            own->commit();
    }
    // The reread refreshes the held row and both flags with the values as stored.
    reread();
}

// A save writes exactly the shown row: a key the source no longer holds would write into
// nothing, a key it holds twice (an estate linked to two customers) into more than that row.
void RowCursor::requireStoredOnce(const QVariant &key) const
{
    QSqlQuery &query =
        Database::execPrepared(QStringLiteral("SELECT count(*) FROM ") + quoteName(m_source) + QStringLiteral(" WHERE ")
                                   + quoteName(m_keys.first()) + QStringLiteral(" = ?"),
                               {key});
    // A count query that yields no row is taken as zero stored.
    const qint64 stored = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    if (stored == 0)
        throw StoreError::listingClosed();
    if (stored > 1)
        throw StoreError(
            QStringLiteral("Record %1 is stored %2 times; nothing was saved.").arg(key.toString()).arg(stored));
}

} // namespace store
