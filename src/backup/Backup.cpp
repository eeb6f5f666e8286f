/*
 * Creates and reads zip backups of the program's data: the database plus every regular file in
 * Pictures, with a JSON manifest giving each entry's size and SHA-256. create copies the database
 * consistently into a hidden working folder, checks it and checksums every file. It then writes
 * the archive under a .part name, reads it back against the manifest and only then renames it into
 * place. unpackVerified reads the manifest first, writes each entry to its place under a target
 * folder while checking size and checksum, then compares the unpacked database with the manifest's
 * version and counts.
 */
#include "backup/Backup.h"

#include "shell/Paths.h"
#include "shell/Regional.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/DatabaseFile.h"
#include "store/Schema.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

const QString ManifestName = QStringLiteral("manifest.json");
const QString WorkFolderPrefix = QStringLiteral(".backup-");
const QString PartialSuffix = QStringLiteral(".part");
const QString DatabaseName = QStringLiteral("DB/Kelvora.db");
const QString PicturesPrefix = QStringLiteral("Pictures/");
// Pictures whose names are no UTF-8 text, or hold a backslash or a control character (which
// zip tools take for a folder separator or cannot show), are kept under this folder instead,
// named by their bytes in percent-encoding.
const QString ByteNamedPrefix = QStringLiteral("Pictures by bytes/");

// Limits of what a backup may claim, so that reading one takes bounded memory and time.
constexpr qint64 MostManifestBytes = 32 * 1024 * 1024;
// This caps each listed size at 2^40 bytes, so a manifest's sizes, and their sum in info.bytes,
// stay bounded.
constexpr qint64 MostFileBytes = qint64(1) << 40;
constexpr int MostNameBytes = 255;
constexpr qsizetype ShaHexLength = 64;
constexpr qint64 ChunkSize = 1 << 16;
// Room for the archive's own headers and directory beyond its files' bytes.
constexpr qint64 ArchiveOverhead = 1024 * 1024;

// The size and lowercase hex SHA-256 of one file, as the manifest stores them.
struct FileSum {
    qint64 size = 0;
    QByteArray sha256; // hex
};

// name is the raw directory entry and path the full path in file-system bytes; both stay bytes, so
// names that are not valid text still round-trip.
struct PictureFile {
    QByteArray name; // as the file system holds it
    QByteArray path;
    qint64 size = 0;
};

