#include "shell/DataFolder.h"

#include "shell/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <map>
#include <unistd.h>

#ifndef KELVORA_SHARE_FROM_BIN
#define KELVORA_SHARE_FROM_BIN "../share/kelvora"
#endif

namespace shell {

namespace {

// The mark of a folder in use lies outside it, in the machine's temporary folder, named after
// the folder: the data folder holds nothing but the data.
QString inUseMark(const QString &folder)
{
    const QByteArray path = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    const QByteArray name = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(32);
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("kelvora-%1-%2.in-use").arg(::getuid()).arg(QString::fromLatin1(name)));
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// Why nothing can be written at `path`: the first part of it that exists is a file, or is on a
// read-only or full disk, or is not the user's to write.
QString whyNotWritable(const QString &path)
{
    QFileInfo existing(QDir::cleanPath(path));
    while (!existing.exists() && existing.absoluteFilePath() != existing.absolutePath())
        existing = QFileInfo(existing.absolutePath());
    if (!existing.isDir())
        return QStringLiteral("%1 is a file where a folder should be").arg(shown(existing.absoluteFilePath()));
    const QStorageInfo disk(existing.absoluteFilePath());
    if (disk.isReadOnly())
        return QStringLiteral("the disk of %1 is read-only").arg(shown(existing.absoluteFilePath()));
    if (disk.isValid() && disk.bytesAvailable() == 0)
        return QStringLiteral("the disk of %1 is full").arg(shown(existing.absoluteFilePath()));
    if (!existing.isWritable())
        return QStringLiteral("the folder %1 may not be written by this user").arg(shown(existing.absoluteFilePath()));
    return QStringLiteral("the system refused it");
}

QString shippedDatabaseBesideProgram()
{
    const QDir share(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KELVORA_SHARE_FROM_BIN)));
    const QString beside = Paths::databaseFileIn(share.absolutePath());
    if (QFileInfo::exists(beside))
        return QDir::cleanPath(beside);
    const QString found =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("kelvora/DB/Kelvora.db"));
    return found.isEmpty() ? QDir::cleanPath(beside) : found;
}

// Builds the folder under a temporary name beside it and renames it into place, so a
// start that fails half-way leaves no folder that a later start would take as prepared.
QString prepareUserFolder(const QString &userFolder, const QString &shippedDatabase)
{
    if (!QFileInfo(shippedDatabase).isReadable())
        return QStringLiteral("The database that comes with Kelvora was not found at %1.").arg(shippedDatabase);
    const QFileInfo target(userFolder);
    const QString cannotCreate = QStringLiteral("Cannot create the data folder %1: %2.");
    if (!QDir().mkpath(target.absolutePath()))
        return cannotCreate.arg(shown(target.absoluteFilePath()), whyNotWritable(target.absolutePath()));
    QTemporaryDir stage(target.absoluteFilePath() + QStringLiteral(".new-XXXXXX"));
    if (!stage.isValid())
        return cannotCreate.arg(shown(target.absoluteFilePath()), whyNotWritable(target.absolutePath()));

    const QString database = Paths::databaseFileIn(stage.path());
    QFile shipped(shippedDatabase);
    if (!QDir(stage.path()).mkpath(QStringLiteral("DB")) || !QDir(stage.path()).mkpath(QStringLiteral("Pictures")))
        return cannotCreate.arg(shown(target.absoluteFilePath()), whyNotWritable(stage.path()));
    if (!shipped.copy(database))
        return QStringLiteral("Cannot create the data folder %1: copying %2 failed: %3.")
            .arg(shown(target.absoluteFilePath()), shown(shippedDatabase),
                 QStorageInfo(stage.path()).bytesAvailable() == 0 ? QStringLiteral("the disk is full")
                                                                  : shipped.errorString());
    if (!QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                             | QFileDevice::WriteUser))
        return QStringLiteral("Cannot make %1 writable.").arg(shown(database));
    if (!QDir().rename(stage.path(), target.absoluteFilePath()))
        return cannotCreate.arg(shown(target.absoluteFilePath()), whyNotWritable(target.absoluteFilePath()));
    stage.setAutoRemove(false);
    return QString();
}

} // namespace

