/*
 * Reads customers a page at a time by key range, using one prepared, forward-only statement held
 * in the object and re-bound for each page.
 */
#include "store/Customers.h"

#include "store/Database.h"

#include <QSqlDriver>
#include <QSqlError>

namespace store {

namespace {

const QString NextCustomers =
    QStringLiteral("SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI "
                   "WHERE MUSTERI_ID > ? ORDER BY MUSTERI_ID LIMIT ?");

} // namespace

QList<CustomerRecord> CustomerPages::after(qint64 afterKey, int count)
{
    const QSqlDatabase db = Database::connection();
    // No driver means the statement was never prepared; a different driver means the connection
    // was reopened. Either way it is prepared again.
    if (!m_next.driver() || m_next.driver() != db.driver()) {
        m_next = QSqlQuery(db);
        m_next.setForwardOnly(true);
        if (!m_next.prepare(NextCustomers))
            throw Database::failure(m_next.lastError());
    }
    m_next.bindValue(0, afterKey);
    // For after(0, 50) this yields the first 50 keys above 0; the next page passes the last id
    // returned.
    m_next.bindValue(1, count);
    if (!m_next.exec())
        throw Database::failure(m_next.lastError());
    QList<CustomerRecord> customers;
    customers.reserve(count);
    while (m_next.next()) {
        customers.append({m_next.value(0).toLongLong(), m_next.value(1).toString(), m_next.value(2).toString(),
                          m_next.value(3).toString(), m_next.value(4).toString(), m_next.value(5).toString(),
                          m_next.value(6).toString()});
    }
    // Lets go of the read, so that the file is not held between pages.
    m_next.finish();
    return customers;
}

} // namespace store
