#include "BackupFixtures.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "shell/ArchiveFile.h"
#include "backup/Backup.h"
#include "backup/BackupCommands.h"
#include "backup/Restore.h"
#include "backup/RestoreSwap.h"
#include "shell/Windows.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "PinnedRegional.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

using namespace backupfixtures;
using backup::Backup;
using shell::Answer;
using shell::ArchiveEntry;
using shell::ArchiveFile;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

enum class Damage {
    FlippedByte,
    Truncated,
    NewerSchema,
    NotListedFile,
    NoManifest,
    SameSizeOtherBytes,
    LargerThanListed,
    HugeManifest,
    BadListedSize,
    ClimbingName
};

const QString SmallPicture = QStringLiteral("Pictures/house1.jpg");

// A file of `size` zero bytes that takes no room on the disk.
QString zeroFile(QTemporaryDir &dir, qint64 size)
{
    const QString path = dir.filePath(QStringLiteral("zeros-%1").arg(size));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.resize(size);
    return path;
}

void editManifest(QList<ArchiveEntry> &entries, const std::function<void(QJsonObject &)> &edit)
{
    for (ArchiveEntry &entry : entries) {
        if (entry.name != QLatin1String("manifest.json"))
            continue;
        QJsonObject manifest = QJsonDocument::fromJson(entry.data).object();
        edit(manifest);
        entry.data = QJsonDocument(manifest).toJson();
    }
}

void editListedFile(QList<ArchiveEntry> &entries, const QString &name, const std::function<void(QJsonObject &)> &edit)
{
    editManifest(entries, [&](QJsonObject &manifest) {
        QJsonArray files = manifest.value(QStringLiteral("files")).toArray();
        for (qsizetype i = 0; i < files.size(); ++i) {
            QJsonObject file = files.at(i).toObject();
            if (file.value(QStringLiteral("name")).toString() == name) {
                edit(file);
                files[i] = file;
            }
        }
        manifest.insert(QStringLiteral("files"), files);
    });
}

ArchiveEntry &entryNamed(QList<ArchiveEntry> &entries, const QString &name)
{
    return *std::find_if(entries.begin(), entries.end(), [&](const ArchiveEntry &e) { return e.name == name; });
}

// Rewrites a good backup with its database's version set to `version`, the manifest kept in
// step, as a newer program would have written it.
void rewriteWithSchemaVersion(const QString &archive, int version)
{
    QTemporaryDir work;
    QMap<QString, QByteArray> files;
    ArchiveFile::read(archive, [&](const QString &name, const ArchiveFile::ChunkReader &next) {
        QByteArray bytes;
        for (QByteArray chunk = next(); !chunk.isEmpty(); chunk = next())
            bytes += chunk;
        files.insert(name, bytes);
    });
    const QString db = work.filePath(QStringLiteral("Kelvora.db"));
    writeAll(db, files.value(QStringLiteral("DB/Kelvora.db")));
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        connection.setDatabaseName(db);
        connection.open();
        QSqlQuery(connection).exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        connection.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    const QByteArray newDb = readAll(db);
    files.insert(QStringLiteral("DB/Kelvora.db"), newDb);

    QJsonObject manifest = QJsonDocument::fromJson(files.value(QStringLiteral("manifest.json"))).object();
    manifest.insert(QStringLiteral("schemaVersion"), version);
    QJsonArray list = manifest.value(QStringLiteral("files")).toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject file = list.at(i).toObject();
        if (file.value(QStringLiteral("name")).toString() == QLatin1String("DB/Kelvora.db")) {
            file.insert(QStringLiteral("size"), newDb.size());
            file.insert(QStringLiteral("sha256"),
                        QString::fromLatin1(QCryptographicHash::hash(newDb, QCryptographicHash::Sha256).toHex()));
            list[i] = file;
        }
    }
    manifest.insert(QStringLiteral("files"), list);
    files.insert(QStringLiteral("manifest.json"), QJsonDocument(manifest).toJson());

    QList<ArchiveEntry> entries;
    entries.append({QStringLiteral("manifest.json"), {}, files.take(QStringLiteral("manifest.json")), false});
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        entries.append({it.key(), {}, it.value(), false});
    QFile::remove(archive);
    ArchiveFile::write(archive, entries);
}

