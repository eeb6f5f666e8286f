#include "store/PictureRecords.h"

#include "store/Database.h"

namespace store {

namespace {

const QString AddRecord = QStringLiteral("INSERT INTO RESIM (EMLAK_ID, RESIM) VALUES (?, ?) RETURNING ID");
const QString NamesOfEstate = QStringLiteral("SELECT RESIM FROM RESIM WHERE EMLAK_ID = ? ORDER BY ID");
const QString RemoveOneOfEstate = QStringLiteral(
    "DELETE FROM RESIM WHERE ID = (SELECT ID FROM RESIM WHERE EMLAK_ID = ? AND RESIM = ? ORDER BY ID LIMIT 1)");

} // namespace

qint64 PictureRecords::add(qint64 estateId, const QString &fileName)
{
    QSqlQuery query = Database::exec(AddRecord, {estateId, fileName});
    return query.next() ? query.value(0).toLongLong() : 0;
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
    if (query.numRowsAffected() < 1)
        throw StoreError::noCurrentRecord();
}

} // namespace store
