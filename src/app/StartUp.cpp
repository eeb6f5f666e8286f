/*
 * Picks the data folder at start. It first completes any restore a crash cut short in each folder
 * the data may live in, then records the choice with shell::Paths, and marks the folder used
 * unless the choice carries an error.
 */
#include "app/StartUp.h"

#include "backup/Backup.h"
#include "backup/RestoreSwap.h"
#include "shell/Paths.h"

namespace {

// What a crash interrupted in `folder` is finished, unless another program is at work on it:
// a backup's working files or a restore's staging may then be its own.
void finishInterruptedIfAlone(const QString &folder, QString *unfinishedRestore)
{
    // An empty path, or a folder another running program is using, is skipped entirely.
    if (folder.isEmpty() || shell::DataFolder::usedByAnotherProgram(folder))
        return;
    try {
        // A failure is recorded for the caller to show; when both default folders fail, the second
        // message overwrites the first.
        backup::RestoreSwap::finishInterrupted(folder);
    } catch (const backup::BackupError &error) {
        *unfinishedRestore = error.message();
    }
}

} // namespace

shell::DataFolder::Choice chooseDataFolder(const QString &givenFolder, QString *unfinishedRestore)
{
    shell::DataFolder::Choice choice;
    if (givenFolder.isEmpty()) {
        const shell::DataFolder::Places places = shell::DataFolder::places();
        finishInterruptedIfAlone(places.programFolder, unfinishedRestore);
        finishInterruptedIfAlone(places.userFolder, unfinishedRestore);
        choice = shell::DataFolder::choose(places);
        shell::Paths::setDataFolder(choice.folder);
    } else {
        // A given folder becomes the program folder and is treated as portable, so its database
        // must already exist and be writable there.
        shell::Paths::setProgramFolder(givenFolder);
        finishInterruptedIfAlone(givenFolder, unfinishedRestore);
        choice.folder = givenFolder;
        choice.portable = true;
        if (!shell::DataFolder::holdsWritableDatabase(givenFolder))
            choice.error = QStringLiteral("The folder %1 holds no database Kelvora can write (%2).")
                               .arg(givenFolder, shell::DataFolder::databaseProblem(givenFolder));
    }
    if (choice.error.isEmpty())
        shell::DataFolder::markUsed(choice.folder);
    return choice;
}