void rewriteWith(const QString &archive, bool keepManifest, const ArchiveEntry &extra)
{
    QList<ArchiveEntry> entries;
    ArchiveFile::read(archive, [&](const QString &name, const ArchiveFile::ChunkReader &next) {
        QByteArray bytes;
        for (QByteArray chunk = next(); !chunk.isEmpty(); chunk = next())
            bytes += chunk;
        if (keepManifest || name != QLatin1String("manifest.json"))
            entries.append({name, {}, bytes, false});
    });
    if (!extra.name.isEmpty())
        entries.append(extra);
    QFile::remove(archive);
    ArchiveFile::write(archive, entries);
}

// Damage that a zip's own checks cannot see: the archive reads back whole, what it holds is wrong.
void damageEntries(const QString &archive, Damage kind)
{
    QTemporaryDir work;
    QList<ArchiveEntry> entries = entriesOf(archive);
    switch (kind) {
    case Damage::SameSizeOtherBytes:
        entryNamed(entries, SmallPicture).data[5] ^= 1;
        break;
    case Damage::LargerThanListed:
        entryNamed(entries, SmallPicture) = {SmallPicture, zeroFile(work, qint64(64) << 20), {}, false};
        break;
    case Damage::HugeManifest:
        entryNamed(entries, QStringLiteral("manifest.json")) = {
            QStringLiteral("manifest.json"), zeroFile(work, qint64(40) << 20), {}, false};
        break;
    case Damage::BadListedSize:
        editListedFile(entries, SmallPicture, [](QJsonObject &file) { file.insert(QStringLiteral("size"), -11); });
        break;
    case Damage::ClimbingName: {
        const QString name = QStringLiteral("Pictures by bytes/..%2Fescaped.jpg");
        entries.append({name, {}, QByteArray("x"), false});
        editManifest(entries, [&](QJsonObject &manifest) {
            QJsonArray files = manifest.value(QStringLiteral("files")).toArray();
            files.append(QJsonObject{{QStringLiteral("name"), name},
                                     {QStringLiteral("size"), 1},
                                     {QStringLiteral("sha256"), QString::fromLatin1(sha256Hex("x"))}});
            manifest.insert(QStringLiteral("files"), files);
        });
        break;
    }
    default:
        break;
    }
    rewriteArchive(archive, entries);
}

void damage(const QString &archive, Damage kind)
{
    QByteArray bytes = readAll(archive);
    switch (kind) {
    case Damage::FlippedByte:
        bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x10);
        writeAll(archive, bytes);
        break;
    case Damage::Truncated:
        writeAll(archive, bytes.left(bytes.size() * 2 / 3));
        break;
    case Damage::NewerSchema:
        rewriteWithSchemaVersion(archive, backup::Backup::knownSchemaVersion() + 1);
        break;
    case Damage::NotListedFile:
        rewriteWith(archive, true, {QStringLiteral("Pictures/extra.jpg"), {}, QByteArray("x"), false});
        break;
    case Damage::NoManifest:
        rewriteWith(archive, false, {});
        break;
    default:
        damageEntries(archive, kind);
        break;
    }
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Damage)

