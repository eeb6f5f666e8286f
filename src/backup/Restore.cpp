#include "backup/Restore.h"

#include "backup/BackupCommands.h"
#include "backup/RestoreSwap.h"
#include "shell/DataFolder.h"
#include "shell/Paths.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace backup {

namespace {

// What is in the data folder now, as a restore has to treat it.
struct CurrentData {
    enum State { None, Sound, Unreadable } state = None;
    QString why; // of Unreadable
    qint64 databaseBytes = 0;
    qint64 pictureBytes = 0;
};

// Why the database file cannot be saved as a backup; empty when it can.
QString unreadableBecause(const QString &databaseFile)
{
    try {
        const store::DatabaseFile db(databaseFile);
        const QString integrity = db.integrity();
        if (integrity != QLatin1String("ok"))
            return QStringLiteral("the database is damaged: %1").arg(integrity);
        if (db.schemaVersion() > Backup::knownSchemaVersion())
            return QStringLiteral("the database was written by a newer Kelvora");
        if (!db.holdsProgramTables())
            return QStringLiteral("the file is not a Kelvora database");
    } catch (const store::StoreError &error) {
        return error.message();
    }
    return QString();
}

CurrentData currentDataIn(const QString &dataFolder)
{
    CurrentData current;
    const QFileInfo database(shell::Paths::databaseFileIn(dataFolder));
    if (!database.exists())
        return current;
    current.databaseBytes = database.size();
    current.pictureBytes = Backup::bytesOfFilesIn(shell::Paths::picturesFolderIn(dataFolder));
    current.why = unreadableBecause(database.filePath());
    current.state = current.why.isEmpty() ? CurrentData::Sound : CurrentData::Unreadable;
    return current;
}

// Bytes the restore writes in the data folder before the old data goes: the unpacked backup,
// the journal of bringing its database up to date, and the backup of the current data (its
// working copy and its archive).
qint64 roomNeeded(const BackupInfo &backup, const CurrentData &current)
{
    qint64 bytes = backup.bytes + backup.databaseBytes;
    if (current.state == CurrentData::Sound)
        bytes += 2 * current.databaseBytes + current.pictureBytes;
    return bytes;
}

// A folder name in the Backups folder that is not taken, relative to the data folder.
QString folderToKeepIn(const QString &dataFolder)
{
    const QDir data(dataFolder);
    const QString backups = data.relativeFilePath(BackupCommands::backupsFolderIn(dataFolder));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmmss"));
    QString name = QStringLiteral("%1/%2 %3").arg(backups, Backup::keptDataPrefix(), stamp);
    for (int number = 2; QFileInfo::exists(data.filePath(name)); ++number)
        name = QStringLiteral("%1/%2 %3 (%4)").arg(backups, Backup::keptDataPrefix(), stamp).arg(number);
    return name;
}

// Where the current data is saved first: a name not taken (two restores in one second).
QString freeBackupName(const QString &dataFolder)
{
    const QDir backups(BackupCommands::backupsFolderIn(dataFolder));
    const QString name = BackupCommands::timestampedName(QStringLiteral("Kelvora before restore"));
    QString path = backups.filePath(name);
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = backups.filePath(QStringLiteral("%1 (%2).zip").arg(name.chopped(4)).arg(number));
    return path;
}

// A part of a whole restore's progress.
Progress stage(const Progress &progress, qint64 before, qint64 total)
{
    if (!progress)
        return {};
    return [=](qint64 done, qint64) { return progress(before + done, total); };
}

void bringUpToDate(const QString &stagingFolder)
{
    try {
        store::Schema::prepareFile(shell::Paths::databaseFileIn(stagingFolder));
    } catch (const store::StoreError &error) {
        throw BackupError(QStringLiteral("The database in the backup cannot be opened by this version of Kelvora, so "
                                         "nothing was restored and the current data is as it was.\n%1")
                              .arg(error.message()));
    }
}

} // namespace

Restore::Outcome Restore::run(const QString &archive, const std::function<bool(const BackupInfo &)> &confirm,
                              const std::function<void()> &beforeSwap, const Progress &progress)
{
    const QString program = shell::Paths::dataFolder();
    // A swap that failed half-way in this session is completed, never thrown away with its
    // staging. What a backup cut off half-way left may be another program's backup under way.
    if (shell::DataFolder::usedByAnotherProgram(program))
        RestoreSwap::finishSwap(program);
    else
        RestoreSwap::finishInterrupted(program);
    Outcome outcome;
    const BackupInfo listed = Backup::manifestOf(archive);
    const CurrentData current = currentDataIn(program);
    Backup::requireFreeSpace({{program, roomNeeded(listed, current)}});

    const qint64 saving = current.state == CurrentData::Sound ? 3 * (current.databaseBytes + current.pictureBytes) : 0;
    const qint64 total = listed.bytes + saving;
    const QString staging = RestoreSwap::stagingFolder(program);
    QString keepOldAs;
    try {
        outcome.info = Backup::unpackVerified(archive, staging, stage(progress, 0, total));
        bringUpToDate(staging);
        if (!confirm(outcome.info)) {
            RestoreSwap::dropStaging(program);
            return outcome;
        }
        if (current.state == CurrentData::Sound) {
            QDir().mkpath(BackupCommands::backupsFolderIn(program));
            outcome.savedFirst = freeBackupName(program);
            try {
                Backup::create(outcome.savedFirst, Replace::Refused, stage(progress, listed.bytes, total));
            } catch (const BackupCancelled &) {
                throw;
            } catch (const BackupError &error) {
                throw BackupError(QStringLiteral("The current data could not be saved first, so nothing was "
                                                 "restored.\n%1")
                                      .arg(error.message()));
            }
        } else if (current.state == CurrentData::Unreadable) {
            keepOldAs = folderToKeepIn(program);
            outcome.keptWhole = QDir(program).filePath(keepOldAs);
            outcome.whyKept = current.why;
        }
        if (beforeSwap)
            beforeSwap();
    } catch (...) {
        RestoreSwap::dropStaging(program);
        throw;
    }
    // Once decided, a swap that stops half-way is completed at the next start, never undone.
    store::Database::close();
    RestoreSwap::swapIn(program, keepOldAs);
    store::Database::connection();
    outcome.restored = true;
    return outcome;
}

QString Restore::doneText(const Outcome &outcome)
{
    QString text = QStringLiteral("The backup is restored.");
    if (!outcome.keptWhole.isEmpty())
        text += QStringLiteral("\n\nThe data it replaced could not be saved as a backup (%1). It is kept as it was in "
                               "the folder %2.")
                    .arg(outcome.whyKept, QDir::toNativeSeparators(outcome.keptWhole));
    return text;
}

} // namespace backup
