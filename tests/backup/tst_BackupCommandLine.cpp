// Kelvora --backup and --restore as scripts run them: the built program as a child process on a
// data folder of the test's own.
#include "BackupFixtures.h"
#include "TestRegistry.h"

#include "backup/Backup.h"
#include "store/Database.h"

#include <QProcess>
#include <QTest>

using namespace backupfixtures;
using testsupport::ProgramFolder;

namespace {

struct Run {
    int exitCode = -1;
    QString output;
    QString errors;
};

Run runProgram(const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess program;
    program.setWorkingDirectory(workingFolder);
    program.start(QStringLiteral(KELVORA_PROGRAM), arguments);
    Run run;
    if (!program.waitForFinished(120000)) {
        run.errors = QStringLiteral("the program did not end: %1").arg(program.errorString());
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.output = QString::fromUtf8(program.readAllStandardOutput());
    run.errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

} // namespace

class BackupCommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void backupNeverWritesOverTheDataOrAnExistingFile_data()
    {
        QTest::addColumn<QString>("target"); // relative to the data folder
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("told");
        QTest::newRow("the database") << QStringLiteral("DB/Kelvora.db") << false << QStringLiteral("already exists");
        QTest::newRow("the database, forced")
            << QStringLiteral("DB/Kelvora.db") << true << QStringLiteral("among Kelvora's data itself");
        QTest::newRow("a new file in DB")
            << QStringLiteral("DB/backup.zip") << false << QStringLiteral("among Kelvora's data itself");
        QTest::newRow("a picture, forced")
            << QStringLiteral("Pictures/house1.jpg") << true << QStringLiteral("among Kelvora's data itself");
        QTest::newRow("an existing file")
            << QStringLiteral("Backups/existing.zip") << false << QStringLiteral("already exists");
    }

    void backupNeverWritesOverTheDataOrAnExistingFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, force);
        QFETCH(QString, told);
        ProgramFolder folder;
        arrangeAgency(folder);
        QDir(folder.path()).mkpath(QStringLiteral("Backups"));
        writeAll(QDir(folder.path()).filePath(QStringLiteral("Backups/existing.zip")), "an older backup");
        const Snapshot before = snapshot(folder);
        const QByteArray database = readAll(folder.databaseFile());
        const QByteArray existing = readAll(QDir(folder.path()).filePath(target));
        store::Database::close();

        QStringList arguments{QStringLiteral("--backup"), target, QStringLiteral("--data-folder"), folder.path()};
        if (force)
            arguments.append(QStringLiteral("--force"));
        const Run run = runProgram(arguments, folder.path());

        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(told), qPrintable(run.errors));
        QCOMPARE(readAll(folder.databaseFile()), database);
        QCOMPARE(readAll(QDir(folder.path()).filePath(target)), existing);
        QVERIFY(snapshot(folder) == before);
        QVERIFY(QDir(folder.path() + QStringLiteral("/DB")).entryList({QStringLiteral("*.part")}).isEmpty());
    }

    void forcedBackupReplacesAnExistingFile()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        store::Database::close();
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("agency.zip"));
        writeAll(target, "an older backup");

        const Run run = runProgram({QStringLiteral("--backup"), target, QStringLiteral("--force"),
                                    QStringLiteral("--data-folder"), folder.path()});

        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(run.output.contains(QStringLiteral("Estates: 2\n")));
        QCOMPARE(backup::Backup::manifestOf(target).counts.estates, 2);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("agency.zip")});
    }

    void restoreFillsAnEmptyDataFolder()
    {
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        Snapshot backedUp;
        {
            ProgramFolder folder;
            arrangeAgency(folder);
            backup::Backup::create(archive);
            backedUp = snapshot(folder);
        }
        QTemporaryDir empty;

        const Run run =
            runProgram({QStringLiteral("--restore"), archive, QStringLiteral("--data-folder"), empty.path()});

        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(run.output.endsWith(QStringLiteral("The backup is restored.\n")));
        QString integrity;
        QVERIFY(snapshotOf(empty.path(), &integrity) == backedUp);
        QCOMPARE(integrity, QStringLiteral("ok"));
    }

    void anotherKelvoraNoticesItsDataWasReplaced()
    {
        ProgramFolder folder;
        arrangeAgency(folder);
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("agency.zip"));
        backup::Backup::create(archive);
        folder.addListing();
        QCOMPARE(store::Database::exec(QStringLiteral("SELECT count(*) FROM EMLAK")).next(), true);

        const Run run =
            runProgram({QStringLiteral("--restore"), archive, QStringLiteral("--data-folder"), folder.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

        // The next use of the data here says what happened, once; the one after works on the new data.
        try {
            store::Transaction transaction;
            QFAIL("a save began on a database that was replaced");
        } catch (const store::StoreError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("was replaced meanwhile")), error.what());
            QVERIFY(error.message().contains(folder.databaseFile()));
        }
        store::Transaction transaction;
        store::Database::exec(QStringLiteral("UPDATE EMLAK SET ADRES = 'Saved' WHERE EMLAK_ID = 1"));
        transaction.commit();
        QSqlQuery count = store::Database::exec(QStringLiteral("SELECT count(*) FROM EMLAK"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 2);
    }
};

KELVORA_TEST(BackupCommandLineTest)
#include "tst_BackupCommandLine.moc"
