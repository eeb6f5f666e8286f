#include "backup/Backup.h"

#include "shell/Paths.h"
#include "store/Database.h"
#include "store/DatabaseCopy.h"
#include "store/DatabaseFile.h"
#include "store/Schema.h"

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
#include <QTemporaryDir>

#include <cstdio>

namespace backup {

namespace {

const QString ManifestName = QStringLiteral("manifest.json");
const QString WorkFolderPrefix = QStringLiteral(".backup-");
const QString PartialSuffix = QStringLiteral(".part");
const QString DatabaseName = QStringLiteral("DB/Kelvora.db");
const QString PicturesPrefix = QStringLiteral("Pictures/");

struct FileSum {
    qint64 size = 0;
    QByteArray sha256; // hex
};

FileSum sumOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BackupError(QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throw BackupError(QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString()));
    return {file.size(), hash.result().toHex()};
}

// Checks a database file as a restore needs it and returns its version and counts.
BackupInfo checkDatabase(const QString &path)
{
    try {
        const store::DatabaseFile db(path);
        const QString integrity = db.integrity();
        if (integrity != QLatin1String("ok"))
            throw BackupError(QStringLiteral("The database in the backup is damaged: %1").arg(integrity));
        BackupInfo info;
        info.schemaVersion = db.schemaVersion();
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

QJsonObject countsJson(const BackupCounts &counts)
{
    return {{QStringLiteral("estates"), counts.estates},
            {QStringLiteral("customers"), counts.customers},
            {QStringLiteral("pictures"), counts.pictures},
            {QStringLiteral("reportEntries"), counts.reportEntries}};
}

BackupCounts countsFrom(const QJsonObject &json)
{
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
    return QJsonDocument(manifest).toJson();
}

struct Manifest {
    BackupInfo info;
    QHash<QString, FileSum> files;
};

Manifest parseManifest(const QByteArray &text)
{
    const QJsonObject json = QJsonDocument::fromJson(text).object();
    if (json.value(QStringLiteral("program")).toString() != QLatin1String("Kelvora"))
        throw BackupError(QStringLiteral("The file is not a Kelvora backup."));
    Manifest manifest;
    manifest.info.programVersion = json.value(QStringLiteral("programVersion")).toString();
    manifest.info.schemaVersion = json.value(QStringLiteral("schemaVersion")).toInt();
    manifest.info.created = QDateTime::fromString(json.value(QStringLiteral("created")).toString(), Qt::ISODate);
    manifest.info.counts = countsFrom(json.value(QStringLiteral("counts")).toObject());
    for (const auto &value : json.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        manifest.files.insert(file.value(QStringLiteral("name")).toString(),
                              {file.value(QStringLiteral("size")).toInteger(-1),
                               file.value(QStringLiteral("sha256")).toString().toLatin1()});
    }
    if (!manifest.files.contains(DatabaseName))
        throw BackupError(QStringLiteral("The file is not a Kelvora backup."));
    return manifest;
}

// An entry's name as a path under the unpacking folder; refuses anything but the database
// and plain files directly in Pictures/.
QString targetFor(const QString &folder, const QString &name)
{
    if (name == DatabaseName)
        return QDir(folder).filePath(DatabaseName);
    const QString picture = name.mid(PicturesPrefix.size());
    if (name.startsWith(PicturesPrefix) && !picture.isEmpty() && !picture.contains(QLatin1Char('/'))
        && !picture.contains(QLatin1Char('\\')) && picture != QLatin1String(".") && picture != QLatin1String(".."))
        return QDir(folder).filePath(name);
    throw BackupError(QStringLiteral("The backup holds a file it should not: %1").arg(name));
}

const BackupError damaged()
{
    return BackupError(QStringLiteral("The backup is damaged: a file does not match its checksum."));
}

// One part of a piece of work, from `from` to `to` percent of it; asks to stop at every step.
class Stage {
public:
    Stage(const BackupWork &work, int from, int to)
        : m_work(work)
        , m_from(from)
        , m_to(to)
    {}
    void at(qint64 done, qint64 total) const
    {
        if (m_work.stopRequested && m_work.stopRequested())
            throw BackupStopped();
        if (m_work.progress && total > 0)
            m_work.progress(m_from + int((m_to - m_from) * qMin(done, total) / total));
    }

private:
    const BackupWork &m_work;
    int m_from;
    int m_to;
};

void unpackEntry(const QString &target, const FileSum &expected, const shell::ArchiveFile::ChunkReader &next,
                 const std::function<void(qint64 bytes)> &unpacked)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BackupError(QStringLiteral("The file %1 cannot be written: %2").arg(target, out.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    for (QByteArray chunk = next(); !chunk.isEmpty(); chunk = next()) {
        hash.addData(chunk);
        size += chunk.size();
        unpacked(chunk.size());
        if (out.write(chunk) != chunk.size())
            throw BackupError(QStringLiteral("The file %1 cannot be written: %2").arg(target, out.errorString()));
    }
    if (!out.flush())
        throw BackupError(QStringLiteral("The file %1 cannot be written: %2").arg(target, out.errorString()));
    out.close();
    if (size != expected.size || hash.result().toHex() != expected.sha256)
        throw damaged();
    shell::syncFile(target);
}

QList<QFileInfo> pictureFiles()
{
    return QDir(shell::Paths::picturesFolder()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

int Backup::knownSchemaVersion()
{
    return store::Schema::Version;
}

BackupInfo Backup::create(const QString &archivePath)
{
    return createWith(archivePath, nullptr);
}

BackupInfo Backup::create(const QString &archivePath, const BackupWork &work)
{
    return createWith(archivePath, &work);
}

BackupInfo Backup::createWith(const QString &archivePath, const BackupWork *onThread)
{
    if (!onThread && store::Database::inTransaction())
        throw BackupError(QStringLiteral("A change is being saved; back up again when it is done."));
    QTemporaryDir work(QDir(shell::Paths::dataFolder()).filePath(WorkFolderPrefix + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        throw BackupError(QStringLiteral("No room for the backup's working copy: %1").arg(work.errorString()));

    const QString copy = work.filePath(QStringLiteral("Kelvora.db"));
    try {
        if (onThread)
            store::DatabaseCopy::copy(
                shell::Paths::databaseFile(), copy,
                [stage = Stage(*onThread, 0, 30)](qint64 done, qint64 total) { stage.at(done, total); });
        else
            store::Database::copyInto(copy);
    } catch (const store::StoreError &error) {
        throw BackupError(QStringLiteral("The database cannot be copied: %1").arg(error.message()));
    }
    BackupInfo info = checkDatabase(copy);
    info.created = QDateTime::currentDateTime();
    info.programVersion = QStringLiteral(KELVORA_VERSION);

    QList<QPair<QString, FileSum>> sums{{DatabaseName, sumOf(copy)}};
    QList<shell::ArchiveEntry> entries{{DatabaseName, copy, {}, false}};
    for (const QFileInfo &picture : pictureFiles()) {
        const QString name = PicturesPrefix + picture.fileName();
        sums.append({name, sumOf(picture.absoluteFilePath())});
        entries.append({name, picture.absoluteFilePath(), {}, false});
    }
    entries.prepend({ManifestName, {}, manifestText(info, sums), false});

    const QString partial = archivePath + PartialSuffix;
    try {
        if (onThread) {
            qint64 total = 0;
            for (const shell::ArchiveEntry &entry : std::as_const(entries))
                total += entry.sourceFile.isEmpty() ? entry.data.size() : QFileInfo(entry.sourceFile).size();
            const Stage stage(*onThread, 30, 65);
            shell::ArchiveFile::write(partial, entries, [&](qint64 written) { stage.at(written, total); });
            const BackupWork check{[&](int percent) { Stage(*onThread, 65, 100).at(percent, 100); },
                                   onThread->stopRequested};
            unpackVerified(partial, work.filePath(QStringLiteral("check")), check);
        } else {
            shell::ArchiveFile::write(partial, entries);
            unpackVerified(partial, work.filePath(QStringLiteral("check")));
        }
    } catch (const BackupError &) {
        QFile::remove(partial);
        throw;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(archivePath).constData()) != 0) {
        QFile::remove(partial);
        throw BackupError(QStringLiteral("The backup cannot be saved as %1.").arg(archivePath));
    }
    shell::syncFolder(QFileInfo(archivePath).absolutePath());
    return info;
}

BackupInfo Backup::unpackVerified(const QString &archivePath, const QString &folder, const BackupWork &work)
{
    const Manifest manifest = parseManifest(shell::ArchiveFile::entry(archivePath, ManifestName));
    qint64 total = 0;
    for (const FileSum &sum : manifest.files)
        total += qMax<qint64>(0, sum.size);
    qint64 done = 0;
    const Stage stage(work, 0, 100);
    const auto madeProgress = [&](qint64 bytes) { stage.at(done += bytes, total); };
    if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("DB")))
        || !QDir().mkpath(QDir(folder).filePath(QStringLiteral("Pictures"))))
        throw BackupError(QStringLiteral("The folder %1 cannot be written.").arg(folder));

    QSet<QString> unpacked;
    shell::ArchiveFile::read(archivePath, [&](const QString &name, const shell::ArchiveFile::ChunkReader &next) {
        if (name == ManifestName)
            return;
        const QString target = targetFor(folder, name);
        if (!manifest.files.contains(name) || unpacked.contains(name))
            throw BackupError(QStringLiteral("The backup holds a file it does not list: %1").arg(name));
        unpackEntry(target, manifest.files.value(name), next, madeProgress);
        unpacked.insert(name);
    });
    if (unpacked.size() != manifest.files.size())
        throw BackupError(QStringLiteral("The backup is incomplete: files it lists are missing."));
    shell::syncFolder(QDir(folder).filePath(QStringLiteral("DB")));
    shell::syncFolder(QDir(folder).filePath(QStringLiteral("Pictures")));

    stage.at(total, total);
    BackupInfo found = checkDatabase(QDir(folder).filePath(DatabaseName));
    if (found.schemaVersion != manifest.info.schemaVersion || !(found.counts == manifest.info.counts))
        throw BackupError(QStringLiteral("The backup is damaged: its database does not match its manifest."));
    return manifest.info;
}

void Backup::dropLeftovers(const QString &dataFolder, const QString &archivesFolder)
{
    const QDir data(dataFolder);
    for (const QString &work : data.entryList({WorkFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden))
        QDir(data.filePath(work)).removeRecursively();
    QDirIterator partials(archivesFolder, {QLatin1Char('*') + PartialSuffix}, QDir::Files | QDir::Hidden,
                          QDirIterator::Subdirectories);
    while (partials.hasNext())
        QFile::remove(partials.next());
}

QString Backup::describe(const BackupInfo &info)
{
    return QStringLiteral("Made on %1\nEstates: %2\nCustomers: %3\nPictures: %4\nSold or rented records: %5")
        .arg(QLocale().toString(info.created, QLocale::ShortFormat))
        .arg(info.counts.estates)
        .arg(info.counts.customers)
        .arg(info.counts.pictures)
        .arg(info.counts.reportEntries);
}

} // namespace backup