// Counts bytes done for a Progress and stops the work when it says so.
class Tally {
public:
    // The Progress is held by reference, so it must outlive the Tally; in this file both live
    // inside one call of create or unpackVerified.
    Tally(const Progress &progress, qint64 total)
        : m_progress(progress)
        , m_total(total)
    {}
    void add(qint64 bytes)
    {
        m_done += bytes;
        // The done count is capped at total for the callback, since estimates can fall short, and
        // a false return from progress aborts the work with BackupCancelled.
        if (m_progress && !m_progress(std::min(m_done, m_total), m_total))
            throw BackupCancelled();
    }
    // The bytes still to come, once they are known better than at the start.
    void expectMore(qint64 bytes) { m_total = m_done + bytes; }

private:
    const Progress &m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

// Owns one POSIX descriptor and closes it on scope exit, including when a throw unwinds; copying
// is disabled so the descriptor is closed exactly once.
class LocalFile {
public:
    explicit LocalFile(int fd)
        : m_fd(fd)
    {}
    ~LocalFile() { ::close(m_fd); }
    LocalFile(const LocalFile &) = delete;
    LocalFile &operator=(const LocalFile &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

QString shown(const QByteArray &path)
{
    return QString::fromLocal8Bit(path);
}

BackupError fileFault(const QString &what, const QByteArray &path, int error)
{
    return BackupError(what.arg(shown(path), shell::systemErrorText(error)));
}

FileSum sumOf(const QByteArray &path, Tally &tally)
{
    const LocalFile file(shell::openLocal(path, O_RDONLY));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    qint64 size = 0;
    for (;;) {
        const ssize_t got = ::read(file.fd(), chunk.data(), size_t(chunk.size()));
        // A read interrupted by a signal is retried, and any other error aborts with the path and
        // the system's message.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw fileFault(QStringLiteral("The file %1 cannot be read: %2"), path, errno);
        if (got == 0)
            break;
        hash.addData(QByteArrayView(chunk.constData(), got));
        size += got;
        // Progress is counted per chunk, so a cancel takes effect within 64 KiB.
        tally.add(got);
    }
    return {size, hash.result().toHex()};
}

// Checks a database file as a restore needs it and returns its version and counts.
BackupInfo checkDatabase(const QString &path)
{
    try {
        // Store errors from opening or querying become BackupError, so callers handle one
        // exception type.
        const store::DatabaseFile db(path);
        const QString integrity = db.integrity();
        // Anything but the exact text ok from the integrity check is shown to the user as the
        // damage found.
        if (integrity != QLatin1String("ok"))
            throw BackupError(QStringLiteral("The database in the backup is damaged: %1").arg(integrity));
        BackupInfo info;
        info.schemaVersion = db.schemaVersion();
        // A newer schema version is refused, while an older one passes.
        if (info.schemaVersion > Backup::knownSchemaVersion())
            throw BackupError(QStringLiteral("The backup was made by a newer Kelvora (database version %1); this "
                                             "version reads databases up to version %2.")
                                  .arg(info.schemaVersion)
                                  .arg(Backup::knownSchemaVersion()));
        if (!db.holdsProgramTables())
            throw BackupError(QStringLiteral("The database in the backup is not a Kelvora database."));
        info.counts = {db.rowCount(QStringLiteral("EMLAK")), db.rowCount(QStringLiteral("MUSTERI")),
                       db.rowCount(QStringLiteral("RESIM")), db.rowCount(QStringLiteral("REPORT"))};
        return info;
    } catch (const store::StoreError &error) {
        throw BackupError(error.message());
    }
}

// A name as a zip tool shows it, when its bytes allow it.
bool nameIsText(QByteArrayView name)
{
    // Example: a name holding a tab byte or a backslash fails here and is stored under the
    // byte-named folder.
    if (!name.isValidUtf8())
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\\' || uchar(c) < 0x20 || uchar(c) == 0x7f; });
}

bool isFileName(const QByteArray &name)
{
    // The name must be a single path component: no slash or NUL, not . or .., and at most 255
    // bytes, so a picture can only land directly inside Pictures.
    return !name.isEmpty() && name.size() <= MostNameBytes && !name.contains('/') && !name.contains('\0') && name != "."
           && name != "..";
}

QString entryNameOf(const QByteArray &pictureName)
{
    if (nameIsText(pictureName))
        return PicturesPrefix + QString::fromUtf8(pictureName);
    // Example: a name holding a backslash between a and b becomes Pictures by bytes/a%5Cb.
    return ByteNamedPrefix + QString::fromLatin1(pictureName.toPercentEncoding());
}

// The picture file name an entry stands for; empty when the entry is no picture of a backup.
QByteArray pictureNameOf(const QString &entryName)
{
    QByteArray name;
    if (entryName.startsWith(PicturesPrefix)) {
        name = entryName.mid(PicturesPrefix.size()).toUtf8();
        if (!nameIsText(name))
            return QByteArray();
    } else if (entryName.startsWith(ByteNamedPrefix)) {
        const QByteArray encoded = entryName.mid(ByteNamedPrefix.size()).toLatin1();
        name = QByteArray::fromPercentEncoding(encoded);
        // fromPercentEncoding accepts many spellings of the same bytes, such as lowercase hex or
        // needlessly encoded letters. Re-encoding and comparing admits only the spelling create
        // writes, so two entries cannot name one file.
        if (name.toPercentEncoding() != encoded) // one spelling for each name
            return QByteArray();
    }
    return isFileName(name) ? name : QByteArray();
}

// An entry's place under the unpacking folder, in the file system's bytes; refuses anything
// but the database and plain files directly in Pictures/.
QByteArray targetFor(const QString &folder, const QString &name)
{
    const QByteArray base = QFile::encodeName(QDir(folder).absolutePath());
    if (name == DatabaseName)
        return base + '/' + DatabaseName.toUtf8();
    const QByteArray picture = pictureNameOf(name);
    if (picture.isEmpty())
        throw BackupError(QStringLiteral("The backup holds a file it should not: %1").arg(name));
    return base + "/Pictures/" + picture;
}

QList<PictureFile> pictureFiles(const QString &folder)
{
    const QByteArray path = QFile::encodeName(QDir(folder).absolutePath());
    DIR *dir = ::opendir(path.constData());
    if (!dir) {
        // An absent folder is no error and yields no files.
        if (errno == ENOENT)
            return {};
        throw fileFault(QStringLiteral("The folder %1 cannot be read: %2"), path, errno);
    }
    const int folderFd = ::dirfd(dir);
    if (folderFd < 0) {
        const int error = errno;
        ::closedir(dir);
        throw fileFault(QStringLiteral("The folder %1 cannot be read: %2"), path, error);
    }
    QList<PictureFile> files;
    // readdir tells its end and its failure apart only by errno, so it is cleared before each
    // call (a link to nowhere makes fstatat set it).
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        struct stat status{};
        // fstatat with flags 0 follows links, so a link to a regular file counts as a picture and
        // a broken link is skipped.
        const bool regularFile = name != "." && name != ".." && ::fstatat(folderFd, entry->d_name, &status, 0) == 0
                                 && S_ISREG(status.st_mode);
        if (regularFile)
            files.append({name, path + '/' + name, qint64(status.st_size)});
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throw fileFault(QStringLiteral("The folder %1 cannot be read: %2"), path, error);
    // Sorting by raw bytes gives the archive a stable order of pictures.
    std::sort(files.begin(), files.end(), [](const PictureFile &a, const PictureFile &b) { return a.name < b.name; });
    return files;
}

QJsonObject countsJson(const BackupCounts &counts)
{
    return {{QStringLiteral("estates"), counts.estates},
            {QStringLiteral("customers"), counts.customers},
            {QStringLiteral("pictures"), counts.pictures},
            {QStringLiteral("reportEntries"), counts.reportEntries}};
}

BackupCounts countsFrom(const QJsonObject &json)
{
    // A missing or non-integer count reads as -1, which then fails the comparison with the
    // unpacked database's counts.
    auto number = [&](const char *key) { return json.value(QLatin1String(key)).toInteger(-1); };
    return {number("estates"), number("customers"), number("pictures"), number("reportEntries")};
}

QByteArray manifestText(const BackupInfo &info, const QList<QPair<QString, FileSum>> &files)
{
    QJsonArray list;
    for (const auto &[name, sum] : files)
        list.append(QJsonObject{{QStringLiteral("name"), name},
                                {QStringLiteral("size"), sum.size},
                                {QStringLiteral("sha256"), QString::fromLatin1(sum.sha256)}});
    const QJsonObject manifest{{QStringLiteral("program"), QStringLiteral("Kelvora")},
                               {QStringLiteral("programVersion"), info.programVersion},
                               {QStringLiteral("schemaVersion"), info.schemaVersion},
                               {QStringLiteral("created"), info.created.toString(Qt::ISODate)},
                               {QStringLiteral("counts"), countsJson(info.counts)},
                               {QStringLiteral("files"), list}};
    return QJsonDocument(manifest).toJson(QJsonDocument::Compact);
}

struct Manifest {
    BackupInfo info;
    QHash<QString, FileSum> files;
};

BackupError notABackup()
{
    return BackupError(QStringLiteral("The file is not a Kelvora backup."));
}

bool isSha256Hex(const QByteArray &text)
{
    return text.size() == ShaHexLength && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

FileSum fileSumFrom(const QJsonObject &file, const QString &name)
{
    const FileSum sum{file.value(QStringLiteral("size")).toInteger(-1),
                      file.value(QStringLiteral("sha256")).toString().toLatin1()};
    if (sum.size < 0 || sum.size > MostFileBytes || !isSha256Hex(sum.sha256))
        throw BackupError(QStringLiteral("The backup is damaged: its list of files is wrong at %1.").arg(name));
    return sum;
}

Manifest parseManifest(const QByteArray &text)
{
    // Text that is not a JSON object yields an empty object, which fails the program check as not
    // a backup.
    const QJsonObject json = QJsonDocument::fromJson(text).object();
    if (json.value(QStringLiteral("program")).toString() != QLatin1String("Kelvora"))
        throw notABackup();
    Manifest manifest;
    manifest.info.programVersion = json.value(QStringLiteral("programVersion")).toString();
    // Missing or non-numeric fields read as empty, 0 or an invalid time; the schema version is
    // compared with the database itself after unpacking.
    manifest.info.schemaVersion = json.value(QStringLiteral("schemaVersion")).toInt();
    manifest.info.created = QDateTime::fromString(json.value(QStringLiteral("created")).toString(), Qt::ISODate);
    manifest.info.counts = countsFrom(json.value(QStringLiteral("counts")).toObject());
    for (const auto &value : json.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        const QString name = file.value(QStringLiteral("name")).toString();
        // Every listed name is checked before anything is read, so a manifest naming anything but
        // the database or a plain picture is refused up front.
        if (name != DatabaseName && pictureNameOf(name).isEmpty())
            throw BackupError(QStringLiteral("The backup holds a file it should not: %1").arg(name));
        if (manifest.files.contains(name))
            throw BackupError(QStringLiteral("The backup is damaged: it lists %1 twice.").arg(name));
        const FileSum sum = fileSumFrom(file, name);
        manifest.files.insert(name, sum);
        // info.bytes sums the listed sizes, which is the total a restore's progress counts toward.
        manifest.info.bytes += sum.size;
    }
    if (!manifest.files.contains(DatabaseName))
        throw notABackup();
    manifest.info.databaseBytes = manifest.files.value(DatabaseName).size;
    return manifest;
}

Manifest readManifest(const QString &archivePath)
{
    return parseManifest(shell::ArchiveFile::entry(archivePath, ManifestName, MostManifestBytes));
}

BackupError damaged()
{
    return BackupError(QStringLiteral("The backup is damaged: a file does not match its checksum."));
}

void writeAll(int fd, const QByteArray &bytes, const QByteArray &path)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that stores zero bytes is reported as a full disk.
        if (written <= 0)
            throw fileFault(QStringLiteral("The file %1 cannot be written: %2"), path, written < 0 ? errno : ENOSPC);
        data += written;
        left -= written;
    }
}

// Reads one entry to its end, never past the size the manifest gives it, and checks its
// SHA-256; with a file descriptor, writes it there as it goes.
void streamEntry(const shell::ArchiveFile::ChunkReader &next, const FileSum &expected, Tally &tally, int fd = -1,
                 const QByteArray &target = {})
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    // An empty chunk is taken as the end of the entry.
    for (QByteArray chunk = next(); !chunk.isEmpty(); chunk = next()) {
        size += chunk.size();
        // The size is checked per chunk, so an entry longer than listed is stopped before more of
        // it is written.
        if (size > expected.size)
            throw damaged();
        hash.addData(chunk);
        if (fd >= 0)
            writeAll(fd, chunk, target);
        tally.add(chunk.size());
    }
    if (size != expected.size || hash.result().toHex() != expected.sha256)
        throw damaged();
}

void unpackEntry(const QByteArray &target, const FileSum &expected, const shell::ArchiveFile::ChunkReader &next,
                 Tally &tally)
{
    // O_EXCL refuses an existing file, so anything already at the target stops the unpack instead
    // of being overwritten.
    const LocalFile out(shell::openLocal(target, O_WRONLY | O_CREAT | O_EXCL));
    streamEntry(next, expected, tally, out.fd(), target);
    // Each file is flushed to disk here, and the DB and Pictures folders are synced once all
    // entries are written.
    if (::fsync(out.fd()) != 0)
        throw fileFault(QStringLiteral("The file %1 cannot be saved to the disk: %2"), target, errno);
}

// Reads every entry of a finished archive back against its manifest, as a restore reads it.
void verifyArchive(const QString &archivePath, Tally &tally)
{
    const Manifest manifest = readManifest(archivePath);
    // Reading back uses the same manifest and checksum checks as an unpack, without writing
    // anything.
    QSet<QString> read;
    shell::ArchiveFile::read(archivePath, [&](const QString &name, const shell::ArchiveFile::ChunkReader &next) {
        if (name == ManifestName)
            return;
        if (!manifest.files.contains(name) || read.contains(name))
            throw BackupError(QStringLiteral("The backup holds a file it does not list: %1").arg(name));
        streamEntry(next, manifest.files.value(name), tally);
        read.insert(name);
    });
    // Counting the distinct names read catches listed files that are absent from the archive.
    if (read.size() != manifest.files.size())
        throw BackupError(QStringLiteral("The backup is incomplete: files it lists are missing."));
}

QString canonicalData()
{
    return QFileInfo(shell::Paths::dataFolder()).canonicalFilePath();
}

// A folder that holds the data itself: DB/ or Pictures/ of a data folder, or a restore's
// working copy of them.
bool holdsData(const QDir &folder)
{
    static const QStringList names = {QStringLiteral("DB"), QStringLiteral("Pictures"), QStringLiteral(".restore-new"),
                                      QStringLiteral(".restore-old")};
    QDir parent = folder;
    if (!names.contains(folder.dirName()) || !parent.cdUp())
        return false;
    // A folder counts as data when it has one of those four names and its parent is the data
    // folder, or any folder where shell::Paths finds a database file.
    return parent.path() == canonicalData() || QFileInfo::exists(shell::Paths::databaseFileIn(parent.path()));
}

void refusePlaceAmongData(const QString &archivePath)
{
    const QFileInfo target(archivePath);
    if (target.isDir())
        throw BackupError(QStringLiteral("%1 is a folder; a backup needs a file name.").arg(archivePath));
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        throw BackupError(QStringLiteral("The backup cannot be saved as %1: the folder %2 does not exist.")
                              .arg(archivePath, target.absolutePath()));
    // Walks from the target's folder up to, but not including, the root, so a backup placed
    // anywhere inside DB, Pictures or a restore's working copies is refused.
    for (QDir dir(folder); !dir.isRoot(); dir.setPath(QFileInfo(dir.path()).path())) {
        if (holdsData(dir))
            throw BackupError(QStringLiteral("The backup cannot be saved as %1: that is among Kelvora's data itself "
                                             "(%2). Choose a place outside the folders DB and Pictures.")
                                  .arg(archivePath, dir.path()));
    }
}

void putInPlace(const QString &partial, const QString &archivePath, Replace replace)
{
    const QByteArray from = QFile::encodeName(partial);
    const QByteArray to = QFile::encodeName(archivePath);
    // Replace::Allowed uses rename, which replaces an existing file; Refused uses renameat2 with
    // RENAME_NOREPLACE, which fails with EEXIST instead.
    int status = replace == Replace::Allowed
                     ? std::rename(from.constData(), to.constData())
                     : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // A file system without the no-replace rename: a hard link fails as well on an existing name.
    if (status != 0 && replace == Replace::Refused && (errno == EINVAL || errno == ENOSYS)) {
        status = ::link(from.constData(), to.constData());
        if (status == 0)
            ::unlink(from.constData());
    }
    if (status == 0)
        return;
    const int error = errno;
    // On any failure the .part file is removed, so nothing partial is left beside the target.
    QFile::remove(partial);
    if (error == EEXIST)
        throw BackupError(QStringLiteral("The file %1 already exists; it was left as it is.").arg(archivePath));
    throw fileFault(QStringLiteral("The backup cannot be saved as %1: %2"), to, error);
}

// The program's connection belongs to its main thread; a backup on another thread reads the
// file on connections of its own.
bool onProgramThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // With no application object every thread counts as the program's, so the program's own
    // connection is used.
    return !app || QThread::currentThread() == app->thread();
}

