#include "pictures/PictureUpload.h"

#include "pictures/PicturesFolder.h"
#include "store/PictureRecords.h"

namespace pictures {

QString uploadPicture(qint64 estateId, const QString &sourceFile)
{
    const PicturesFolder::Kept kept = PicturesFolder::keep(sourceFile);
    try {
        store::PictureRecords::add(estateId, kept.name);
    } catch (...) {
        PicturesFolder::takeBack(kept);
        throw;
    }
    return kept.name;
}

} // namespace pictures
