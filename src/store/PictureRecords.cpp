/*
 * Keeps the RESIM rows that tie picture file names to estates. add() checks the estate and inserts
 * the record within the same transaction, either the caller's pending one or its own. namesOf()
 * lists names by record key, which is the order they were added. removeOne() deletes only the
 * oldest record of a name, so duplicates of it stay.
 */
#include "store/PictureRecords.h"

#include "store/Database.h"
#include "store/EstateColumns.h"
#include "store/StoredRow.h"

#include <optional>

namespace store {

namespace {

const QString AddRecord = QStringLiteral("INSERT INTO RESIM (EMLAK_ID, RESIM) VALUES (?, ?) RETURNING ID");
const QString NamesOfEstate = QStringLiteral("SELECT RESIM FROM RESIM WHERE EMLAK_ID = ? ORDER BY ID");
const QString RemoveOneOfEstate = QStringLiteral(
    "DELETE FROM RESIM WHERE ID = (SELECT ID FROM RESIM WHERE EMLAK_ID = ? AND RESIM = ? ORDER BY ID LIMIT 1)");

// The key an INSERT ... RETURNING gives. Its statement is done before the caller commits: a
// file's transaction cannot end while a statement is still open.
qint64 keyReturnedBy(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = Database::exec(sql, values);
    // When no row comes back, the key is 0.
    const qint64 key = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return key;
}

} // namespace

qint64 PictureRecords::add(qint64 estateId, const QString &fileName)
{
    std::optional<Transaction> own;
    // Joins a pending transaction when there is one; otherwise it opens its own and commits it.
    if (!Database::inTransaction())
        own.emplace();
    // The estate check runs in the same transaction as the insert that follows.
    StoredRow::requireStored(QStringLiteral("EMLAK"), {{Column::EstateId, estateId}});
    const qint64 key = keyReturnedBy(AddRecord, {estateId, fileName});
    if (own)
        own->commit();
    return key;
}

QStringList PictureRecords::namesOf(qint64 estateId)
{
    QSqlQuery query = Database::exec(NamesOfEstate, {estateId});
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

void PictureRecords::removeOne(qint64 estateId, const QString &fileName)
{
    const QSqlQuery query = Database::exec(RemoveOneOfEstate, {estateId, fileName});
    // Nothing deleted, because the estate has no record of that name, throws noCurrentRecord().
    if (query.numRowsAffected() < 1)
        throw StoreError::noCurrentRecord();
}

} // namespace store
