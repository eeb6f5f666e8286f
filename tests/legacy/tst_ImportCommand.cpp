#include "Doubles.h"
#include "LegacyFixtures.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "legacy/ImportOldDatabase.h"
#include "legacy/ImportRunner.h"
#include "app/MainForm.h"
#include "shell/Windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using legacy::ImportRunner;
using legacyfixtures::dataFile;
using legacyfixtures::fileHash;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CommandRun runCommand(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(KELVORA_PROGRAM), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A program standing in for the import command that crashes or hangs as a damaged file can make it.
QString script(const QTemporaryDir &dir, const QString &body)
{
    const QString path = dir.filePath(QStringLiteral("reader.sh"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class ImportCommandTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        ImportRunner::setProgram(QString());
        shell::Windows::setModalRunner({});
        shell::Windows::clear();
    }

    void commandPrintsTheReport()
    {
        ProgramFolder folder;
        const CommandRun run =
            runCommand({QStringLiteral("--import-legacy"), dataFile(QStringLiteral("Kelvora-access2007.accdb")),
                        QStringLiteral("--data-folder"), folder.path(), QStringLiteral("--locale"),
                        QStringLiteral("en_US"), QStringLiteral("--codepage"), QStringLiteral("1254")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("EMLAK                  4         4         0\n")),
                 qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("EMLAK 4: no customer is linked to this estate")));
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 4);
        QCOMPARE(folder.count(QStringLiteral("REPORT")), 3);
    }

    void commandFailsClearly_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("targetHoldsData");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString file = dataFile(QStringLiteral("Kelvora-access2000.mdb"));
        QTest::newRow("target holds data")
            << QStringList{file} << true << 1 << QStringLiteral("Kelvora: Kelvora's database already holds data");
        QTest::newRow("missing file") << QStringList{QStringLiteral("/nonexistent.mdb")} << false << 1
                                      << QStringLiteral("Kelvora: Cannot read /nonexistent.mdb.");
        QTest::newRow("other tables") << QStringList{dataFile(QStringLiteral("Other-tables.mdb"))} << false << 1
                                      << QStringLiteral("are missing. Kelvora's database is unchanged.");
        QTest::newRow("unknown locale") << QStringList{file, QStringLiteral("--locale"), QStringLiteral("xx_NOPE")}
                                        << false << 2 << QStringLiteral("Kelvora: The locale xx_NOPE is not known.");
        QTest::newRow("unknown code page")
            << QStringList{file, QStringLiteral("--codepage"), QStringLiteral("99999")} << false << 2
            << QStringLiteral("Kelvora: The code page 99999 is not known.");
        QTest::newRow("no pictures folder")
            << QStringList{file, QStringLiteral("--pictures"), QStringLiteral("/nonexistent")} << false << 1
            << QStringLiteral("Kelvora: There is no Pictures folder in /nonexistent.");
    }

    void commandFailsClearly()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, targetHoldsData);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        ProgramFolder folder;
        if (targetHoldsData)
            folder.addListing();
        const QByteArray before = fileHash(folder.databaseFile());
        const CommandRun run = runCommand(QStringList{QStringLiteral("--import-legacy")} + arguments
                                          + QStringList{QStringLiteral("--data-folder"), folder.path()});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(fileHash(folder.databaseFile()), before);
    }

    // The import sits in a menu of its own after the listing menus.
    void toolsMenuOpensTheWindow()
    {
        QStringList opened;
        shell::Windows::add(QStringLiteral("ImportOldDatabase"),
                            [](QWidget *owner, const shell::WindowArgs &) { return new ImportOldDatabase(owner); });
        shell::Windows::setModalRunner([&](QDialog *window) { opened.append(window->objectName()); });
        MainForm form;
        const QList<QAction *> menus = form.menuBar()->actions();
        QCOMPARE(menus.constLast()->text(), QStringLiteral("&Tools"));
        QCOMPARE(menus.at(menus.size() - 2)->text(), QStringLiteral("&Help"));
        auto *item = form.findChild<QAction *>(QStringLiteral("mnuImportOldDatabase"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Import Old Database…"));
        KELVORA_REQUIRE_CHILD(QMenu, tools, form, QStringLiteral("mnuTools"));
        QCOMPARE(tools->actions().constFirst(), item);
        item->trigger();
        QCOMPARE(opened, QStringList{QStringLiteral("ImportOldDatabase")});
    }

    void windowImportsAndShowsTheReport()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        ImportRunner::setProgram(QStringLiteral(KELVORA_PROGRAM));
        ImportOldDatabase window;
        KELVORA_REQUIRE_CHILD(QLineEdit, file, window, "txtFile");
        KELVORA_REQUIRE_CHILD(QLineEdit, locale, window, "txtLocale");
        KELVORA_REQUIRE_CHILD(QPushButton, close, window, "cmdClose");
        KELVORA_REQUIRE_CHILD(QPlainTextEdit, reportBox, window, "txtReport");
        KELVORA_REQUIRE_CHILD(QProgressBar, bar, window, "prgImport");
        QTest::keyClicks(file, dataFile(QStringLiteral("Kelvora-access2000.mdb")));
        locale->setText(QStringLiteral("en_US"));
        QSignalSpy finished(&window.runner(), &ImportRunner::finished);
        KELVORA_DO(ui::click(window, "cmdImport"));
        QVERIFY(!close->isEnabled());
        QVERIFY(finished.wait(60000));

        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(ui::text(window, "lblStatus"), QStringLiteral("The old database has been imported."));
        const QString report = reportBox->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("MUSTERI_EMLAK          3         3         0")), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("EMLAK 4: no customer is linked to this estate")));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(close->isEnabled());
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 3);
    }

    void windowAsksForAFile()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        ImportOldDatabase window;
        KELVORA_DO(ui::click(window, "cmdImport"));
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Please choose the old database to import!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        QVERIFY(!window.runner().isRunning());
    }

    void windowTellsAFailedReader_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("message");
        QTest::newRow("crash") << QStringLiteral("kill -SEGV $$")
                               << QStringLiteral("The import stopped unexpectedly: the old database could not be read. "
                                                 "Kelvora's database is unchanged.");
        QTest::newRow("hang") << QStringLiteral("exec sleep 30")
                              << QStringLiteral("The import made no progress for 1 seconds and was stopped: the old "
                                                "database could not be read. Kelvora's database is unchanged.");
        QTest::newRow("refusal") << QStringLiteral("echo 'Kelvora: The old database is damaged.' >&2; exit 1")
                                 << QStringLiteral("The old database is damaged.");
    }

    // Whatever happens to the reader, the window tells it in words and stays usable, and
    // the database is as it was.
    void windowTellsAFailedReader()
    {
        QFETCH(QString, reader);
        QFETCH(QString, message);
        ProgramFolder folder;
        ServiceDoubles doubles;
        QTemporaryDir dir;
        ImportRunner::setProgram(script(dir, reader));
        const QByteArray before = fileHash(folder.databaseFile());
        ImportOldDatabase window;
        window.runner().setIdleLimit(1000);
        KELVORA_REQUIRE_CHILD(QLineEdit, file, window, "txtFile");
        KELVORA_REQUIRE_CHILD(QPushButton, importButton, window, "cmdImport");
        file->setText(dataFile(QStringLiteral("Kelvora-access2000.mdb")));
        QSignalSpy finished(&window.runner(), &ImportRunner::finished);
        KELVORA_DO(ui::click(window, "cmdImport"));
        QVERIFY(finished.wait(20000));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Error Description: ") + message);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(ui::text(window, "lblStatus"), QStringLiteral("The import failed."));
        QVERIFY(importButton->isEnabled());
        QCOMPARE(fileHash(folder.databaseFile()), before);
    }
};

KELVORA_TEST(ImportCommandTest)
#include "tst_ImportCommand.moc"
