#pragma once

#include <QList>
#include <QString>

namespace store {

// One row of MUSTERI.
struct CustomerRecord {
    qint64 id = 0;
    QString firstName; // ISIM
    QString lastName;  // SOYAD
    QString address;   // ADRES
    QString address2;  // ADRES2
    QString phone1;    // TELEFON1
    QString phone2;    // TELEFON2
};

class Customers {
public:
    // Every customer, in the order the table yields them. Throws StoreError.
    static QList<CustomerRecord> all();
};

} // namespace store
