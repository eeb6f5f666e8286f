/*
 * Moves a checked backup from .restore-new in place of DB and Pictures in a way that can be
 * completed after a crash. swapIn writes a marker file that decides the restore, then rollForward
 * renames each folder aside and its new copy in. rollForward can run again from any point it
 * stopped at. At start, finishSwap rolls a decided swap forward and drops an undecided one.
 * chooseDataFolder does this in each place the data may live before one is chosen.
 */
#include "backup/RestoreSwap.h"

#include "shell/ArchiveFile.h"
#include "backup/Backup.h"
#include "backup/BackupCommands.h"
#include "shell/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace backup {

namespace {

const QString NewFolder = QStringLiteral(".restore-new");
const QString OldFolder = QStringLiteral(".restore-old");
const QString Marker = QStringLiteral(".restore-decided");
const QStringList Swapped = {QStringLiteral("DB"), QStringLiteral("Pictures")};

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// std::rename moves a whole folder in one step and has no copy to fall back on, so a crash leaves
// the folder either at its old name or at its new one.
void renameOrFail(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BackupError(QStringLiteral("%1 cannot be moved to %2.").arg(from, to));
}

const QByteArray KeepLine = "keep ";

// The marker is written as a .part file, synced, then renamed, so it is either there whole or not
// at all; a leftover .part is deleted by finishSwap and the restore counts as undecided.
void writeMarker(const QDir &program, const QString &keepOldAs)
{
    QByteArray text = "restore\n";
    if (!keepOldAs.isEmpty())
        text += KeepLine + keepOldAs.toUtf8() + '\n';
    const QString partial = program.filePath(Marker + QStringLiteral(".part"));
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
        throw BackupError(
            QStringLiteral("The folder %1 cannot be written: %2").arg(program.path(), file.errorString()));
    file.close();
    shell::syncFile(partial);
    renameOrFail(partial, program.filePath(Marker));
    shell::syncFolder(program.path());
}

// Where the marker says the replaced data is kept; empty when it is to be deleted.
QString keptFolderIn(const QDir &program)
{
    // With no marker, or one with no keep line, the result is empty and the old copies are
    // deleted.
    QFile file(program.filePath(Marker));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The kept folder is stored relative to the program folder and resolved against it here.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(KeepLine))
            return program.filePath(QString::fromUtf8(line.mid(KeepLine.size())));
    }
    return QString();
}

bool holdsAnything(const QString &folder)
{
    // Hidden and system entries count, so a folder holding only such files is still kept.
    return !QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Step 3 from wherever it stopped: each folder is either still old (move it aside, then the
// new one in), already aside (move the new one in), or already new (nothing to do).
void rollForward(const QDir &program)
{
    for (const QString &name : Swapped) {
        const QString current = program.filePath(name);
        const QString fresh = program.filePath(NewFolder + QLatin1Char('/') + name);
        const QString aside = program.filePath(OldFolder + QLatin1Char('/') + name);
        // With no fresh copy, this folder was already moved in, so it is left alone.
        if (!exists(fresh))
            continue;
        // Still old is the case with a current folder and nothing aside; after a crash with DB
        // already aside, current is missing and only the fresh copy is moved in.
        if (exists(current) && !exists(aside)) {
            QDir().mkpath(program.filePath(OldFolder));
            renameOrFail(current, aside);
        }
        if (!exists(current))
            renameOrFail(fresh, current);
    }
    // The renames are synced before the marker goes, so the marker is never gone while the swap is
    // still only partly written.
    shell::syncFolder(program.filePath(OldFolder));
    shell::syncFolder(program.path());
    const QString kept = keptFolderIn(program);
    // When this runs again after the kept folder was moved, .restore-old is gone and holds
    // nothing, so nothing is moved twice.
    if (!kept.isEmpty() && holdsAnything(program.filePath(OldFolder)) && !exists(kept)) {
        QDir().mkpath(QFileInfo(kept).path());
        renameOrFail(program.filePath(OldFolder), kept);
        shell::syncFolder(QFileInfo(kept).path());
        shell::syncFolder(program.path());
    }
    // Leftovers are removed only after the marker; a crash in between leaves folders that
    // finishSwap's dropStaging removes at the next start.
    QFile::remove(program.filePath(Marker));
    shell::syncFolder(program.path());
    QDir(program.filePath(OldFolder)).removeRecursively();
    QDir(program.filePath(NewFolder)).removeRecursively();
}

} // namespace

QString RestoreSwap::stagingFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(NewFolder);
}

void RestoreSwap::swapIn(const QString &programFolder, const QString &keepOldAs)
{
    const QDir program(programFolder);
    // The marker decides for what the staging folder holds: it must hold all of it (another
    // start of the program over the same folder drops a staging folder it finds undecided).
    const QString staging = stagingFolder(programFolder);
    // Both DB's database and Pictures must be staged before the marker is written, or the decided
    // swap would put in half a backup.
    if (!exists(shell::Paths::databaseFileIn(staging)) || !exists(shell::Paths::picturesFolderIn(staging)))
        throw BackupError(QStringLiteral("The restore was interrupted; nothing was changed."));
    // A stale .restore-old is cleared first; otherwise rollForward would take its DB as already
    // aside and never move the fresh copy in.
    QDir(program.filePath(OldFolder)).removeRecursively();
    writeMarker(program, keepOldAs);
    rollForward(program);
}

void RestoreSwap::finishInterrupted(const QString &programFolder)
{
    finishSwap(programFolder);
    Backup::dropLeftovers(programFolder, BackupCommands::backupsFolderIn(programFolder));
}

void RestoreSwap::finishSwap(const QString &programFolder)
{
    const QDir program(programFolder);
    // A marker never renamed from .part means the restore was not decided.
    QFile::remove(program.filePath(Marker + QStringLiteral(".part")));
    if (exists(program.filePath(Marker)))
        rollForward(program);
    else
        dropStaging(programFolder);
}

shell::DataFolder::Choice RestoreSwap::chooseDataFolder(const shell::DataFolder::Places &places, QString *failure)
{
    // A failure in one folder does not stop the other from being finished or the choice being
    // made; a later folder's message replaces an earlier one in `failure`, which must not be null.
    for (const QString &folder : {places.programFolder, places.userFolder}) {
        if (folder.isEmpty())
            continue;
        try {
            finishInterrupted(folder);
        } catch (const BackupError &error) {
            *failure = error.message();
        }
    }
    return shell::DataFolder::choose(places);
}

void RestoreSwap::dropStaging(const QString &programFolder)
{
    const QDir program(programFolder);
    QDir(program.filePath(NewFolder)).removeRecursively();
    QDir(program.filePath(OldFolder)).removeRecursively();
}

} // namespace backup
