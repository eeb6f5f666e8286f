/*
 * Keeps the agency's details in the one AGENCY row whose key is 1. read() fills the struct from
 * that row, and save() either deletes the table's rows or inserts or updates that row, inside one
 * transaction.
 */
#include "store/AgencyDetails.h"

#include "store/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace store {

namespace {

const QString ReadDetails =
    QStringLiteral("SELECT NAME, ADDRESS, PHONE, EMAIL, WEB, LOGO FROM AGENCY WHERE AGENCY_ID = 1");
// Removes every row, so an empty save leaves the table with none, whatever keys it held.
const QString RemoveDetails = QStringLiteral("DELETE FROM AGENCY");
const QString StoreDetails = QStringLiteral(
    "INSERT INTO AGENCY (AGENCY_ID, NAME, ADDRESS, PHONE, EMAIL, WEB, LOGO) VALUES (1, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (AGENCY_ID) DO UPDATE SET NAME = excluded.NAME, ADDRESS = excluded.ADDRESS, "
    "PHONE = excluded.PHONE, EMAIL = excluded.EMAIL, WEB = excluded.WEB, LOGO = excluded.LOGO");

// A text column's value; an empty text is stored as one, never as NULL.
QVariant textValue(const QString &text)
{
    // A null QString would bind as NULL; this turns it into an empty text.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// No logo is NULL; the driver would also send an empty byte array as NULL.
QVariant logoValue(const QByteArray &logo)
{
    // A typed null variant stores NULL while keeping the column's byte-array type.
    return logo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(logo);
}

} // namespace

bool AgencyDetails::isEmpty() const
{
    // Texts of only spaces count as empty, so such details are deleted rather than stored.
    return name.trimmed().isEmpty() && address.trimmed().isEmpty() && phone.trimmed().isEmpty()
           && email.trimmed().isEmpty() && web.trimmed().isEmpty() && logo.isEmpty();
}

AgencyDetails AgencyDetails::read()
{
    QSqlQuery query = Database::exec(ReadDetails);
    AgencyDetails details;
    // With no row, the default-constructed empty details are returned.
    if (!query.next())
        return details;
    details.name = query.value(0).toString();
    details.address = query.value(1).toString();
    details.phone = query.value(2).toString();
    details.email = query.value(3).toString();
    details.web = query.value(4).toString();
    details.logo = query.value(5).toByteArray();
    return details;
}

void AgencyDetails::save(const AgencyDetails &details)
{
    Transaction transaction;
    if (details.isEmpty()) {
        Database::exec(RemoveDetails);
    } else {
        Database::exec(StoreDetails, {textValue(details.name), textValue(details.address), textValue(details.phone),
                                      textValue(details.email), textValue(details.web), logoValue(details.logo)});
    }
    // Reached only when the statement above did not throw.
    transaction.commit();
}

} // namespace store
