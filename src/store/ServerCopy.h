#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace store {

class DatabaseFile;

// The rows of a desk's file copied into the program's database on a server, keys kept.
class ServerCopy {
public:
    struct Count {
        QString rows; // what the table's rows are called (DataTable::rows)
        qint64 count = 0;
    };
    using Rows = QList<Count>;

    // True when the server database holds any row of the program's data.
    static bool serverHoldsData();
    // Copies every row of each of the program's tables the file holds, every column the program
    // describes (DataColumns), search keys made as they are written. Runs in the caller's
    // transaction. Throws StoreError.
    static Rows copyRows(const DatabaseFile &source);
    // Moves each key sequence past the keys the copy wrote, so new rows get new keys.
    static void moveSequencesPastKeys();
    // The statements that do it, for a connection of the caller's own.
    static QStringList sequencesPastKeys();
    // Moves each key sequence also past the numbers the file's own counters have given, so that
    // a key another row still names (the picture records of a closed listing) is never given
    // again.
    static void moveSequencesPastCounters(const DatabaseFile &source);
};

} // namespace store
