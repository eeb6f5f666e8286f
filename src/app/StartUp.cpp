#include "app/StartUp.h"

#include "backup/Backup.h"
#include "backup/RestoreSwap.h"
#include "shell/Paths.h"

shell::DataFolder::Choice chooseDataFolder(const QString &givenFolder, QString *unfinishedRestore)
{
    if (givenFolder.isEmpty()) {
        const shell::DataFolder::Choice choice =
            backup::RestoreSwap::chooseDataFolder(shell::DataFolder::places(), unfinishedRestore);
        shell::Paths::setDataFolder(choice.folder);
        return choice;
    }
    shell::Paths::setProgramFolder(givenFolder);
    try {
        backup::RestoreSwap::finishInterrupted(givenFolder);
    } catch (const backup::BackupError &error) {
        *unfinishedRestore = error.message();
    }
    shell::DataFolder::Choice choice;
    choice.folder = givenFolder;
    choice.portable = true;
    if (!shell::DataFolder::holdsWritableDatabase(givenFolder))
        choice.error = QStringLiteral("The folder %1 holds no database Kelvora can write (%2).")
                           .arg(givenFolder, shell::Paths::databaseFileIn(givenFolder));
    return choice;
}
