#pragma once

#include <QString>

namespace backup {

// Puts an unpacked, checked backup in place of the program folder's DB/ and Pictures/ so that
// a crash at any moment leaves either the old or the restored data:
//   1. the backup is unpacked and checked in `.restore-new/` (nothing else is touched);
//   2. a marker file is written: from here on the restore is decided;
//   3. each of DB/ and Pictures/ is moved to `.restore-old/` and its new copy moved in, by
//      rename(2) of whole folders;
//   4. the marker is removed and the old copies deleted.
// At start, finishInterrupted() completes a decided restore (step 3 again, where it stopped)
// or drops an undecided one.
class RestoreSwap {
public:
    static QString stagingFolder(const QString &programFolder);
    // Moves the checked staging folder's data in. The database connection must be closed.
    static void swapIn(const QString &programFolder);
    static void finishInterrupted(const QString &programFolder);
    static void dropStaging(const QString &programFolder);
};

} // namespace backup
