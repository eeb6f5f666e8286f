#include "store/Customers.h"

#include "store/Database.h"

namespace store {

QList<CustomerRecord> Customers::all()
{
    QSqlQuery query = Database::exec(QStringLiteral(
        "SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI ORDER BY MUSTERI_ID"));
    QList<CustomerRecord> customers;
    while (query.next()) {
        customers.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                          query.value(3).toString(), query.value(4).toString(), query.value(5).toString(),
                          query.value(6).toString()});
    }
    return customers;
}

} // namespace store
