#pragma once

#include <QString>

namespace pictures {

// Uploads a picture for an estate: the file is kept (PictureStore) and its record written,
// so that no record ever names a missing or partial file. Returns the name the picture is
// kept under. Throws store::StoreError or PictureStore::Failure; nothing is recorded then,
// and a file this upload made is taken back.
QString uploadPicture(qint64 estateId, const QString &sourceFile);

} // namespace pictures
