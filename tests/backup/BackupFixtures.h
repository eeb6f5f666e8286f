#pragma once

#include "DiskFull.h"
#include "Doubles.h"
#include "ProgramFolder.h"

#include "shell/ArchiveFile.h"
#include "shell/FileDialogs.h"
#include "app/MainForm.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace backupfixtures {

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// Everything a restore must bring back: every row of every table, and every picture file's bytes.
struct Snapshot {
    QMap<QString, QList<QVariantList>> tables;
    QMap<QString, QByteArray> pictures;
    bool operator==(const Snapshot &) const = default;
};

inline const QStringList &snapshotTables()
{
    static const QStringList tables{QStringLiteral("EMLAK"), QStringLiteral("MUSTERI"), QStringLiteral("MUSTERI_EMLAK"),
                                    QStringLiteral("RESIM"), QStringLiteral("REPORT")};
    return tables;
}

inline QString everyRowOf(const QString &table)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table);
}

inline QMap<QString, QByteArray> picturesIn(const QString &folder)
{
    QMap<QString, QByteArray> pictures;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        pictures.insert(name, readAll(dir.filePath(name)));
    return pictures;
}

inline Snapshot snapshot(testsupport::ProgramFolder &folder)
{
    Snapshot shot;
    for (const QString &table : snapshotTables())
        shot.tables.insert(table, folder.rows(everyRowOf(table)));
    shot.pictures = picturesIn(folder.picturesFolder());
    return shot;
}

// The same of any data folder, through a connection of its own that opens the database as the
// program does (a hot journal is rolled back); `integrity` gets what PRAGMA integrity_check says.
inline Snapshot snapshotOf(const QString &dataFolder, QString *integrity)
{
    Snapshot shot;
    const QString name = QStringLiteral("snapshot-of-folder");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        QUrl url = QUrl::fromLocalFile(QDir(dataFolder).filePath(QStringLiteral("DB/Kelvora.db")));
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        const bool opened = db.open();
        QSqlQuery query(db);
        if (!opened || !query.exec(QStringLiteral("PRAGMA integrity_check")) || !query.next()) {
            *integrity = db.lastError().text() + query.lastError().text();
        } else {
            *integrity = query.value(0).toString();
            for (const QString &table : snapshotTables()) {
                QList<QVariantList> rows;
                query.exec(everyRowOf(table));
                while (query.next()) {
                    QVariantList row;
                    for (int i = 0; i < query.record().count(); ++i)
                        row.append(query.value(i));
                    rows.append(row);
                }
                shot.tables.insert(table, rows);
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    shot.pictures = picturesIn(QDir(dataFolder).filePath(QStringLiteral("Pictures")));
    return shot;
}

// Two listings with pictures (one with Turkish letters in its name), a closed listing.
inline void arrangeAgency(testsupport::ProgramFolder &folder)
{
    testsupport::EstateRow flat;
    flat.type = QStringLiteral("For Rent");
    flat.address = QStringLiteral("Gül Sokak 7");
    flat.city = QStringLiteral("Şişli");
    flat.state = QStringLiteral("İstanbul");
    flat.price = store::Money::fromUnits(12500).toColumn();
    flat.currency = QStringLiteral("TRY");
    const qint64 first = folder.addListing(flat);
    const qint64 second = folder.addListing();
    folder.addReportEntry(QDate(2026, 11, 3), QStringLiteral("For Sale"), store::Money::fromUnits(90000));
    folder.addPictureRecord(first, QStringLiteral("salon ğüş.jpg"));
    folder.addPictureRecord(second, QStringLiteral("house1.jpg"));
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(char((i * 7919) % 251));
    writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("salon ğüş.jpg")), bytes);
    writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1.jpg")), QByteArray("\xff\xd8 not much", 11));
}

// Answers the file dialogs with fixed paths.
struct ChosenFiles {
    explicit ChosenFiles(const QString &file)
    {
        shell::FileDialogs::setChooser(
            [file](shell::FileDialogs::Purpose, const QString &, const QString &, const QString &) { return file; });
    }
    ~ChosenFiles() { shell::FileDialogs::setChooser({}); }
};

// Picture files by the bytes of their names, read and written below Qt, which cannot name
// every file Linux allows.
inline QMap<QByteArray, QByteArray> rawPicturesIn(const QString &folder)
{
    QMap<QByteArray, QByteArray> pictures;
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return pictures;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        QFile file;
        file.open(::open((path + '/' + name).constData(), O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly,
                  QFileDevice::AutoCloseHandle);
        pictures.insert(name, file.readAll());
    }
    ::closedir(dir);
    return pictures;
}

inline void writeRaw(const QString &folder, const QByteArray &name, const QByteArray &bytes)
{
    QFile file;
    file.open(
        ::open((QFile::encodeName(folder) + '/' + name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644),
        QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    file.write(bytes);
}

inline QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Every entry of a small archive, in order.
inline QList<shell::ArchiveEntry> entriesOf(const QString &archive)
{
    QList<shell::ArchiveEntry> entries;
    shell::ArchiveFile::read(archive, [&](const QString &name, const shell::ArchiveFile::ChunkReader &next) {
        QByteArray bytes;
        for (QByteArray chunk = next(); !chunk.isEmpty(); chunk = next())
            bytes += chunk;
        entries.append({name, {}, bytes, false});
    });
    return entries;
}

inline void rewriteArchive(const QString &archive, const QList<shell::ArchiveEntry> &entries)
{
    QFile::remove(archive);
    shell::ArchiveFile::write(archive, entries);
}

// A small tmpfs of the test's own, in a mount namespace of its own (needs CAP_SYS_ADMIN, as
// the CI runs), so that a disk really runs out of room.
class SmallDisk {
public:
    explicit SmallDisk(const char *size = "size=4m")
    {
        static const bool privateMounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        m_mounted =
            privateMounts
            && ::mount("kelvora-test", QFile::encodeName(m_mountPoint.path()).constData(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_mountPoint.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool isMounted() const { return m_mounted; }
    QString path() const { return m_mountPoint.path(); }

private:
    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
};

// No file of the process grows past `bytes` while it lives (a write past it fails as on a
// full disk).
using FileSizeLimit = testsupport::DiskFullAfter;

} // namespace backupfixtures
