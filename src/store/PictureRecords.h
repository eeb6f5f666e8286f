#pragma once

#include <QString>
#include <QStringList>

namespace store {

// The picture records of table RESIM: which picture file (by its name in the Pictures
// folder) belongs to which estate.
class PictureRecords {
public:
    // Adds a record naming `fileName` for the estate; returns the new record's key. Throws
    // StoreError, and StoreError::listingClosed() when the estate is no longer stored.
    static qint64 add(qint64 estateId, const QString &fileName);

    // The file names of the estate's records, in the order they were added. Throws StoreError.
    static QStringList namesOf(qint64 estateId);

    // Deletes one record of the estate that names `fileName` (the oldest of them); records
    // of other estates are never touched. Throws StoreError, also when there is no such record.
    static void removeOne(qint64 estateId, const QString &fileName);
};

} // namespace store
