#pragma once

#include <QString>

// The columns the windows bind and show, and the estate types the program stores, named once.
namespace store {

namespace Column {
inline const QString EstateId = QStringLiteral("EMLAK_ID");
inline const QString EstateType = QStringLiteral("EMLAKTIPI");
inline const QString Address = QStringLiteral("ADRES"); // of an estate (EMLAK) or a customer (MUSTERI)
inline const QString State = QStringLiteral("IL");
inline const QString City = QStringLiteral("ILCE");
inline const QString Price = QStringLiteral("FIYATI");
inline const QString Currency = QStringLiteral("PARABIRIMI");
inline const QString Details = QStringLiteral("ACIKLAMA");
inline const QString CustomerId = QStringLiteral("MUSTERI_ID");
inline const QString FirstName = QStringLiteral("ISIM");
inline const QString LastName = QStringLiteral("SOYAD");
inline const QString Address2 = QStringLiteral("ADRES2");
inline const QString Phone1 = QStringLiteral("TELEFON1");
inline const QString Phone2 = QStringLiteral("TELEFON2");
// The estate-and-customer query names its two addresses apart.
inline const QString EstateAddress = QStringLiteral("EMLAK_ADRES");
inline const QString CustomerAddress = QStringLiteral("MUSTERI_ADRES");
} // namespace Column

namespace EstateType {
inline const QString ForRent = QStringLiteral("For Rent");
inline const QString ForSale = QStringLiteral("For Sale");
} // namespace EstateType

} // namespace store