// A consistent copy of the program's database at `copy`. Throws BackupError.
void copyDatabase(const QString &copy, qint64 databaseBytes, Tally &tally)
{
    try {
        if (onProgramThread()) {
            store::Database::copyInto(copy);
            return;
        }
        qint64 copied = 0;
        store::DatabaseCopy::copy(shell::Paths::databaseFile(), copy, [&](qint64 pages, qint64 pagesInAll) {
            // Pages are turned into bytes in proportion to the file size, and only the increase is
            // added. Example: a 10 MB database at 250 of 1000 pages counts 2.5 MB, and at 500 of
            // 1000 adds 2.5 MB more.
            const qint64 bytes = pagesInAll > 0 ? databaseBytes * pages / pagesInAll : 0;
            tally.add(bytes - copied);
            copied = bytes;
        });
    } catch (const store::StoreError &error) {
        throw BackupError(QStringLiteral("The database cannot be copied: %1").arg(error.message()));
    }
}

// The folder itself, or the nearest one above it that exists (a folder still to be made).
QString existingFolderOf(const QString &folder)
{
    QFileInfo info(QDir(folder).absolutePath());
    while (!info.exists() && !info.isRoot())
        info.setFile(info.path());
    return info.absoluteFilePath();
}

} // namespace

int Backup::knownSchemaVersion()
{
    return store::DataVersion::Current;
}

