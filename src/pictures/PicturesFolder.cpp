/*
 * Copies a picture into the Pictures folder under a free name without ever replacing a file. keep
 * copies the source into a hidden temporary file and syncs it, then tries candidate names in turn.
 * An existing file with the same bytes is reused, one with other bytes moves on to the next
 * number, and a free name gets the temporary file renamed into it and the folder synced. takeBack
 * removes only a file that keep itself made.
 */
#include "pictures/PicturesFolder.h"

#include "shell/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Files are read and compared in pieces of this size, so memory stays small for large pictures.
constexpr qint64 ChunkSize = 64 * 1024;
constexpr int MostNamesTried = 10000;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void copyContent(QFile &from, QFile &to)
{
    QByteArray chunk;
    do {
        chunk = from.read(ChunkSize);
        // An empty chunk ends the copy; it counts as a failure only when the source reports an
        // error, and otherwise it is the end of the file.
        if (chunk.isEmpty() && from.error() != QFileDevice::NoError)
            throw PicturesFolder::Failure(QStringLiteral("Cannot read %1: %2").arg(shown(from.fileName()), from.errorString()));
        if (!chunk.isEmpty() && to.write(chunk) != chunk.size())
            throw PicturesFolder::Failure(QStringLiteral("Cannot write into %1: %2")
                                              .arg(shown(PicturesFolder::path()), to.errorString()));
    } while (!chunk.isEmpty());
    // The record written next must never name a picture that is not yet on the disk.
    if (!to.flush() || ::fsync(to.handle()) != 0)
        throw PicturesFolder::Failure(QStringLiteral("Cannot write into %1: %2")
                                          .arg(shown(PicturesFolder::path()), to.errorString()));
}

// Makes the folder's entries durable: a picture's new name is on the disk before the
// record naming it is written.
bool syncFolder(const QString &folder)
{
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = ::fsync(handle) == 0;
    ::close(handle);
    return synced;
}

} // namespace

QString PicturesFolder::path()
{
    return shell::Paths::picturesFolder();
}

QString PicturesFolder::filePath(const QString &name)
{
    return QDir(path()).filePath(name);
}

// Number 1 is the name itself. From 2 on, " (n)" goes before the last suffix: "house1.jpg" with 2
// gives "house1 (2).jpg". A name with no base or no suffix gets the mark at its end, as "README"
// with 3 gives "README (3)".
QString PicturesFolder::candidateName(const QString &name, int number)
{
    if (number <= 1)
        return name;
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString mark = QStringLiteral(" (%1)").arg(number);
    if (base.isEmpty() || info.suffix().isEmpty())
        return name + mark;
    return base + mark + QLatin1Char('.') + info.suffix();
}

bool PicturesFolder::sameContent(const QString &file, const QString &other)
{
    QFile a(file);
    QFile b(other);
    // Different sizes, or a file that cannot be opened, count as different content.
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        if (a.read(ChunkSize) != b.read(ChunkSize))
            return false;
    }
    return true;
}

PicturesFolder::Kept PicturesFolder::keep(const QString &sourceFile)
{
    const QFileInfo source(sourceFile);
    if (!source.isFile())
        throw Failure(QStringLiteral("File not found: %1").arg(shown(sourceFile)));
    if (!QFileInfo(path()).isDir())
        throw Failure(QStringLiteral("Path not found: %1").arg(shown(path())));

    QFile input(sourceFile);
    if (!input.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot read %1: %2").arg(shown(sourceFile), input.errorString()));
    // The temporary file lies in the Pictures folder itself, so the rename below moves it within
    // that folder.
    QTemporaryFile copy(QDir(path()).filePath(QStringLiteral(".upload-XXXXXX")));
    if (!copy.open())
        throw Failure(QStringLiteral("Cannot write into %1: %2").arg(shown(path()), copy.errorString()));
    copyContent(input, copy);
    // A temporary file is private to its owner; the picture gets the permissions of its source.
    copy.setPermissions(input.permissions());

    for (int number = 1; number <= MostNamesTried; ++number) {
        const QString name = candidateName(source.fileName(), number);
        const QString target = filePath(name);
        // A taken name holding the same bytes is the picture already kept, and it is returned as
        // not new.
        if (QFileInfo::exists(target)) {
            if (sameContent(target, sourceFile))
                return {name, false};
            continue;
        }
        // The rename never replaces a file, should one have appeared under this name meanwhile.
        if (copy.rename(target)) {
            // Once renamed, the file is the kept picture and must not be removed when copy goes
            // out of scope.
            copy.setAutoRemove(false);
            if (!syncFolder(path())) {
                QFile::remove(target);
                throw Failure(QStringLiteral("Cannot write into %1").arg(shown(path())));
            }
            return {name, true};
        }
        // A failed rename with the target still absent is a real write failure; if the name was
        // taken meanwhile, the next number is tried.
        if (!QFileInfo::exists(target))
            throw Failure(QStringLiteral("Cannot write %1: %2").arg(shown(target), copy.errorString()));
    }
    throw Failure(QStringLiteral("No free name for %1 in %2").arg(source.fileName(), shown(path())));
}

void PicturesFolder::takeBack(const Kept &kept)
{
    if (kept.newFile)
        QFile::remove(filePath(kept.name));
}
