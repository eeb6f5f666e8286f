#pragma once

#include <QList>
#include <QSqlQuery>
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

// The customers in key order, read a page at a time by key range, so that a list of a
// million customers reads only what it shows. The statement is prepared once and re-bound
// for every page (and prepared anew when the connection was opened anew).
class CustomerPages {
public:
    // Up to `count` customers whose key follows `afterKey`, in key order; fewer only at the
    // end of the table. Throws StoreError.
    QList<CustomerRecord> after(qint64 afterKey, int count);

private:
    QSqlQuery m_next;
};

} // namespace store