qint64 Backup::bytesOfFilesIn(const QString &folder)
{
    qint64 bytes = 0;
    // Sums the regular files directly in the folder by pictureFiles' rules: links to files count,
    // while subfolders do not.
    for (const PictureFile &file : pictureFiles(folder))
        bytes += file.size;
    return bytes;
}

void Backup::requireFreeSpace(const QList<QPair<QString, qint64>> &needs)
{
    // Needs are grouped by disk, so folders on one disk must fit together. Example: 100 MB for the
    // data folder and 300 MB for the archive's folder on the same disk require 400 MB free there.
    QHash<QString, QPair<QString, qint64>> perDisk; // by the disk's root: a folder on it, bytes
    for (const auto &[folder, bytes] : needs) {
        const QString existing = existingFolderOf(folder);
        const QStorageInfo disk(existing);
        // A folder with no valid disk information is grouped under its own path.
        auto &need = perDisk[disk.isValid() ? disk.rootPath() : existing];
        if (need.first.isEmpty())
            need.first = folder;
        need.second += bytes;
    }
    for (const auto &[folder, bytes] : std::as_const(perDisk)) {
        const QStorageInfo disk(existingFolderOf(folder));
        // A disk that cannot be queried is not checked.
        if (!disk.isValid() || disk.bytesAvailable() >= bytes)
            continue;
        const QLocale locale = shell::Regional::locale();
        throw BackupError(QStringLiteral("There is not enough free space on the disk of %1: this needs about %2, and "
                                         "%3 is free. Nothing was changed. Make room on the disk and try again.")
                              .arg(QDir::toNativeSeparators(folder), locale.formattedDataSize(bytes),
                                   locale.formattedDataSize(disk.bytesAvailable())));
    }
}

