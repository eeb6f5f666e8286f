// The built program started for real: two copies on one data folder on a day's first start,
// and a portable copy whose database is missing. Each program echoes its message boxes on
// standard error, which is what the test reads of them.
#include "BackupFixtures.h"
#include "TestRegistry.h"

#include "backup/AutomaticBackups.h"
#include "backup/Backup.h"
#include "backup/Restore.h"
#include "shell/DataFolder.h"
#include "shell/Paths.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace backupfixtures;
using backup::AutomaticBackups;
using testsupport::ProgramFolder;

namespace {

constexpr int StartMs = 60000;

// A program's window run offscreen, with its own home so that nothing of the user's is read.
std::unique_ptr<QProcess> startProgram(const QString &program, const QStringList &arguments, const QString &home)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    environment.remove(QStringLiteral("KELVORA_DATABASE"));
    process->setProcessEnvironment(environment);
    process->start(program, arguments);
    return process;
}

// What the program's message boxes said: the lines it echoed on standard error.
QStringList messagesOf(QProcess &process)
{
    QStringList messages;
    for (const QString &line : QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Kelvora: ")))
            messages.append(line);
    }
    return messages;
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

bool waitUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(100);
    }
    return true;
}

QStringList dailyFolderFiles(const QString &dataFolder)
{
    return QDir(QDir(dataFolder).filePath(QStringLiteral("Backups/Daily")))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class ProgramStartsTest : public QObject {
    Q_OBJECT
private slots:
    void twoCopiesOnAFreshDayMakeOneBackupAndReportNoFault()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        QTemporaryDir home;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString daily = QStringLiteral("Kelvora daily %1.zip").arg(today);
        const QStringList arguments{QStringLiteral("--data-folder"), folder.path()};
        auto first = startProgram(QStringLiteral(KELVORA_PROGRAM), arguments, home.path());
        auto second = startProgram(QStringLiteral(KELVORA_PROGRAM), arguments, home.path());
        QVERIFY(first->waitForStarted() && second->waitForStarted());

        // The windows show after the splash's 3 s; the backup follows. Once it is made and its
        // lock let go, the other copy has long found it made or found the lock.
        const bool made = waitUntil([&] { return dailyFolderFiles(folder.path()) == QStringList{daily}; }, StartMs);
        QTest::qWait(2000);
        stop(*first);
        stop(*second);

        QVERIFY2(made, qPrintable(dailyFolderFiles(folder.path()).join(QStringLiteral(", "))));
        QCOMPARE(dailyFolderFiles(folder.path()), QStringList{daily});
        QCOMPARE(messagesOf(*first), QStringList());
        QCOMPARE(messagesOf(*second), QStringList());
    }

    // A restore while another program works on the same data leaves that program's backup
    // under way alone (its working folder and its unfinished archive); once it has ended, a
    // restore removes them as leftovers. This program's own mark does not count as another.
    void restoreLeavesAnotherProgramsBackupUnderWayAlone()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        backup::Backup::create(archive);
        shell::DataFolder::markUsed(folder.path());
        QVERIFY(!shell::DataFolder::usedByAnotherProgram(folder.path()));
        QTemporaryDir home;
        auto other = startProgram(QStringLiteral(KELVORA_PROGRAM), {QStringLiteral("--data-folder"), folder.path()},
                                  home.path());
        QVERIFY(other->waitForStarted());
        QVERIFY(waitUntil([&] { return shell::DataFolder::usedByAnotherProgram(folder.path()); }, StartMs));
        const QString working = QDir(folder.path()).filePath(QStringLiteral(".backup-other"));
        const QString unfinished = QDir(folder.path()).filePath(QStringLiteral("Backups/Kelvora now.zip.part"));
        const auto plantBackupUnderWay = [&] {
            QVERIFY(QDir().mkpath(working) && QDir().mkpath(QFileInfo(unfinished).path()));
            writeAll(QDir(working).filePath(QStringLiteral("Kelvora.db")), "being copied");
            writeAll(unfinished, "being written");
        };
        const auto confirm = [](const backup::BackupInfo &) { return true; };
        plantBackupUnderWay();

        QVERIFY(backup::Restore::run(archive, confirm).restored);
        QVERIFY(QFileInfo::exists(QDir(working).filePath(QStringLiteral("Kelvora.db"))));
        QVERIFY(QFileInfo::exists(unfinished));

        stop(*other);
        QVERIFY(!shell::DataFolder::usedByAnotherProgram(folder.path()));
        QVERIFY(backup::Restore::run(archive, confirm).restored);
        QVERIFY(!QFileInfo::exists(working));
        QVERIFY(!QFileInfo::exists(unfinished));
    }

    // A copy of the program in a folder of its own with a DB folder is a portable copy; its
    // database deleted, it says so and creates nothing, and never shows the user folder's data.
    void portableCopyWithoutItsDatabaseReportsItAndCreatesNothing()
    {
        QTemporaryDir work;
        const QString portable = work.filePath(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(QDir(portable).filePath(QStringLiteral("DB"))));
        const QString program = QDir(portable).filePath(QStringLiteral("Kelvora"));
        QVERIFY(QFile::copy(QStringLiteral(KELVORA_PROGRAM), program));
        // The user's own data, which the portable copy must leave alone.
        const QString home = work.filePath(QStringLiteral("home"));
        const QString userFolder = QDir(home).filePath(QStringLiteral(".local/share/Kelvora"));
        ProgramFolder other;
        QVERIFY(QDir().mkpath(QDir(userFolder).filePath(QStringLiteral("DB"))));
        QVERIFY(QFile::copy(other.databaseFile(), shell::Paths::databaseFileIn(userFolder)));

        auto process = startProgram(program, {}, home);
        QVERIFY(process->waitForStarted());
        QString shown;
        const bool told = waitUntil(
            [&] {
                shown += QString::fromLocal8Bit(process->readAllStandardError());
                return shown.contains(QLatin1String("Kelvora: Error: Error Description: "));
            },
            StartMs);
        QTest::qWait(500);
        stop(*process);

        QVERIFY2(told, qPrintable(shown));
        const QString missing = shell::Paths::databaseFileIn(portable);
        QVERIFY2(shown.contains(QStringLiteral("The database %1 is missing").arg(missing)), qPrintable(shown));
        QCOMPARE(QDir(portable).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("DB"), QStringLiteral("Kelvora")}));
        QCOMPARE(QDir(QDir(portable).filePath(QStringLiteral("DB")))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QDir(userFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("DB")});
    }
};

KELVORA_TEST(ProgramStartsTest)
#include "tst_ProgramStarts.moc"
