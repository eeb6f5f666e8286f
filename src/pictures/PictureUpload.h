#pragma once

#include <QString>

namespace pictures {

// Uploads a picture for an estate: the file is kept in the Pictures folder first and its
// record written after, so no record ever names a missing or partial file. Returns the name
// the picture is kept under. Throws store::StoreError or PicturesFolder::Failure; nothing is
// recorded then, and a file this upload made is taken back.
QString uploadPicture(qint64 estateId, const QString &sourceFile);

} // namespace pictures