BackupInfo Backup::create(const QString &archivePath, Replace replace, const Progress &progress)
{
    if (onProgramThread() && store::Database::inTransaction())
        throw BackupError(QStringLiteral("A change is being saved; back up again when it is done."));
    refusePlaceAmongData(archivePath);
    if (replace == Replace::Refused && QFileInfo::exists(archivePath))
        throw BackupError(QStringLiteral("The file %1 already exists; it was left as it is.").arg(archivePath));

    const QList<PictureFile> pictures = pictureFiles(shell::Paths::picturesFolder());
    qint64 pictureBytes = 0;
    for (const PictureFile &picture : pictures)
        pictureBytes += picture.size;
    const qint64 databaseBytes = QFileInfo(shell::Paths::databaseFile()).size();
    // The data folder needs room for the working copy of the database, and the archive's folder
    // needs the database, every picture and the archive overhead.
    requireFreeSpace({{shell::Paths::dataFolder(), databaseBytes},
                      {QFileInfo(archivePath).absolutePath(), databaseBytes + pictureBytes + ArchiveOverhead}});

    // The working folder sits in the data folder under a hidden .backup- name, which dropLeftovers
    // removes after a crash; QTemporaryDir deletes it when create returns.
    QTemporaryDir work(QDir(shell::Paths::dataFolder()).filePath(WorkFolderPrefix + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        throw BackupError(QStringLiteral("No room for the backup's working copy: %1").arg(work.errorString()));
    const QString copy = work.filePath(QStringLiteral("Kelvora.db"));
    // Each byte is read three times: for its checksum, into the archive, and back from it; a
    // copy page by page reads the database once more before.
    Tally tally(progress, (onProgramThread() ? 3 : 4) * databaseBytes + 3 * pictureBytes);
    // Example: a 10 MB database and 40 MB of pictures on a worker thread give the tally a starting
    // total of 4 × 10 + 3 × 40 = 160 MB.
    copyDatabase(copy, databaseBytes, tally);
    // The copy, not the live file, is checked and described, so the counts match what is archived.
    BackupInfo info = checkDatabase(copy);
    info.created = QDateTime::currentDateTime();
    info.programVersion = QStringLiteral(KELVORA_VERSION);
    // Once the copy's real size is known, the remaining work is re-estimated as three passes over
    // the copy and the pictures.
    tally.expectMore(3 * (QFileInfo(copy).size() + pictureBytes));
    QList<QPair<QString, FileSum>> sums{{DatabaseName, sumOf(QFile::encodeName(copy), tally)}};
    QList<shell::ArchiveEntry> entries{{DatabaseName, copy, {}, false, {}}};
    for (const PictureFile &picture : pictures) {
        const QString name = entryNameOf(picture.name);
        sums.append({name, sumOf(picture.path, tally)});
        entries.append({name, {}, {}, false, picture.path});
    }
    for (const auto &[name, sum] : std::as_const(sums)) {
        info.bytes += sum.size;
        if (name == DatabaseName)
            info.databaseBytes = sum.size;
    }
    const QByteArray manifest = manifestText(info, sums);
    // A larger manifest would exceed what readManifest accepts, so the backup is refused before
    // anything is written.
    if (manifest.size() > MostManifestBytes)
        throw BackupError(QStringLiteral("There are too many pictures (%1) for one backup.").arg(pictures.size()));
    entries.prepend({ManifestName, {}, manifest, false, {}});

    const QString partial = archivePath + PartialSuffix;
    try {
        shell::ArchiveFile::write(partial, entries, [&](qint64 bytes) { tally.add(bytes); });
        // The finished .part file is read back completely before it replaces anything.
        verifyArchive(partial, tally);
    } catch (const BackupCancelled &) {
        QFile::remove(partial);
        throw;
    } catch (const BackupError &error) {
        QFile::remove(partial);
        // The partial file is the backup under its working name; the user knows it by its own.
        throw BackupError(error.message().replace(partial, archivePath));
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    putInPlace(partial, archivePath, replace);
    shell::syncFolder(QFileInfo(archivePath).absolutePath());
    return info;
}

BackupInfo Backup::manifestOf(const QString &archivePath)
{
    return readManifest(archivePath).info;
}

BackupInfo Backup::unpackVerified(const QString &archivePath, const QString &folder, const Progress &progress)
{
    // The manifest is read and every name in it checked before any folder or file is made.
    const Manifest manifest = readManifest(archivePath);
    if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("DB")))
        || !QDir().mkpath(QDir(folder).filePath(QStringLiteral("Pictures"))))
        throw BackupError(QStringLiteral("The folder %1 cannot be written.").arg(folder));

    Tally tally(progress, manifest.info.bytes);
    QSet<QString> unpacked;
    shell::ArchiveFile::read(archivePath, [&](const QString &name, const shell::ArchiveFile::ChunkReader &next) {
        if (name == ManifestName)
            return;
        // targetFor runs before the manifest lookup, so a disallowed name is refused with its own
        // message.
        const QByteArray target = targetFor(folder, name);
        if (!manifest.files.contains(name) || unpacked.contains(name))
            throw BackupError(QStringLiteral("The backup holds a file it does not list: %1").arg(name));
        unpackEntry(target, manifest.files.value(name), next, tally);
        unpacked.insert(name);
    });
    if (unpacked.size() != manifest.files.size())
        throw BackupError(QStringLiteral("The backup is incomplete: files it lists are missing."));
    shell::syncFolder(QDir(folder).filePath(QStringLiteral("DB")));
    shell::syncFolder(QDir(folder).filePath(QStringLiteral("Pictures")));

    BackupInfo found = checkDatabase(QDir(folder).filePath(DatabaseName));
    // The version and all four counts must match the manifest, so a manifest paired with a
    // different database does not pass.
    if (found.schemaVersion != manifest.info.schemaVersion || !(found.counts == manifest.info.counts))
        throw BackupError(QStringLiteral("The backup is damaged: its database does not match its manifest."));
    return manifest.info;
}

