#pragma once

#include "shell/ArchiveFile.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace backup {

// A backup that cannot be written, read or trusted, in the program's own words.
using BackupError = shell::FileError;

// A backup stopped because it was asked to stop; it has left nothing behind.
class BackupStopped : public BackupError {
public:
    BackupStopped()
        : BackupError(QStringLiteral("The backup was stopped."))
    {}
};

// A backup or a check of one on a thread of its own (Back Up Now, Restore, the daily backup):
// `progress` hears how far it has come (0 to 100), and `stopRequested` is asked between its
// steps; once it answers true the work throws BackupStopped.
struct BackupWork {
    std::function<void(int percent)> progress;
    std::function<bool()> stopRequested;
};

struct BackupCounts {
    qint64 estates = 0;
    qint64 customers = 0;
    qint64 pictures = 0;
    qint64 reportEntries = 0;
    bool operator==(const BackupCounts &) const = default;
};

// What a backup's manifest says about it.
struct BackupInfo {
    QDateTime created;
    QString programVersion;
    int schemaVersion = 0;
    BackupCounts counts;
};

// One archive holding a consistent copy of the database, the Pictures folder and a manifest
// (program and schema version, counts, each file's size and SHA-256).
class Backup {
public:
    // Copies the program's database (a consistent copy while the program runs) and its
    // Pictures into a new archive at `archivePath`, checks the archive as a restore would,
    // and only then puts it in place. Throws BackupError.
    static BackupInfo create(const QString &archivePath);
    // The same on a thread of its own: the database is read through a connection of its own,
    // while the program goes on saving.
    static BackupInfo create(const QString &archivePath, const BackupWork &work);

    // Unpacks `archivePath` into `folder` (DB/Kelvora.db and Pictures/) and checks it: every
    // file against the manifest, the database's integrity, a schema this program knows, the
    // counts. Throws BackupError and leaves `folder` to the caller to remove.
    static BackupInfo unpackVerified(const QString &archivePath, const QString &folder, const BackupWork &work = {});

    // What backups cut off half-way left: their working folders in `dataFolder`, and their
    // unfinished archives (*.part) in `archivesFolder` and the folders below it.
    static void dropLeftovers(const QString &dataFolder, const QString &archivesFolder);

    // The newest database version this program reads.
    static int knownSchemaVersion();

    static QString describe(const BackupInfo &info); // date and counts, for the user

private:
    static BackupInfo createWith(const QString &archivePath, const BackupWork *onThread);
};

} // namespace backup
