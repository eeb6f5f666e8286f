// The day's backup and Back Up Now run beside the work: saves go through while they run, a
// quit or Cancel stops them leaving nothing behind, and a failed daily backup is tried again.
#include "BackupFixtures.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "backup/AutomaticBackups.h"
#include "backup/Backup.h"
#include "backup/BackupCommands.h"
#include "shell/Windows.h"
#include "store/Database.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace backupfixtures;
using backup::AutomaticBackups;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

const QDate Today(2026, 12, 13);

// Pictures of random bytes (nothing to compress), so that a backup takes a moment.
void addLargePictures(ProgramFolder &folder, int count, int megabytes)
{
    QRandomGenerator random(20261213);
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(megabytes * 1024 * 1024, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("large%1.jpg").arg(i)), bytes);
    }
}

// What a backup left that is not a finished backup: working folders, partial archives, locks.
QStringList leftoversIn(const QString &folder)
{
    QStringList left = QDir(folder).entryList({QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden);
    QDirIterator backups(QDir(folder).filePath(QStringLiteral("Backups")), QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (backups.hasNext()) {
        const QString file = backups.next();
        if (!file.endsWith(QLatin1String(".zip")) && !file.endsWith(QLatin1String("last-failure.txt")))
            left.append(file);
    }
    return left;
}

QStringList dailyFiles()
{
    return QDir(AutomaticBackups::folder()).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
}

// One save of the program, as a window makes it: a transaction on the program's connection.
void saveAddress(qint64 estate, const QString &address)
{
    store::Transaction transaction;
    store::Database::exec(QStringLiteral("UPDATE EMLAK SET ADRES = ? WHERE EMLAK_ID = ?"), {address, estate});
    transaction.commit();
}

} // namespace

class BackgroundBackupsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { store::Database::useWriteAheadLog(true); }
    void cleanup()
    {
        shell::Windows::clear();
        store::Database::close();
        store::Database::useWriteAheadLog(false);
    }

    // The first start of a day shows the window at once; the backup follows in the status bar
    // while the user saves, every save goes through, and the backup is whole.
    void dailyBackupRunsBesideAStreamOfSaves()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        addLargePictures(folder, 2, 6);
        ServiceDoubles doubles;
        MainForm window;
        KELVORA_REQUIRE_CHILD(QLabel, status, window, "lblBackupStatus");
        bool ended = false;
        connect(window.dailyBackup(), &backup::DailyBackup::ended, this, [&] { ended = true; });

        window.backUpDailyOnceShown(Today);
        KELVORA_DO(ui::showExposed(window));
        QStringList shown;
        int saves = 0;
        int savesWhileBackingUp = 0;
        QElapsedTimer clock;
        clock.start();
        while (!ended && clock.elapsed() < 60000) {
            saveAddress(1, QStringLiteral("Save %1").arg(++saves)); // throws on a failed save
            if (window.dailyBackup()->isRunning())
                ++savesWhileBackingUp;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!status->text().isEmpty() && !shown.contains(status->text()))
                shown.append(status->text());
        }

        QVERIFY(ended);
        QVERIFY2(doubles.messages->isEmpty(),
                 qPrintable(doubles.messages->isEmpty() ? QString() : doubles.messages->last().text));
        QVERIFY2(savesWhileBackingUp > 0, "no save was made while the backup ran");
        QVERIFY2(!shown.isEmpty() && shown.first().startsWith(QStringLiteral("Backing up\u2026 ")),
                 qPrintable(shown.join(QStringLiteral(" | "))));
        QCOMPARE(shown.last(), QStringLiteral("Backed up: Kelvora daily 2026-12-13.zip"));
        QCOMPARE(dailyFiles(), QStringList{QStringLiteral("Kelvora daily 2026-12-13.zip")});
        QTemporaryDir check;
        const backup::BackupInfo info =
            backup::Backup::unpackVerified(AutomaticBackups::fileFor(Today), check.filePath(QStringLiteral("x")));
        QCOMPARE(info.counts.estates, 2);
        QCOMPARE(info.counts.pictures, 2);
        QCOMPARE(leftoversIn(folder.path()), QStringList());
        QCOMPARE(folder.scalar(QStringLiteral("SELECT ADRES FROM EMLAK WHERE EMLAK_ID = 1")).toString(),
                 QStringLiteral("Save %1").arg(saves));
    }

    // Quitting while the backup runs: the window goes, the backup stops and removes what it wrote.
    void quittingDuringTheBackupLeavesNoFile()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        addLargePictures(folder, 4, 8);
        ServiceDoubles doubles;
        {
            MainForm window;
            KELVORA_REQUIRE_CHILD(QLabel, status, window, "lblBackupStatus");
            window.backUpDailyOnceShown(Today);
            KELVORA_DO(ui::showExposed(window));
            QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Backing up")), 20000);
            window.close();
        }
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(dailyFiles(), QStringList());
        QCOMPARE(leftoversIn(folder.path()).join(QLatin1Char(' ')), QString());
        QVERIFY(!QFileInfo::exists(AutomaticBackups::failureNote()));
    }

    // A failed daily backup is told once, naming the folder, and tried again at the next start
    // of the same day, which makes it.
    void failedDailyBackupIsTriedAgainAtTheNextStart()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        ServiceDoubles doubles;
        const QString obstacle = AutomaticBackups::fileFor(Today) + QStringLiteral(".part");
        QVERIFY(QDir().mkpath(obstacle));

        AutomaticBackups::runIfDue(Today);
        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY(doubles.messages->last().text.contains(QDir::toNativeSeparators(AutomaticBackups::folder())));
        QVERIFY(QFileInfo::exists(AutomaticBackups::failureNote()));
        AutomaticBackups::runIfDue(Today);
        QCOMPARE(doubles.messages->shown.size(), 1); // told once

        QVERIFY(QDir(obstacle).removeRecursively());
        AutomaticBackups::runIfDue(Today);
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(dailyFiles(), QStringList{QStringLiteral("Kelvora daily 2026-12-13.zip")});
        QVERIFY(!QFileInfo::exists(AutomaticBackups::failureNote()));
    }

    // While another copy of the program holds the day's lock, this one leaves the backup to it.
    void anotherCopysLockLeavesTheBackupToIt()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        ServiceDoubles doubles;
        QVERIFY(QDir().mkpath(AutomaticBackups::folder()));
        QProcess other; // a process that holds the lock as the other copy's QLockFile does
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(other.waitForStarted());
        writeAll(AutomaticBackups::lockFile(),
                 QByteArray::number(other.processId()) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + '\n');

        backup::DailyBackup daily;
        QVERIFY(!daily.startIfDue(Today));
        other.kill();
        other.waitForFinished();
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(dailyFiles(), QStringList());
        QVERIFY(!QFileInfo::exists(AutomaticBackups::failureNote()));
    }

    // Back Up Now shows its progress with Cancel; Cancel stops it and nothing is written.
    void cancellingBackUpNowWritesNothing()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        addLargePictures(folder, 4, 8);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        ChosenFiles chosen(out.filePath(QStringLiteral("agency.zip")));
        bool cancelled = false;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            auto *progress = window.findChild<QProgressDialog *>(QStringLiteral("BackupProgress"));
            if (cancelled || !progress || !progress->isVisible() || progress->value() <= 0)
                return;
            cancelled = bool(ui::click(*progress, QStringLiteral("cmdCancel")));
        });
        clicker.start(5);

        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));

        QVERIFY(cancelled);
        QVERIFY2(doubles.messages->isEmpty(),
                 qPrintable(doubles.messages->isEmpty() ? QString() : doubles.messages->last().text));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(leftoversIn(folder.path()), QStringList());
    }

    // Restore's Cancel while it saves the current data first (before the swap): the data and
    // the folder are as they were, and no backup of the current data is left half-made.
    void cancellingRestoreBeforeTheSwapChangesNothing()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        ChosenFiles chosen(archive);
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
        addLargePictures(folder, 4, 8); // the current data takes a while to save
        folder.addListing();
        const Snapshot current = snapshot(folder);
        doubles.messages->shown.clear();
        doubles.messages->answers = {shell::Answer::Ok};
        bool cancelled = false;
        QTimer clicker;
        connect(&clicker, &QTimer::timeout, this, [&] {
            auto *progress = window.findChild<QProgressDialog *>(QStringLiteral("BackupProgress"));
            if (cancelled || !progress || !progress->isVisible() || progress->value() <= 0
                || !progress->labelText().startsWith(QStringLiteral("Saving the current data")))
                return;
            cancelled = bool(ui::click(*progress, QStringLiteral("cmdCancel")));
        });
        clicker.start(5);

        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));

        QVERIFY(cancelled);
        QCOMPARE(doubles.messages->shown.size(), 1); // the question only
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Restore"));
        folder.reopen();
        QVERIFY(snapshot(folder) == current);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}));
        QCOMPARE(QDir(backup::BackupCommands::backupsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(leftoversIn(folder.path()), QStringList());
    }
};

KELVORA_TEST(BackgroundBackupsTest)
#include "tst_BackgroundBackups.moc"
