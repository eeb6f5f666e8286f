#pragma once

#include "shell/DataFolder.h"

#include <QString>

namespace backup {

// Puts an unpacked, checked backup in place of the program folder's DB/ and Pictures/ so that
// a crash at any moment leaves either the old or the restored data:
//   1. the backup is unpacked and checked in `.restore-new/` (nothing else is touched);
//   2. a marker file is written: from here on the restore is decided;
//   3. each of DB/ and Pictures/ is moved to `.restore-old/` and its new copy moved in, by
//      rename(2) of whole folders;
//   4. the old copies are deleted, or kept as one folder when the marker names one (data that
//      could not be saved as a backup first), and the marker removed.
// At start, finishInterrupted() completes a decided restore (step 3 again, where it stopped)
// or drops an undecided one, and removes what a backup cut off half-way left.
class RestoreSwap {
public:
    static QString stagingFolder(const QString &programFolder);
    // Moves the checked staging folder's data in. The database connection must be closed.
    // With `keepOldAs` (a folder to be, relative to the program folder), the data replaced is
    // moved there whole instead of deleted.
    static void swapIn(const QString &programFolder, const QString &keepOldAs = QString());
    static void finishInterrupted(const QString &programFolder);
    // The restore's part of it: a decided swap completed, an undecided one dropped.
    static void finishSwap(const QString &programFolder);
    static void dropStaging(const QString &programFolder);

    // The data folder of a start. An interrupted restore is finished first in every folder the
    // data may live in, before one is chosen: half-way through, the program folder holds no
    // database for a moment and would not be taken. What could not be finished is put in
    // `failure` (the start goes on).
    static shell::DataFolder::Choice chooseDataFolder(const shell::DataFolder::Places &places, QString *failure);
};

} // namespace backup
