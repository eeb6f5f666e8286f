#pragma once

#include <QtGlobal>

namespace store {

class DatabaseFile;

// The rows of a desk's file copied into the program's database on a server, keys kept.
class ServerCopy {
public:
    struct Rows {
        qint64 estates = 0;
        qint64 customers = 0;
        qint64 links = 0;
        qint64 pictureRecords = 0;
        qint64 reportEntries = 0;
    };

    // True when the server database holds any row of the program's data.
    static bool serverHoldsData();
    // Copies every row of the file's tables, search keys made as they are written. Runs in
    // the caller's transaction. Throws StoreError.
    static Rows copyRows(const DatabaseFile &source);
    // Moves each key sequence past the keys the copy wrote, so new rows get new keys.
    static void moveSequencesPastKeys();
    // Moves each key sequence also past the numbers the file's own counters have given, so that
    // a key another row still names (the picture records of a closed listing) is never given
    // again.
    static void moveSequencesPastCounters(const DatabaseFile &source);
};

} // namespace store
