#pragma once

#include "store/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace store {

// What a listing's brochure page shows of the estate: its columns of EMLAK and the names of its
// picture files, in the order they were added.
struct ListingSheet {
    qint64 estateId = 0;        // EMLAK_ID
    QString type;               // EMLAKTIPI
    QString address;            // ADRES
    QString state;              // IL
    QString city;               // ILCE
    std::optional<Money> price; // FIYATI; none when the estate has no price
    QString currency;           // PARABIRIMI
    QString details;            // ACIKLAMA
    QStringList pictureNames;   // RESIM of its picture records

    // The estate as stored; none when it is no longer. Throws StoreError.
    static std::optional<ListingSheet> read(qint64 estateId);
};

} // namespace store
