#pragma once

#include "store/ServerCopy.h"

#include <QString>
#include <functional>

namespace store {
class ServerAddress;
}

namespace server {

// Moves a desk onto a shared server: every row of the desk's database file, keys kept, and
// every picture file of its Pictures folder, into an empty server database made with
// --create-server-database, in one transaction. The file and the folder are only read.
class CopyToServer {
public:
    struct Counts {
        store::ServerCopy::Rows rows;
        qint64 pictureFiles = 0;
    };

    // Throws store::StoreError, having written nothing, when the server database holds
    // listings already or anything fails.
    static Counts copy(const QString &databaseFile, const QString &picturesFolder, const store::ServerAddress &server);
    static QString describe(const Counts &counts);
};

} // namespace server
