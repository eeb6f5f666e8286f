/*
 * Uploads a picture by keeping its file and, inside that keeping, adding the estate's record under
 * the name it was kept by.
 */
#include "pictures/PictureUpload.h"

#include "pictures/PictureStore.h"
#include "store/PictureRecords.h"

namespace pictures {

QString uploadPicture(qint64 estateId, const QString &sourceFile)
{
    return PictureStore::keepRecorded(sourceFile,
                                      [estateId](const QString &name) { store::PictureRecords::add(estateId, name); });
}

} // namespace pictures
