#include "store/EstatesWithCustomers.h"

#include "store/Database.h"

#include <QSqlError>

namespace store {

namespace {

const QString EveryEstateSql =
    QStringLiteral("SELECT E.EMLAK_ID, E.EMLAKTIPI, E.ADRES, E.IL, E.ILCE, E.FIYATI, E.PARABIRIMI, E.ACIKLAMA, "
                   "       M.ISIM, M.SOYAD, M.ADRES, M.ADRES2, M.TELEFON1, M.TELEFON2 "
                   "  FROM EMLAK E "
                   "  LEFT JOIN MUSTERI_EMLAK L ON L.EMLAK_ID = E.EMLAK_ID "
                   "  LEFT JOIN MUSTERI M ON M.MUSTERI_ID = L.MUSTERI_ID "
                   " ORDER BY E.EMLAK_ID, M.MUSTERI_ID");

} // namespace

void EstatesWithCustomers::read(const std::function<void(const QVariantList &values)> &row)
{
    QSqlQuery query = Database::exec(EveryEstateSql);
    QVariantList values;
    while (query.next()) {
        values.clear();
        for (int field = 0; field < FieldCount; ++field)
            values.append(query.value(field));
        row(values);
    }
    if (query.lastError().isValid())
        throw Database::failure(query.lastError());
}

} // namespace store
