#pragma once

#include <QHash>
#include <QString>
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
    // The highest key each table of the file ever gave, by table name: a listing closed on
    // the desk took its key out of the table but not out of use (its picture records keep it).
    static QHash<QString, qint64> keyCountersOf(const DatabaseFile &source);
    // Moves each key sequence past the keys the copy wrote and past the keys `givenBefore`
    // names (keyCountersOf the copied file), so new rows get keys never given before.
    static void moveSequencesPastKeys(const QHash<QString, qint64> &givenBefore = {});
};

} // namespace store
