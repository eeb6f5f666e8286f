#pragma once

#include "store/Customers.h"
#include "store/Money.h"
#include "store/ReportEntries.h"

#include <QSqlQuery>
#include <QString>
#include <optional>

namespace store {

// Writes rows brought in from another program's database, keeping their keys. Every
// statement of the import is here. The caller holds the transaction.
// An estate as another program kept it: its own key, and possibly no price.
struct ImportedEstate {
    qint64 id = 0;
    QString type;
    std::optional<Money> price;
    QString currency;
    QString details;
    QString address;
    QString state;
    QString city;
};

class ImportedRows {
public:
    // How many rows each of the five tables holds, keyed by table name. Throws StoreError.
    static QList<std::pair<QString, qint64>> rowCounts();

    // The key the next new row of EMLAK, MUSTERI or RESIM will get. Throws StoreError.
    static qint64 nextKey(const QString &table);

    // Prepares the statements on the open connection. Throws StoreError.
    ImportedRows();

    // Each add returns nothing when the row was written, or the text of the table rule
    // that refused it (a text longer than its column takes, a key already there); any
    // other failure throws StoreError.
    std::optional<QString> addEstate(const ImportedEstate &estate);
    std::optional<QString> addCustomer(const CustomerRecord &customer);
    std::optional<QString> addLink(qint64 estateId, qint64 customerId);
    std::optional<QString> addPictureRecord(qint64 id, qint64 estateId, const QString &name);
    std::optional<QString> addReportEntry(const ReportEntry &entry);

    // Makes the key counters of EMLAK, MUSTERI and RESIM continue after the given keys
    // (new rows get higher keys), never moving a counter back. Throws StoreError.
    void continueKeysAfter(qint64 estateKey, qint64 customerKey, qint64 pictureKey);

private:
    std::optional<QString> run(QSqlQuery &query, const QVariantList &values);

    QSqlQuery m_estate;
    QSqlQuery m_customer;
    QSqlQuery m_link;
    QSqlQuery m_picture;
    QSqlQuery m_report;
};

} // namespace store
