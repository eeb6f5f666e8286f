#pragma once

#include "pictures/PictureFile.h"
#include "shell/PicturesFolder.h"

#include <QString>
#include <functional>
#include <optional>

namespace pictures {

// Where the picture files are kept by name: the Pictures folder beside a desk's own database
// file, or the table PICTURE_FILE of a server database, so that every desk of an office sees
// the same pictures without a shared folder. The same rules hold for both: a kept file is
// never overwritten; a file of a taken name with the same content is used as it is, one with
// other content takes the first free name of the form "house1 (2).jpg".
class PictureStore {
public:
    using Failure = PicturesFolder::Failure;

    // Keeps the file and lets `record` write the records that name it, under the name it is
    // kept under, which is returned. When keeping or `record` fails, nothing is left that this
    // call made: on a server the file's row and the records are written in one transaction;
    // in the folder the records are written after the file is complete, and a file this call
    // made is taken back. Throws Failure, store::StoreError, or what `record` throws.
    static QString keepRecorded(const QString &sourceFile, const std::function<void(const QString &)> &record);

    // Where the kept file of that name is read from; none when there is no such file. On a
    // server its bytes are read from the database here, on the calling thread.
    // Throws store::StoreError.
    static std::optional<PictureSource> source(const QString &name);

private:
    static PicturesFolder::Kept keepOnServer(const QString &sourceFile);
};

} // namespace pictures
