/*
 * Writes and reads zip archives through libarchive, turning each libarchive or file failure met
 * here into a FileError with a readable message. Writing passes each ArchiveEntry to writeEntry,
 * which opens its source, writes a header with the size fixed up front, then copies the bytes or
 * the file in chunks; the path form then closes the archive and fsyncs the file. Reading opens the
 * zip in seekable mode and walks the headers with nextEntry, skipping each entry's unread data
 * before the next. The free functions at the end open files by their raw bytes and flush files and
 * folders to disk.
 */
#include "shell/ArchiveFile.h"

#include "store/FaultWords.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace shell {

namespace {

// 65536 bytes: the piece size for copying source files and for chunks handed to readers, and the
// block size given to libarchive when it opens a file.
constexpr qint64 ChunkSize = 1 << 16;

// These deleters let unique_ptr free the libarchive handles and entries on every way out,
// including each thrown FileError.
struct WriterDeleter {
    void operator()(archive *a) const { archive_write_free(a); }
};
struct ReaderDeleter {
    void operator()(archive *a) const { archive_read_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry *e) const { archive_entry_free(e); }
};

// The message is `what` plus a cause: FaultWords' wording for libarchive's errno when it has one,
// else libarchive's own error text, else `what` alone.
[[noreturn]] void fail(archive *a, const QString &what)
{
    if (const std::optional<QString> words = store::FaultWords::forSystemError(archive_errno(a)))
        throw FileError(what + QStringLiteral(": ") + *words);
    const char *detail = archive_error_string(a);
    throw FileError(detail ? what + QStringLiteral(": ") + QString::fromLocal8Bit(detail) : what);
}

// Only statuses below ARCHIVE_WARN (ARCHIVE_FAILED, ARCHIVE_FATAL) throw; warnings and ARCHIVE_OK
// pass.
void check(archive *a, int status, const QString &what)
{
    if (status < ARCHIVE_WARN)
        fail(a, what);
}

// Called before each entry's header, so every entry gets the mode its own `stored` flag asks for.
void setCompression(archive *a, bool stored, const QString &failure)
{
    check(a, stored ? archive_write_zip_set_compression_store(a) : archive_write_zip_set_compression_deflate(a),
          failure);
}

// Loops because archive_write_data may accept fewer bytes than offered; a negative count throws.
void writeData(archive *a, const char *data, qint64 size, const QString &failure)
{
    while (size > 0) {
        const la_ssize_t written = archive_write_data(a, data, size_t(size));
        if (written < 0)
            fail(a, failure);
        data += written;
        size -= written;
    }
}

// The name used in messages: the raw local path decoded as local 8-bit text when set, else
// sourceFile.
QString shownName(const ArchiveEntry &item)
{
    return item.localSource.isEmpty() ? item.sourceFile : QString::fromLocal8Bit(item.localSource);
}

// Opens the entry's file, when it has one; false for an entry of bytes.
bool openSource(const ArchiveEntry &item, QFile &source)
{
    // A raw local path wins over sourceFile; the QFile takes the descriptor from openLocal and
    // closes it when it closes.
    if (!item.localSource.isEmpty()) {
        if (!source.open(openLocal(item.localSource, O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            throw FileError(
                QStringLiteral("The file %1 cannot be read: %2").arg(shownName(item), source.errorString()));
        return true;
    }
    // Neither path is set, so the entry's content is its `data` bytes.
    if (item.sourceFile.isEmpty())
        return false;
    source.setFileName(item.sourceFile);
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("The file %1 cannot be read: %2").arg(item.sourceFile, source.errorString()));
    return true;
}

void writeEntry(archive *a, const ArchiveEntry &item, const ArchiveFile::Written &written, const QString &failure)
{
    QFile source;
    const bool fromFile = openSource(item, source);
    // The size is fixed here because the header records it before any content is written.
    const qint64 size = fromFile ? source.size() : item.data.size();

    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), item.name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size);
    // Every entry gets mode 0644 and the current time, not the source file's own time.
    archive_entry_set_mtime(entry.get(), QDateTime::currentSecsSinceEpoch(), 0);
    setCompression(a, item.stored, failure);
    check(a, archive_write_header(a, entry.get()), failure);

    if (!fromFile) {
        writeData(a, item.data.constData(), item.data.size(), failure);
    } else {
        qint64 total = 0;
        // Copies in 64 KiB pieces; an empty read before atEnd is a read error. `written`, when
        // set, is told each piece's size, for file-backed entries only.
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(ChunkSize);
            if (chunk.isEmpty())
                throw FileError(
                    QStringLiteral("The file %1 cannot be read: %2").arg(shownName(item), source.errorString()));
            writeData(a, chunk.constData(), chunk.size(), failure);
            total += chunk.size();
            if (written)
                written(chunk.size());
        }
        // Catches a file that changed size after its header was written: a 100000-byte file that
        // shrinks to 90000 gives total 90000, not 100000, and throws.
        if (total != size)
            throw FileError(QStringLiteral("The file %1 changed while it was copied.").arg(shownName(item)));
    }
    check(a, archive_write_finish_entry(a), failure);
}

