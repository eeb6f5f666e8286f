/*
 * Writes a file whole or not at all. create() makes a hidden temporary file beside the target,
 * writeData appends to it with raw write calls, and commit() syncs it, checks its size, closes it
 * and renames it over the target, then syncs the folder. A failure before the rename removes the
 * temporary file and throws FileError naming the path and the system's cause. An uncommitted
 * WholeFile discards its temporary file when destroyed.
 */
#include "shell/WholeFile.h"

#include "shell/ArchiveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

namespace {

QString causeOf(int error)
{
    const QString text = systemErrorText(error);
    // The cause always ends with a full stop, so failure() reads as one finished sentence.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

// Makes the folder's list of names durable, so that a rename survives a power cut.
int syncFolderOf(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // EINVAL only says the folder cannot be synced, so it counts as success.
    return result == EINVAL ? 0 : result; // some file systems cannot sync a folder
}

} // namespace

WholeFile::WholeFile(const QString &target)
    : m_target(target)
{}

WholeFile::~WholeFile()
{
    if (!m_committed)
        discard();
}

QString WholeFile::failure(const QString &path, int error)
{
    return QStringLiteral("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), causeOf(error));
}

void WholeFile::create()
{
    // A link is written through, as editors do: the file it names gets the new content.
    if (const QFileInfo link(m_target); link.isSymLink())
        m_target = link.symLinkTarget();
    const QFileInfo target(m_target);
    // The temporary file sits in the target's folder so that the rename stays within one file
    // system. For /d/list.csv the pattern is /d/.list.csv.XXXXXX, and mkostemp rewrites the Xs in
    // place, so pattern then holds the real name.
    QByteArray pattern = QFile::encodeName(
        target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    m_fd = fd;
    m_temporary = QFile::decodeName(pattern);
    // A file written over keeps who may read it; a new one is the user's, readable by others.
    struct stat existing{};
    const bool replaces = ::stat(QFile::encodeName(m_target).constData(), &existing) == 0;
    ::fchmod(m_fd, replaces ? (existing.st_mode & 07777) : 0644);
    // Unbuffered makes every QIODevice::write reach writeData at once.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 WholeFile::readData(char *, qint64)
{
    return -1;
}

qint64 WholeFile::writeData(const char *data, qint64 size)
{
    // Once a write has failed, the error sticks and every later write fails too, until commit
    // reports it through checkWrites.
    if (m_writeError != 0)
        return -1;
    qint64 left = size;
    while (left > 0) {
        // The loop resumes after short writes and retries calls interrupted by a signal.
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            m_writeError = errno;
            setErrorString(causeOf(m_writeError));
            return -1;
        }
        data += written;
        left -= written;
        m_written += written;
    }
    return size;
}

void WholeFile::checkWrites()
{
    if (m_writeError != 0)
        fail(m_writeError);
}

void WholeFile::commit()
{
    if (m_fd < 0)
        fail(EBADF);
    checkWrites();
    if (::fsync(m_fd) != 0)
        fail(errno);
    struct stat written{};
    if (::fstat(m_fd, &written) != 0)
        fail(errno);
    // A size that differs from the counted bytes means content was lost, so nothing is renamed.
    if (written.st_size != m_written)
        fail(EIO);
    const int closed = ::close(m_fd);
    // m_fd is reset before fail can run, so discard does not close the descriptor a second time.
    m_fd = -1;
    if (closed != 0)
        fail(errno);
    QIODevice::close();
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(errno);
    // Set right after the rename: the target is already replaced, so a later folder-sync error
    // throws without discarding anything.
    m_committed = true;
    if (const int error = syncFolderOf(m_target))
        throw FileError(failure(m_target, error));
}

void WholeFile::write(const QString &target, const QByteArray &content)
{
    WholeFile file(target);
    file.create();
    // Qualified because the static write hides the inherited QIODevice overloads.
    file.QIODevice::write(content);
    file.commit();
}

void WholeFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    if (isOpen())
        QIODevice::close();
}

void WholeFile::fail(int error)
{
    discard();
    throw FileError(failure(m_target, error));
}

} // namespace shell
