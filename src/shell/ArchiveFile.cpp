#include "shell/ArchiveFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace shell {

namespace {

constexpr qint64 ChunkSize = 1 << 16;

struct WriterDeleter {
    void operator()(archive *a) const { archive_write_free(a); }
};
struct ReaderDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};

[[noreturn]] void fail(archive *a, const QString &what)
{
    const char *detail = archive_error_string(a);
    throw FileError(detail ? what + QStringLiteral(": ") + QString::fromLocal8Bit(detail) : what);
}

void check(archive *a, int status, const QString &what)
{
    if (status < ARCHIVE_WARN)
        fail(a, what);
}

void setCompression(archive *a, bool stored)
{
    check(a, stored ? archive_write_zip_set_compression_store(a) : archive_write_zip_set_compression_deflate(a),
          QStringLiteral("The archive cannot be written"));
}

void writeData(archive *a, const char *data, qint64 size)
{
    while (size > 0) {
        const la_ssize_t written = archive_write_data(a, data, size_t(size));
        if (written < 0)
            fail(a, QStringLiteral("The archive cannot be written"));
        data += written;
        size -= written;
    }
}

void writeEntry(archive *a, const ArchiveEntry &item, qint64 &writtenSoFar, const ArchiveFile::Written &written)
{
    QFile source(item.sourceFile);
    if (!item.sourceFile.isEmpty() && !source.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("The file %1 cannot be read: %2").arg(item.sourceFile, source.errorString()));
    const qint64 size = item.sourceFile.isEmpty() ? item.data.size() : source.size();

    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), item.name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_mtime(entry.get(), QDateTime::currentSecsSinceEpoch(), 0);
    setCompression(a, item.stored);
    check(a, archive_write_header(a, entry.get()), QStringLiteral("The archive cannot be written"));

    if (item.sourceFile.isEmpty()) {
        writeData(a, item.data.constData(), item.data.size());
    } else {
        qint64 total = 0;
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(ChunkSize);
            if (chunk.isEmpty())
                throw FileError(
                    QStringLiteral("The file %1 cannot be read: %2").arg(item.sourceFile, source.errorString()));
            writeData(a, chunk.constData(), chunk.size());
            total += chunk.size();
            writtenSoFar += chunk.size();
            if (written)
                written(writtenSoFar);
        }
        if (total != size)
            throw FileError(QStringLiteral("The file %1 changed while it was copied.").arg(item.sourceFile));
    }
    check(a, archive_write_finish_entry(a), QStringLiteral("The archive cannot be written"));
}

std::unique_ptr<archive, ReaderDeleter> openReader(const QString &path)
{
    std::unique_ptr<archive, ReaderDeleter> a(archive_read_new());
    archive_read_support_format_zip_seekable(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), ChunkSize) != ARCHIVE_OK)
        fail(a.get(), QStringLiteral("The file %1 is not a readable backup").arg(QFileInfo(path).fileName()));
    return a;
}

} // namespace

void ArchiveFile::write(const QString &path, const QList<ArchiveEntry> &entries, const Written &written)
{
    std::unique_ptr<archive, WriterDeleter> a(archive_write_new());
    check(a.get(), archive_write_set_format_zip(a.get()), QStringLiteral("The archive cannot be written"));
    check(a.get(), archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8"),
          QStringLiteral("The archive cannot be written"));
    if (archive_write_open_filename(a.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        fail(a.get(), QStringLiteral("The file %1 cannot be written").arg(path));
    qint64 writtenSoFar = 0;
    for (const ArchiveEntry &item : entries)
        writeEntry(a.get(), item, writtenSoFar, written);
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        fail(a.get(), QStringLiteral("The archive cannot be written"));
    syncFile(path);
}

void ArchiveFile::read(const QString &path,
                       const std::function<void(const QString &name, const ChunkReader &next)> &visit)
{
    auto a = openReader(path);
    const QString damaged = QStringLiteral("The backup %1 is damaged").arg(QFileInfo(path).fileName());
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            fail(a.get(), damaged);
        const char *name = archive_entry_pathname_utf8(entry);
        const ChunkReader next = [&]() {
            QByteArray chunk(ChunkSize, Qt::Uninitialized);
            const la_ssize_t got = archive_read_data(a.get(), chunk.data(), size_t(chunk.size()));
            if (got < 0)
                fail(a.get(), damaged);
            chunk.truncate(got);
            return chunk;
        };
        visit(name ? QString::fromUtf8(name) : QString(), next);
        if (archive_read_data_skip(a.get()) < ARCHIVE_WARN)
            fail(a.get(), damaged);
    }
}

QByteArray ArchiveFile::entry(const QString &path, const QString &name)
{
    QByteArray content;
    read(path, [&](const QString &entryName, const ChunkReader &next) {
        if (entryName != name)
            return;
        for (QByteArray chunk = next(); !chunk.isEmpty(); chunk = next())
            content += chunk;
    });
    return content;
}

void syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw FileError(QStringLiteral("The file %1 cannot be saved to the disk.").arg(path));
    }
    ::close(fd);
}

void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace shell