void Backup::dropLeftovers(const QString &dataFolder, const QString &archivesFolder)
{
    const QDir data(dataFolder);
    // Every hidden .backup-* working folder in the data folder is removed whole.
    for (const QString &work : data.entryList({WorkFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden))
        QDir(data.filePath(work)).removeRecursively();
    QDirIterator partials(archivesFolder, {QLatin1Char('*') + PartialSuffix}, QDir::Files | QDir::Hidden,
                          QDirIterator::Subdirectories);
    // Data kept whole by a restore is no backup's leftover, whatever its pictures are named.
    const QString kept = QLatin1Char('/') + keptDataPrefix();
    while (partials.hasNext()) {
        const QString partial = partials.next();
        // A leading slash is added so a kept-data folder's name matches at any depth, including
        // directly under archivesFolder.
        if (!QDir(archivesFolder).relativeFilePath(partial).prepend(QLatin1Char('/')).contains(kept))
            QFile::remove(partial);
    }
}

QString Backup::keptDataPrefix()
{
    // This is the name start of the folders a restore keeps data in; dropLeftovers spares .part
    // files under them.
    return QStringLiteral("Kelvora unreadable data");
}

QString Backup::describe(const BackupInfo &info)
{
    // The date and time follow the program's regional settings.
    const QString made = shell::Regional::shortDate(info.created.date()) + QLatin1Char(' ')
                         + shell::Regional::locale().toString(info.created.time(), QLocale::ShortFormat);
    return QStringLiteral("Made on %1\nEstates: %2\nCustomers: %3\nPictures: %4\nSold or rented records: %5")
        .arg(made)
        .arg(info.counts.estates)
        .arg(info.counts.customers)
        .arg(info.counts.pictures)
        .arg(info.counts.reportEntries);
}

} // namespace backup
