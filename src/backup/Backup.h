#pragma once

#include "shell/ArchiveFile.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace backup {

// A backup that cannot be written, read or trusted, in the program's own words.
using BackupError = shell::FileError;

// A backup or restore stopped on request; nothing was changed.
class BackupCancelled : public BackupError {
public:
    BackupCancelled()
        : BackupError(QStringLiteral("Cancelled; nothing was changed."))
    {}
};

// Told how far a backup or restore has got, in bytes of `total`, on the thread that does the
// work; returning false stops it (BackupCancelled is thrown, nothing is left behind).
using Progress = std::function<bool(qint64 done, qint64 total)>;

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
    qint64 bytes = 0;         // of all its files, unpacked
    qint64 databaseBytes = 0; // of its database
};

// Whether a backup may take the place of a file already at its name.
enum class Replace { Allowed, Refused };

// One archive holding a consistent copy of the database, the Pictures folder and a manifest
// (program and schema version, counts, each file's size and SHA-256). Picture names are kept
// byte for byte, whatever bytes a file name holds.
class Backup {
public:
    // Copies the program's database (a consistent copy while the program runs) and its
    // Pictures into a new archive at `archivePath`, checks the archive as a restore would,
    // and only then puts it in place. Refuses a place among the data itself (DB/ or Pictures/
    // of a data folder) and, with Replace::Refused, an existing file. Throws BackupError.
    // On the program's main thread the database is copied through the program's connection;
    // on any other thread (Back Up Now, Restore and the daily backup run on one) through a
    // connection of its own, page by page, while the program goes on saving.
    static BackupInfo create(const QString &archivePath, Replace replace = Replace::Allowed,
                             const Progress &progress = {});

    // What the manifest of `archivePath` says, read within fixed limits. Throws BackupError.
    static BackupInfo manifestOf(const QString &archivePath);

    // Unpacks `archivePath` into `folder` (DB/Kelvora.db and Pictures/) and checks it: every
    // file against the manifest while it streams, the database's integrity, a schema this
    // program knows, the counts. Throws BackupError and leaves `folder` to the caller to remove.
    static BackupInfo unpackVerified(const QString &archivePath, const QString &folder, const Progress &progress = {});

    // What backups cut off half-way left: their working folders in `dataFolder`, and their
    // unfinished archives (*.part) in `archivesFolder` and the folders below it.
    static void dropLeftovers(const QString &dataFolder, const QString &archivesFolder);

    // How the folders begin in which a restore keeps data it could not save as a backup.
    static QString keptDataPrefix();

    // The newest database version this program reads.
    static int knownSchemaVersion();

    static QString describe(const BackupInfo &info); // date and counts, for the user

    // Refuses, naming the folder and both amounts, when a disk has less free space than is to
    // be written on it: `needs` pairs a folder with the bytes to be written there.
    static void requireFreeSpace(const QList<QPair<QString, qint64>> &needs);

    // Bytes of the regular files in `folder` (not below it).
    static qint64 bytesOfFilesIn(const QString &folder);
};

} // namespace backup
