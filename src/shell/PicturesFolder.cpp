#include "shell/PicturesFolder.h"

#include "shell/Paths.h"
#include "store/FaultWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

PicturesFolder::Failure writeFailure(int error)
{
    if (const std::optional<QString> words = store::FaultWords::forSystemError(error))
        return PicturesFolder::Failure(*words);
    return PicturesFolder::Failure(
        QStringLiteral("Cannot write into %1: %2").arg(shown(PicturesFolder::path()), systemMessage(error)));
}

void writeAll(int handle, const QByteArray &chunk)
{
    qint64 written = 0;
    while (written < chunk.size()) {
        const ssize_t n = ::write(handle, chunk.constData() + written, size_t(chunk.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw writeFailure(errno);
        written += n;
    }
}

void copyContent(QFile &from, QFile &to)
{
    QByteArray chunk;
    do {
        chunk = from.read(ChunkSize);
        if (chunk.isEmpty() && from.error() != QFileDevice::NoError)
            throw PicturesFolder::Failure(
                QStringLiteral("Cannot read %1: %2").arg(shown(from.fileName()), from.errorString()));
        writeAll(to.handle(), chunk);
    } while (!chunk.isEmpty());
    // The record written next must never name a picture that is not yet on the disk.
    if (::fsync(to.handle()) != 0)
        throw writeFailure(errno);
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

// The copy of a picture while it is written: a file without a name in the Pictures folder,
// which vanishes by itself should the program be stopped before the copy is complete; it
// gets its name only once complete. Where the file system cannot make a file without a
// name, a hidden temporary file takes its place.
class CopyInProgress {
public:
    explicit CopyInProgress(const QString &folder)
    {
        const QByteArray encoded = QFile::encodeName(folder);
        int handle = ::open(encoded.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (handle < 0) {
            m_temporaryName = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".upload-XXXXXX")));
            handle = ::mkostemp(m_temporaryName.data(), O_CLOEXEC);
        }
        if (handle < 0 || !m_file.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            const int error = errno;
            if (handle >= 0)
                ::close(handle);
            m_temporaryName.clear();
            throw PicturesFolder::Failure(
                QStringLiteral("Cannot write into %1: %2").arg(shown(folder), systemMessage(error)));
        }
    }
    ~CopyInProgress()
    {
        m_file.close();
        if (!m_temporaryName.isEmpty())
            ::unlink(m_temporaryName.constData());
    }
    CopyInProgress(const CopyInProgress &) = delete;
    CopyInProgress &operator=(const CopyInProgress &) = delete;

    QFile &file() { return m_file; }

    // Gives the complete copy its name; false (errno EEXIST) when a file has that name.
    bool nameAs(const QString &target)
    {
        const QByteArray name = QFile::encodeName(target);
        if (!m_temporaryName.isEmpty())
            return ::link(m_temporaryName.constData(), name.constData()) == 0;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_file.handle());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            return false;
        return ::linkat(m_file.handle(), "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
    }

private:
    QFile m_file;
    QByteArray m_temporaryName; // empty for a file without a name
};

} // namespace

QString PicturesFolder::path()
{
    return shell::Paths::picturesFolder();
}

QString PicturesFolder::filePath(const QString &name)
{
    return QDir(path()).filePath(name);
}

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
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        if (a.read(ChunkSize) != b.read(ChunkSize))
            return false;
    }
    return true;
}

void PicturesFolder::openSource(QFile &input)
{
    if (!QFileInfo(input.fileName()).isFile())
        throw Failure(QStringLiteral("File not found: %1").arg(shown(input.fileName())));
    if (!input.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot read %1: %2").arg(shown(input.fileName()), input.errorString()));
}

QByteArray PicturesFolder::contentOf(const QString &sourceFile)
{
    QFile input(sourceFile);
    openSource(input);
    QByteArray content = input.readAll();
    if (input.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("Cannot read %1: %2").arg(shown(sourceFile), input.errorString()));
    return content;
}

PicturesFolder::Kept PicturesFolder::keep(const QString &sourceFile)
{
    const QFileInfo source(sourceFile);
    QFile input(sourceFile);
    openSource(input);
    if (!QFileInfo(path()).isDir())
        throw Failure(QStringLiteral("Path not found: %1").arg(shown(path())));
    CopyInProgress copy(path());
    copyContent(input, copy.file());
    // The copy is private to its owner; the picture gets the permissions of its source.
    struct stat sourceStatus{};
    if (::fstat(input.handle(), &sourceStatus) == 0)
        ::fchmod(copy.file().handle(), sourceStatus.st_mode & 07777);

    for (int number = 1; number <= MostNamesTried; ++number) {
        const QString name = candidateName(source.fileName(), number);
        const QString target = filePath(name);
        if (QFileInfo::exists(target)) {
            if (sameContent(target, sourceFile))
                return {name, false};
            continue;
        }
        // Naming never replaces a file, should one have appeared under this name meanwhile.
        if (copy.nameAs(target)) {
            if (!syncFolder(path())) {
                QFile::remove(target);
                throw Failure(QStringLiteral("Cannot write into %1").arg(shown(path())));
            }
            return {name, true};
        }
        if (errno != EEXIST)
            throw Failure(QStringLiteral("Cannot write %1: %2").arg(shown(target), systemMessage(errno)));
    }
    throw Failure(QStringLiteral("No free name for %1 in %2").arg(source.fileName(), shown(path())));
}

void PicturesFolder::takeBack(const Kept &kept)
{
    if (kept.newFile)
        QFile::remove(filePath(kept.name));
}