namespace {

enum class Harm { Malformed, Empty, NotADatabase };

QByteArray harmed(QByteArray bytes, Harm harm)
{
    switch (harm) {
    case Harm::Malformed:
        // The header stays; the page of the schema after it is overwritten.
        for (qsizetype i = 100; i < std::min<qsizetype>(bytes.size(), 4096); ++i)
            bytes[i] = char(0x5a);
        return bytes;
    case Harm::Empty:
        return QByteArray();
    case Harm::NotADatabase:
        return QByteArray("These are the notes of the agency, not a database.\n").repeated(100);
    }
    return bytes;
}

// A backup of a version-1 database that lacks an index its upgrade drops, listed rightly in
// its manifest: every check of the archive passes, bringing it up to date fails.
void writeBackupThatCannotBeUpgraded(const QString &archive)
{
    QByteArray database;
    {
        ProgramFolder old(
            ProgramFolder::MadeBySql{store::Schema::stepText(1) + QStringLiteral("\nDROP INDEX EMLAK_CITY;\n")});
        database = readAll(old.databaseFile());
    }
    const QJsonObject manifest{
        {QStringLiteral("program"), QStringLiteral("Kelvora")},
        {QStringLiteral("programVersion"), QStringLiteral("1.0")},
        {QStringLiteral("schemaVersion"), 1},
        {QStringLiteral("created"), QStringLiteral("2026-11-02T10:00:00")},
        {QStringLiteral("counts"), QJsonObject{{QStringLiteral("estates"), 0},
                                               {QStringLiteral("customers"), 0},
                                               {QStringLiteral("pictures"), 0},
                                               {QStringLiteral("reportEntries"), 0}}},
        {QStringLiteral("files"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("DB/Kelvora.db")},
                                {QStringLiteral("size"), database.size()},
                                {QStringLiteral("sha256"), QString::fromLatin1(sha256Hex(database))}}}}};
    rewriteArchive(archive, {{QStringLiteral("manifest.json"), {}, QJsonDocument(manifest).toJson(), false},
                             {QStringLiteral("DB/Kelvora.db"), {}, database, false}});
}

// Runs `work` on a thread of its own, as Back Up Now and Restore do: "cancelled", the failure,
// or empty when it was done.
QString outcomeOnAThreadOfItsOwn(const std::function<void()> &work)
{
    QString outcome;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (const backup::BackupCancelled &) {
            outcome = QStringLiteral("cancelled");
        } catch (const backup::BackupError &error) {
            outcome = error.message();
        }
    }));
    thread->start();
    thread->wait();
    return outcome;
}

QByteArray incompressible(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Harm)

class BackupRestoreTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { shell::Windows::clear(); }

    void backUpNowWritesACheckedArchiveAndTellsItsCounts()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency"));
        ChosenFiles chosen(archive);

        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Back Up Now"));
        QVERIFY2(doubles.messages->last().text.contains(QStringLiteral("Estates: 2\nCustomers: 2\nPictures: 2\n"
                                                                       "Sold or rented records: 1")),
                 qPrintable(doubles.messages->last().text));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("agency.zip")});
        const QJsonObject manifest = QJsonDocument::fromJson(ArchiveFile::entry(archive + QStringLiteral(".zip"),
                                                                                QStringLiteral("manifest.json")))
                                         .object();
        QCOMPARE(manifest.value(QStringLiteral("schemaVersion")).toInt(), backup::Backup::knownSchemaVersion());
        QCOMPARE(manifest.value(QStringLiteral("files")).toArray().size(), 3);
        // The backup's own working copy is gone.
        QCOMPARE(filesIn(folder.path()),
                 (QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}));
    }

    void restoreBringsBackEveryRowAndPictureByteForByte()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        const Snapshot before = snapshot(folder);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        {
            ChosenFiles chosen(archive);
            KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        }
        // Work goes on after the backup: a new listing, a picture changed, one removed, one added.
        folder.addListing();
        folder.exec(QStringLiteral("UPDATE EMLAK SET ADRES = 'Changed' WHERE EMLAK_ID = 1"));
        writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1.jpg")), "other bytes");
        QFile::remove(QDir(folder.picturesFolder()).filePath(QStringLiteral("salon ğüş.jpg")));
        writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("new.jpg")), "new");
        const Snapshot changed = snapshot(folder);
        QVERIFY(!(changed == before));
        store::Database::connection(); // the program has its database open, as it does while it runs

        doubles.messages->shown.clear();
        doubles.messages->answers = {Answer::Ok};
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));

        QCOMPARE(doubles.messages->shown.size(), 2);
        QCOMPARE(doubles.messages->shown.at(0).title, QStringLiteral("Restore"));
        QVERIFY(doubles.messages->shown.at(0).text.contains(QStringLiteral("Estates: 2\n")));
        QCOMPARE(doubles.messages->shown.at(1).text, QStringLiteral("The backup is restored."));
        folder.reopen();
        QVERIFY(snapshot(folder) == before);
        QCOMPARE(store::Database::exec(QStringLiteral("SELECT count(*) FROM EMLAK")).next(), true);
        QCOMPARE(filesIn(folder.path()),
                 (QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}));

        // The data replaced was saved first, and restoring that brings the changed data back.
        const QStringList saved = QDir(backup::BackupCommands::backupsFolder()).entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved.first().startsWith(QStringLiteral("Kelvora before restore")));
        doubles.messages->answers = {Answer::Ok};
        ChosenFiles again(QDir(backup::BackupCommands::backupsFolder()).filePath(saved.first()));
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));
        folder.reopen();
        QVERIFY(snapshot(folder) == changed);
    }

    void cancelledRestoreChangesNothing()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        folder.addListing();
        const Snapshot current = snapshot(folder);

        doubles.messages->answers = {Answer::Cancel};
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));

        QCOMPARE(doubles.messages->last().title, QStringLiteral("Restore"));
        folder.reopen();
        QVERIFY(snapshot(folder) == current);
        QCOMPARE(filesIn(folder.path()),
                 (QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}));
    }

    void damagedArchiveIsRefusedAndChangesNothing_data()
    {
        QTest::addColumn<Damage>("kind");
        QTest::addColumn<QString>("told");
        QTest::newRow("flipped byte") << Damage::FlippedByte << QStringLiteral("damaged");
        QTest::newRow("truncated") << Damage::Truncated << QStringLiteral("backup");
        QTest::newRow("newer schema") << Damage::NewerSchema << QStringLiteral("newer Kelvora");
        QTest::newRow("file not listed") << Damage::NotListedFile << QStringLiteral("does not list");
        QTest::newRow("no manifest") << Damage::NoManifest << QStringLiteral("not a Kelvora backup");
        QTest::newRow("other bytes of the listed size") << Damage::SameSizeOtherBytes << QStringLiteral("checksum");
        // Under a file size limit of 8 MiB: a picture written whole before its check fails as a full disk.
        QTest::newRow("64 MiB where 11 bytes are listed") << Damage::LargerThanListed << QStringLiteral("checksum");
        QTest::newRow("40 MiB manifest") << Damage::HugeManifest << QStringLiteral("too large");
        QTest::newRow("negative size listed") << Damage::BadListedSize << QStringLiteral("list of files");
        QTest::newRow("name climbing out of Pictures") << Damage::ClimbingName << QStringLiteral("should not");
    }

    void damagedArchiveIsRefusedAndChangesNothing()
    {
        QFETCH(Damage, kind);
        QFETCH(QString, told);
        ProgramFolder folder;
        arrangeAgency(folder);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        folder.addListing();
        const Snapshot current = snapshot(folder);
        damage(archive, kind);

        doubles.messages->shown.clear();
        doubles.messages->answers = {Answer::Ok, Answer::Ok};
        {
            const FileSizeLimit limit(8 << 20);
            KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));
        }

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QVERIFY2(doubles.messages->last().text.contains(told), qPrintable(doubles.messages->last().text));
        folder.reopen();
        QVERIFY(snapshot(folder) == current);
        QCOMPARE(filesIn(folder.path()),
                 (QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}));
    }

    void backupThatCannotBeBroughtUpToDateIsRefusedUntouched()
    {
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("old.zip"));
        writeBackupThatCannotBeUpgraded(archive);
        ProgramFolder folder;
        arrangeAgency(folder);
        const Snapshot current = snapshot(folder);
        ServiceDoubles doubles;
        MainForm window;

        doubles.messages->answers = {Answer::Ok};
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QVERIFY2(doubles.messages->last().text.contains(QStringLiteral("cannot be opened by this version")),
                 qPrintable(doubles.messages->last().text));
        QVERIFY(doubles.messages->last().text.contains(QStringLiteral("EMLAK_CITY")));
        folder.reopen();
        QVERIFY(snapshot(folder) == current);
        QCOMPARE(filesIn(folder.path()), (QStringList{QStringLiteral("DB"), QStringLiteral("Pictures")}));

        // The data is as it was, so backing up still works.
        doubles.messages->shown.clear();
        ChosenFiles next(out.filePath(QStringLiteral("after.zip")));
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Back Up Now"));
    }

    void unreadableCurrentDataIsKeptWholeAndTheRestoreGoesOn_data()
    {
        QTest::addColumn<Harm>("harm");
        QTest::newRow("malformed") << Harm::Malformed;
        QTest::newRow("empty") << Harm::Empty;
        QTest::newRow("not a database") << Harm::NotADatabase;
    }

    void unreadableCurrentDataIsKeptWholeAndTheRestoreGoesOn()
    {
        QFETCH(Harm, harm);
        ProgramFolder folder;
        arrangeAgency(folder);
        const Snapshot backedUp = snapshot(folder);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        folder.addListing();
        writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("later.jpg")), "later");
        writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("plan.part")), "a picture all the same");
        store::Database::close();
        const QByteArray damaged = harmed(readAll(folder.databaseFile()), harm);
        writeAll(folder.databaseFile(), damaged);
        const QMap<QByteArray, QByteArray> pictures = rawPicturesIn(folder.picturesFolder());

        doubles.messages->shown.clear();
        doubles.messages->answers = {Answer::Ok};
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));

        QCOMPARE(doubles.messages->last().title, QStringLiteral("Restore"));
        const QString told = doubles.messages->last().text;
        QVERIFY2(told.startsWith(QStringLiteral("The backup is restored.")), qPrintable(told));
        folder.reopen();
        QVERIFY(snapshot(folder) == backedUp);
        const QDir backups(backup::BackupCommands::backupsFolder());
        const QStringList kept = backups.entryList({QStringLiteral("Kelvora unreadable data *")}, QDir::Dirs);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(told.contains(backups.filePath(kept.first())), qPrintable(told));
        QVERIFY(kept.first().contains(QDate::currentDate().toString(Qt::ISODate)));
        backup::RestoreSwap::finishInterrupted(folder.path()); // as the next start does
        QCOMPARE(readAll(backups.filePath(kept.first() + QStringLiteral("/DB/Kelvora.db"))), damaged);
        QCOMPARE(rawPicturesIn(backups.filePath(kept.first() + QStringLiteral("/Pictures"))), pictures);
    }

    void restoreFillsAnEmptyDataFolder()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        const Snapshot backedUp = snapshot(folder);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        store::Database::close();
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());

        doubles.messages->shown.clear();
        doubles.messages->answers = {Answer::Ok};
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));

        QCOMPARE(doubles.messages->last().text, QStringLiteral("The backup is restored."));
        folder.reopen();
        QVERIFY(snapshot(folder) == backedUp);
    }

    void restoreWithoutRoomIsRefusedFirstNamingTheDisk()
    {
        SmallDisk disk;
        QVERIFY(disk.isMounted());
        ProgramFolder folder(disk.path());
        arrangeAgency(folder);
        writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("big.jpg")), incompressible(1536 * 1024));
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Back Up Now"));
        folder.addListing();
        const Snapshot current = snapshot(folder);

        doubles.messages->shown.clear();
        doubles.messages->answers = {Answer::Ok};
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        const QString told = doubles.messages->last().text;
        QVERIFY2(told.contains(QStringLiteral("There is not enough free space on the disk of ") + folder.path()),
                 qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("Nothing was changed")), qPrintable(told));
        folder.reopen();
        QVERIFY(snapshot(folder) == current);
        QCOMPARE(filesIn(folder.path()),
                 (QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}));
    }

    void pictureNamesOfAnyBytesComeBackExactly()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        const QList<QByteArray> names = {"back\\slash.jpg", "caf\xe9 in latin-1.jpg", "\xff\xfe.jpg",
                                         "line\nbreak.jpg", "100%25 sure.jpg",        "Pictures by bytes"};
        for (const QByteArray &name : names)
            writeRaw(folder.picturesFolder(), name, "the bytes of " + name);
        const QMap<QByteArray, QByteArray> backedUp = rawPicturesIn(folder.picturesFolder());
        QCOMPARE(backedUp.size(), names.size() + 2);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        QVERIFY2(doubles.messages->last().text.startsWith(QStringLiteral("The backup is saved and checked")),
                 qPrintable(doubles.messages->last().text));
        for (const QByteArray &name : names)
            ::unlink((QFile::encodeName(folder.picturesFolder()) + '/' + name).constData());
        writeRaw(folder.picturesFolder(), "later.jpg", "later");

        doubles.messages->answers = {Answer::Ok};
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));

        QCOMPARE(doubles.messages->last().text, QStringLiteral("The backup is restored."));
        QCOMPARE(rawPicturesIn(folder.picturesFolder()), backedUp);
        for (const QByteArray &name : names) // names Qt cannot remove
            ::unlink((QFile::encodeName(folder.picturesFolder()) + '/' + name).constData());
    }

    void backUpNowOnAFullDiskKeepsTheOlderBackup_data()
    {
        QTest::addColumn<bool>("smallDisk"); // else no file may grow past 512 KiB
        QTest::addColumn<QString>("told");
        QTest::newRow("no room, seen first") << true << QStringLiteral("There is not enough free space on the disk of");
        QTest::newRow("the disk fills while writing") << false << QStringLiteral("cannot be written: The disk is full");
    }

    void backUpNowOnAFullDiskKeepsTheOlderBackup()
    {
        QFETCH(bool, smallDisk);
        QFETCH(QString, told);
        ProgramFolder folder;
        arrangeAgency(folder);
        writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("big.jpg")), incompressible(1024 * 1024));
        SmallDisk disk("size=1m");
        QTemporaryDir elsewhere;
        const QString out = smallDisk ? disk.path() : elsewhere.path();
        if (smallDisk)
            QVERIFY(disk.isMounted());
        const QString archive = QDir(out).filePath(QStringLiteral("agency.zip"));
        writeAll(archive, "the older backup");
        ServiceDoubles doubles;
        MainForm window;

        ChosenFiles chosen(archive);
        {
            const FileSizeLimit limit(smallDisk ? RLIM_INFINITY : 512 * 1024);
            KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        }

        QCOMPARE(doubles.messages->shown.size(), 1);
        const QString text = doubles.messages->last().text;
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QVERIFY2(text.contains(told), qPrintable(text));
        QVERIFY2(text.contains(smallDisk ? out : archive), qPrintable(text));
        QCOMPARE(readAll(archive), QByteArray("the older backup"));
        QCOMPARE(filesIn(out), QStringList{QStringLiteral("agency.zip")});
        QCOMPARE(filesIn(folder.path()),
                 (QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}));
    }

    void progressIsToldAndCancelLeavesNothingBehind()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        QList<qint64> told;
        qint64 total = 0;
        Backup::create(archive, backup::Replace::Refused, [&](qint64 done, qint64 all) {
            told.append(done);
            total = all;
            return true;
        });
        QVERIFY(told.size() > 2);
        QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
        QCOMPARE(told.last(), total);

        const auto halfWay = [](qint64 done, qint64 all) { return done < all / 2; };
        QVERIFY_THROWS_EXCEPTION(backup::BackupCancelled, Backup::create(out.filePath(QStringLiteral("cancelled.zip")),
                                                                         backup::Replace::Refused, halfWay));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("agency.zip")});
        QCOMPARE(filesIn(folder.path()), (QStringList{QStringLiteral("DB"), QStringLiteral("Pictures")}));

        folder.addListing();
        const Snapshot current = snapshot(folder);
        QVERIFY_THROWS_EXCEPTION(
            backup::BackupCancelled,
            backup::Restore::run(archive, [](const backup::BackupInfo &) { return true; }, {}, halfWay));
        folder.reopen();
        QVERIFY(snapshot(folder) == current);
        QCOMPARE(filesIn(folder.path()),
                 (QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}));
        QVERIFY(filesIn(backup::BackupCommands::backupsFolder()).isEmpty());
    }

    // On a thread of its own the database is copied page by page on a connection of its own:
    // the progress begins while that copy is under way, and a stop there leaves nothing behind.
    void backupOnAThreadOfItsOwnTellsItsCopyAndStopsThere()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        folder.exec(QStringLiteral("CREATE TABLE Ballast (Bytes BLOB)"));
        folder.exec(QStringLiteral("INSERT INTO Ballast VALUES (randomblob(4 * 1024 * 1024))"));
        const qint64 databaseBytes = QFileInfo(folder.databaseFile()).size();
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        const auto workingCopy = [&] {
            const QStringList work =
                QDir(folder.path()).entryList({QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden);
            return work.isEmpty() ? QFileInfo() : QFileInfo(QDir(folder.path()).filePath(work.first() + "/Kelvora.db"));
        };
        QList<qint64> told;
        qint64 total = 0;
        qint64 copiedAtFirst = -1;
        const QString done = outcomeOnAThreadOfItsOwn([&] {
            Backup::create(archive, backup::Replace::Refused, [&](qint64 sofar, qint64 all) {
                if (told.isEmpty())
                    copiedAtFirst = workingCopy().size();
                told.append(sofar);
                total = all;
                return true;
            });
        });
        QCOMPARE(done, QString());
        QVERIFY2(copiedAtFirst >= 0 && copiedAtFirst < databaseBytes / 2, qPrintable(QString::number(copiedAtFirst)));
        QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
        QCOMPARE(told.last(), total);
        QTemporaryDir check;
        QCOMPARE(Backup::unpackVerified(archive, check.filePath(QStringLiteral("x"))).counts.estates,
                 folder.scalar(QStringLiteral("SELECT count(*) FROM EMLAK")).toLongLong());

        const QString stopped = outcomeOnAThreadOfItsOwn([&] {
            Backup::create(out.filePath(QStringLiteral("stopped.zip")), backup::Replace::Refused,
                           [](qint64, qint64) { return false; });
        });
        QCOMPARE(stopped, QStringLiteral("cancelled"));
        QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("agency.zip")});
        QCOMPARE(filesIn(folder.path()), (QStringList{QStringLiteral("DB"), QStringLiteral("Pictures")}));
    }

    void descriptionWritesTheYearInFourDigits()
    {
        const testsupport::PinnedRegional german(QLocale(QLocale::German, QLocale::Germany));
        backup::BackupInfo info;
        info.created = QDateTime(QDate(2026, 12, 13), QTime(9, 5));
        QVERIFY2(Backup::describe(info).startsWith(QStringLiteral("Made on 13.12.2026 09:05\n")),
                 qPrintable(Backup::describe(info)));
    }
};

KELVORA_TEST(BackupRestoreTest)
#include "tst_BackupRestore.moc"
