#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace store {

// The picture files of a server database, in table PICTURE_FILE: each file's bytes under its
// name, as a desk keeps them in its Pictures folder. A row is never overwritten, so every
// record that names a file keeps showing the picture it was saved with.
class PictureFileRows {
public:
    // The file's bytes; nullopt when no file has that name. Throws StoreError.
    static std::optional<QByteArray> bytes(const QString &name);

    // Whether the file of that name holds exactly `content`; nullopt when there is none.
    // Only a digest of the content travels to the server. Throws StoreError.
    static std::optional<bool> holds(const QString &name, const QByteArray &content);

    // Adds the file under `name` unless one has that name already (also one another desk adds
    // meanwhile); returns whether it was added. Throws StoreError.
    static bool add(const QString &name, const QByteArray &content);
};

} // namespace store