QString damagedText(const QString &path)
{
    return QStringLiteral("The backup %1 is damaged").arg(QFileInfo(path).fileName());
}

// Moves to the next entry's header; false at the end of the archive.
bool nextEntry(archive *a, archive_entry **entry, const QString &damaged)
{
    // ARCHIVE_EOF ends the walk; a warning still counts as a header read; anything below
    // ARCHIVE_WARN throws with the damaged-backup text.
    const int status = archive_read_next_header(a, entry);
    if (status == ARCHIVE_EOF)
        return false;
    if (status < ARCHIVE_WARN)
        fail(a, damaged);
    return true;
}

std::unique_ptr<archive, ReaderDeleter> openReader(const QString &path)
{
    std::unique_ptr<archive, ReaderDeleter> a(archive_read_new());
    // Only the seekable zip reader is enabled, so a file of any other kind fails to open and
    // throws.
    archive_read_support_format_zip_seekable(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), ChunkSize) != ARCHIVE_OK)
        fail(a.get(), QStringLiteral("The file %1 is not a readable backup").arg(QFileInfo(path).fileName()));
    return a;
}

} // namespace

// The archive is closed before syncFile, so what is flushed to disk includes everything written at
// close.
void ArchiveFile::write(const QString &path, const QList<ArchiveEntry> &entries, const Written &written)
{
    const QString failure = QStringLiteral("The file %1 cannot be written").arg(path);
    std::unique_ptr<archive, WriterDeleter> a(archive_write_new());
    check(a.get(), archive_write_set_format_zip(a.get()), failure);
    // Marks the names as UTF-8, matching the UTF-8 pathnames writeEntry sets.
    check(a.get(), archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8"), failure);
    if (archive_write_open_filename(a.get(), QFile::encodeName(path).constData()) != ARCHIVE_OK)
        fail(a.get(), failure);
    for (const ArchiveEntry &item : entries)
        writeEntry(a.get(), item, written, failure);
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        fail(a.get(), failure);
    syncFile(path);
}

void ArchiveFile::write(QIODevice &device, const QList<ArchiveEntry> &entries)
{
    const QString failure = QStringLiteral("The archive cannot be written");
    std::unique_ptr<archive, WriterDeleter> a(archive_write_new());
    check(a.get(), archive_write_set_format_zip(a.get()), failure);
    check(a.get(), archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8"), failure);
    // libarchive pads its last block unless told otherwise; a zip ends where its directory does.
    archive_write_set_bytes_in_last_block(a.get(), 1);
    // Writes each block to the device passed as client data; QIODevice::write's -1 on error
    // reaches libarchive as a failed write, which throws here as a FileError.
    const auto writeToDevice = [](archive *, void *target, const void *buffer, size_t length) -> la_ssize_t {
        return static_cast<QIODevice *>(target)->write(static_cast<const char *>(buffer), qint64(length));
    };
    if (archive_write_open2(a.get(), &device, nullptr, writeToDevice, nullptr, nullptr) != ARCHIVE_OK)
        fail(a.get(), failure);
    // No progress callback here: entries go into the device without `written` reports.
    for (const ArchiveEntry &item : entries)
        writeEntry(a.get(), item, {}, failure);
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        fail(a.get(), failure);
}

void ArchiveFile::read(const QString &path,
                       const std::function<void(const QString &name, const ChunkReader &next)> &visit)
{
    auto a = openReader(path);
    const QString damaged = damagedText(path);
    archive_entry *entry = nullptr;
    while (nextEntry(a.get(), &entry, damaged)) {
        const char *name = archive_entry_pathname_utf8(entry);
        // The reader captures `a` and `damaged` by reference, so it may be called only during this
        // visit call; each call returns up to 64 KiB, and an empty array at the entry's end.
        const ChunkReader next = [&]() {
            QByteArray chunk(ChunkSize, Qt::Uninitialized);
            const la_ssize_t got = archive_read_data(a.get(), chunk.data(), size_t(chunk.size()));
            if (got < 0)
                fail(a.get(), damaged);
            chunk.truncate(got);
            return chunk;
        };
        // An entry with no UTF-8 name reaches visit as an empty string.
        visit(name ? QString::fromUtf8(name) : QString(), next);
        // Skips whatever visit left unread, so the next header is reached however much of the
        // entry was consumed.
        if (archive_read_data_skip(a.get()) < ARCHIVE_WARN)
            fail(a.get(), damaged);
    }
}

QByteArray ArchiveFile::entry(const QString &path, const QString &name, qint64 maxSize)
{
    auto a = openReader(path);
    const QString damaged = damagedText(path);
    archive_entry *entry = nullptr;
    // Walks to the first entry whose UTF-8 name equals `name`, skipping the others' data; reaching
    // the end gives an empty array, the same as an empty entry.
    for (;;) {
        if (!nextEntry(a.get(), &entry, damaged))
            return QByteArray();
        const char *entryName = archive_entry_pathname_utf8(entry);
        if (entryName && QString::fromUtf8(entryName) == name)
            break;
        if (archive_read_data_skip(a.get()) < ARCHIVE_WARN)
            fail(a.get(), damaged);
    }
    const QString tooLarge = QStringLiteral("The file %1 is not a backup Kelvora can read: its %2 is too large.")
                                 .arg(QFileInfo(path).fileName(), name);
    // The header's size, when set, rejects a large entry before any read; the running check below
    // also covers entries whose size is unset or understated. With the default 64 MiB, exactly
    // 67108864 bytes come back and one byte more throws.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > maxSize)
        throw FileError(tooLarge);
    QByteArray content;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const la_ssize_t got = archive_read_data(a.get(), chunk.data(), size_t(chunk.size()));
        if (got < 0)
            fail(a.get(), damaged);
        if (got == 0)
            return content;
        if (content.size() + got > maxSize)
            throw FileError(tooLarge);
        content.append(chunk.constData(), got);
    }
}

QString systemErrorText(int error)
{
    // FaultWords' wording for the error number when it has one, else the C library's strerror
    // text.
    return store::FaultWords::forSystemError(error).value_or(QString::fromLocal8Bit(std::strerror(error)));
}

int openLocal(const QByteArray &path, int flags)
{
    // O_CLOEXEC is added to every caller's flags; the 0644 mode matters only when the flags create
    // the file.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileError(QStringLiteral("The file %1 cannot be opened: %2")
                            .arg(QString::fromLocal8Bit(path), systemErrorText(errno)));
    return fd;
}

void syncFile(const QString &path)
{
    // Opens read-only just to fsync; the descriptor is closed on both paths, and either failure
    // gives the same message.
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
    // Best effort: a folder that cannot be opened is passed over and the fsync result is not
    // checked, so this never throws.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace shell