DataFolder::Places DataFolder::places()
{
    Places places;
    places.programFolder = Paths::programFolder();
    places.userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    places.shippedDatabase = shippedDatabaseBesideProgram();
    return places;
}

bool DataFolder::holdsWritableDatabase(const QString &folder)
{
    const QFileInfo database(Paths::databaseFileIn(folder));
    // The engine writes its journal beside the file, so the DB folder must be writable too.
    return database.isFile() && database.isWritable() && QFileInfo(database.absolutePath()).isWritable();
}

QString DataFolder::databaseProblem(const QString &folder)
{
    const QString dbFolder = QDir(folder).filePath(QStringLiteral("DB"));
    const QFileInfo database(Paths::databaseFileIn(folder));
    if (QFileInfo::exists(dbFolder) && !QFileInfo(dbFolder).isDir())
        return QStringLiteral("%1 is a file where the folder DB should be.").arg(shown(dbFolder));
    if (!database.exists())
        return QStringLiteral("The database %1 is missing: the folder %2 holds no Kelvora.db.")
            .arg(shown(database.filePath()), shown(dbFolder));
    if (!database.isFile())
        return QStringLiteral("%1 is a folder where the database file should be.").arg(shown(database.filePath()));
    if (!database.isWritable() || !QFileInfo(dbFolder).isWritable()) {
        const QStorageInfo disk(dbFolder);
        const QString cause = disk.isReadOnly() ? QStringLiteral("the disk is read-only")
                              : !database.isWritable()
                                  ? QStringLiteral("the file is read-only")
                                  : QStringLiteral("the folder %1 is read-only").arg(shown(dbFolder));
        return QStringLiteral("The database %1 cannot be written: %2.").arg(shown(database.filePath()), cause);
    }
    return QString();
}

DataFolder::Choice DataFolder::choose(const Places &places)
{
    Choice choice;
    // A program folder with a DB folder is a portable copy: its data, or a report of what is
    // wrong with it, never another folder's data.
    if (!places.programFolder.isEmpty()
        && QFileInfo::exists(QDir(places.programFolder).filePath(QStringLiteral("DB")))) {
        choice.folder = places.programFolder;
        choice.portable = true;
        choice.error = databaseProblem(places.programFolder);
        return choice;
    }
    choice.folder = places.userFolder;
    if (QFileInfo::exists(places.userFolder) && !QFileInfo(places.userFolder).isDir()) {
        choice.error =
            QStringLiteral("Cannot use the data folder %1: it is a file, not a folder.").arg(shown(places.userFolder));
        return choice;
    }
    if (QFileInfo::exists(places.userFolder))
        return choice;
    choice.error = prepareUserFolder(places.userFolder, places.shippedDatabase);
    choice.preparedNow = choice.error.isEmpty();
    return choice;
}

namespace {

// The marks this program holds, by file, open until it ends: a program's record locks belong to
// the program (its own never stand in its way) and go when it closes any descriptor of the file.
std::map<QString, int> &heldMarks()
{
    static std::map<QString, int> marks;
    return marks;
}

struct flock wholeFile(short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET; // from the start, to the end of the file (length 0)
    return lock;
}

} // namespace

bool DataFolder::usedByAnotherProgram(const QString &folder)
{
    const QString mark = inUseMark(folder);
    const auto held = heldMarks().find(mark);
    const bool ownMark = held != heldMarks().end();
    const int fd = ownMark ? held->second : ::open(QFile::encodeName(mark).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false; // never marked: no program is at work on it
    struct flock lock = wholeFile(F_WRLCK);
    const bool another = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    if (!ownMark)
        ::close(fd);
    return another;
}

void DataFolder::markUsed(const QString &folder)
{
    const QString mark = inUseMark(folder);
    if (heldMarks().count(mark))
        return;
    const int fd = ::open(QFile::encodeName(mark).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct flock lock = wholeFile(F_RDLCK);
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        ::close(fd);
        return;
    }
    heldMarks()[mark] = fd;
}

} // namespace shell
