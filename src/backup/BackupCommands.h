#pragma once

#include "backup/Backup.h"

#include <QString>
#include <functional>

class QWidget;

namespace backup {

// The Tools menu's backup and restore, with their questions and messages.
class BackupCommands {
public:
    static void backUpNow(QWidget *parent);
    static void restore(QWidget *parent);

    // Where backups are kept: Backups/ beside DB/ and Pictures/.
    static QString backupsFolder();
    static QString backupsFolderIn(const QString &dataFolder);
    static QString timestampedName(const QString &prefix);

    // A restore from `archive`: unpacked and checked beside the data, shown to `confirm`
    // (false stops it), the current data saved as a backup of its own, `beforeSwap` run
    // (to close what reads the data), then swapped in. False when not confirmed.
    // Throws BackupError or store::StoreError; a failure leaves the data as it was.
    static bool restoreFrom(const QString &archive, const std::function<bool(const BackupInfo &)> &confirm,
                            const std::function<void()> &beforeSwap = {});
};

} // namespace backup
