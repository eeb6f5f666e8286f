#pragma once

#include "backup/Backup.h"

#include <QString>
#include <functional>

namespace backup {

// Puts a backup in place of the data folder's data, without a window:
//   1. the room it needs is checked first (the unpacked backup and the saved current data);
//   2. the backup is unpacked and checked beside the data, and its database opened and
//      brought up to date there, so a backup that cannot be opened is refused untouched;
//   3. `confirm` sees what the backup holds (false stops here, nothing changed);
//   4. the current data is saved as a backup of its own; when its database cannot be read
//      (damaged, empty, no database), it is kept whole in a dated folder instead, and when
//      there is none (an empty data folder, a new computer), there is nothing to save;
//   5. `beforeSwap` runs (to close what reads the data), then RestoreSwap swaps it in.
// Throws BackupError or store::StoreError; a failure before the swap leaves the data as it was.
class Restore {
public:
    struct Outcome {
        bool restored = false; // false: not confirmed
        BackupInfo info;
        QString savedFirst; // the backup the replaced data was saved as
        QString keptWhole;  // or the folder it was kept in, when it could not be saved
        QString whyKept;    // why it could not be saved
    };

    static Outcome run(const QString &archive, const std::function<bool(const BackupInfo &)> &confirm,
                       const std::function<void()> &beforeSwap = {}, const Progress &progress = {});

    // What the user is told of a finished restore.
    static QString doneText(const Outcome &outcome);
};

} // namespace backup
