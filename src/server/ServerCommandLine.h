#pragma once

#include <QString>

namespace server {

// The command forms that set up a shared server and move a desk onto it:
//   Kelvora --create-server-database postgresql://user@host/db
//   Kelvora --copy-to postgresql://user@host/db [--data-folder DIR]
// The first makes the program's tables in an empty database; the second copies the desk's
// data and picture files into it. Each prints what it did and returns 0, or prints why it
// failed and returns non-zero.
class ServerCommandLine {
public:
    static constexpr int Failed = 1;

    static int createDatabase(const QString &address);
    // Copies the desk whose data is in `dataFolder`.
    static int copyTo(const QString &address, const QString &dataFolder);
};

} // namespace server
