/*
 * Tests the legacy import from the outside in two ways. One is the built program started as a
 * separate process with --import-legacy, where only its exit code, standard output, standard error
 * and the data folder's database are looked at. The other is the ImportOldDatabase window, whose
 * ImportRunner starts either that program or a shell script that crashes, hangs or refuses, so the
 * window's handling of each ending can be checked. ImportRunner's program, the window registry and
 * the modal runner are static and shared, so cleanup puts them back after every test function.
 * Every failing case also compares the database's hash before and after, to prove nothing was
 * written.
 */
#include "Doubles.h"
#include "LegacyFixtures.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "legacy/ImportOldDatabase.h"
#include "legacy/ImportRunner.h"
#include "app/MainForm.h"
#include "shell/Windows.h"

#include <QComboBox>
#include <QDir>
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

// Exit code, standard output and standard error of one run of the program; -1 stands for a run
// that did not exit normally.
struct CommandRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program with the arguments, waits at most 60000 ms, and reads both streams as UTF-8.
// The exit code is taken only on a normal exit, so a crash can never pass for an exit code of 0 or
// 1.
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
    // The first line names /bin/sh, so the body runs as a shell script when the file is started as
    // a program.
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    // Only the owner may read, write or run it, and the execute bit is what lets ImportRunner
    // start it directly.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A copy of the old file cut at `eleventh` elevenths of its length, beside the program folder.
QString cutCopy(const ProgramFolder &folder, const QString &name, int eleventh = 9)
{
    QFile original(dataFile(name));
    original.open(QIODevice::ReadOnly);
    const QByteArray content = original.readAll();
    const QString path = QDir(folder.path()).filePath(QStringLiteral("cut-") + name);
    QFile copy(path);
    copy.open(QIODevice::WriteOnly);
    // The integer division truncates: an 11000-byte file with the default 9 keeps its first 9000
    // bytes, and with 2 keeps its first 2000. A larger value keeps more of the file.
    copy.write(content.left(content.size() * eleventh / 11));
    return path;
}

} // namespace

class ImportCommandTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this after every test function. It clears the static program path, modal runner
    // and window registry, so a script reader or window factory set by one test never reaches the
    // next.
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
        // The report's row for a table pads the name to a column and then gives its counts; the
        // third count is the rows left out.
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("EMLAK                  4         4         0\n")),
                 qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("EMLAK 4: no customer is linked to this estate")));
        // The data folder now holds the four estates and three report entries of the sample file.
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 4);
        QCOMPARE(folder.count(QStringLiteral("REPORT")), 3);
    }

    // Each row gives the arguments that follow --import-legacy, whether the data folder already
    // holds a listing, the expected exit code, and a text that standard error must contain. In
    // these rows bad arguments end with 2, and a file or database that cannot be used ends with 1.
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
        QTest::newRow("type map without a type")
            << QStringList{file, QStringLiteral("--type-map"), QStringLiteral("DEVREN=For Lease")} << false << 2
            << QStringLiteral("Kelvora: --type-map: \"DEVREN=For Lease\" is not WORD=For Rent or WORD=For Sale.");
        QTest::newRow("the rest and a check")
            << QStringList{file, QStringLiteral("--skip-bad-rows"), QStringLiteral("--check")} << false << 2
            << QStringLiteral("Kelvora: --skip-bad-rows and --check cannot be given together.");
        // The first argument is replaced in the test function by the path of a copy cut to two
        // elevenths of its length, too short for its list of tables to be read.
        QTest::newRow("damaged catalogue")
            << QStringList{QStringLiteral("cut:2")} << false << 1
            << QStringLiteral("is damaged: its list of tables cannot be read. The reader says:");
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
        // For a "cut:N" argument, mid(4) takes the digits after the colon, so "cut:2" becomes a
        // copy cut at 2/11.
        if (arguments.constFirst().startsWith(QLatin1String("cut:")))
            arguments[0] =
                cutCopy(folder, QStringLiteral("Kelvora-access2000.mdb"), arguments.constFirst().mid(4).toInt());
        const QByteArray before = fileHash(folder.databaseFile());
        // --import-legacy comes first and --data-folder last, so each row's arguments sit between
        // them unchanged.
        const CommandRun run = runCommand(QStringList{QStringLiteral("--import-legacy")} + arguments
                                          + QStringList{QStringLiteral("--data-folder"), folder.path()});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A failure writes only to standard error; any output on standard output would mean a
        // report was printed.
        QVERIFY(run.out.isEmpty());
        QCOMPARE(fileHash(folder.databaseFile()), before);
    }

    // The import sits in a menu of its own after the listing menus.
    // Rows that cannot come in, or a file that cannot be read whole, write nothing and say why;
    // --check says so too, and --skip-bad-rows brings in the rest.
    void commandImportsWholeOrNothing()
    {
        ProgramFolder folder;
        // Cut at the default nine elevenths, the copy still holds a readable catalogue but loses
        // rows at its end.
        const QString cut = cutCopy(folder, QStringLiteral("Kelvora-access2000.mdb"));
        const QByteArray before = fileHash(folder.databaseFile());
        const QStringList arguments = {QStringLiteral("--import-legacy"), cut,
                                       QStringLiteral("--data-folder"),   folder.path(),
                                       QStringLiteral("--locale"),        QStringLiteral("en_US")};
        // The plain import runs first and a --check run second; both must fail with 1 and leave
        // the database with the same bytes.
        for (const QStringList &more : {QStringList(), QStringList{QStringLiteral("--check")}}) {
            const CommandRun run = runCommand(arguments + more);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(
                run.err.contains(QStringLiteral("of its rows cannot come in as they are, and the file could not be "
                                                "read whole (the report says which and why)")),
                qPrintable(run.err));
            QVERIFY2(run.out.contains(QStringLiteral("The file could not be read whole (")), qPrintable(run.out));
            QCOMPARE(fileHash(folder.databaseFile()), before);
        }
        // The same cut file with --skip-bad-rows must now succeed, write its readable estates, and
        // print a report starting with "Imported ".
        const CommandRun rest = runCommand(arguments + QStringList{QStringLiteral("--skip-bad-rows")});
        QCOMPARE(rest.exitCode, 0);
        QVERIFY2(rest.out.startsWith(QStringLiteral("Imported ")), qPrintable(rest.out));
        // Rows that could not be read count as left out.
        QVERIFY2(rest.out.contains(QStringLiteral("REPORT                 0         0         3")),
                 qPrintable(rest.out));
        QVERIFY(folder.count(QStringLiteral("EMLAK")) > 0);
    }

    void toolsMenuOpensTheWindow()
    {
        QStringList opened;
        // Registers the window under the name the menu item asks for; the factory builds it with
        // the given owner.
        shell::Windows::add(QStringLiteral("ImportOldDatabase"),
                            [](QWidget *owner, const shell::WindowArgs &) { return new ImportOldDatabase(owner); });
        // Instead of showing the dialog, the modal runner only records its object name, so
        // triggering the item neither blocks nor shows anything.
        shell::Windows::setModalRunner([&](QDialog *window) { opened.append(window->objectName()); });
        MainForm form;
        const QList<QAction *> menus = form.menuBar()->actions();
        // Tools is the menu just before the last one, which must be Help.
        QCOMPARE(menus.at(menus.size() - 2)->text(), QStringLiteral("&Tools"));
        QCOMPARE(menus.constLast()->text(), QStringLiteral("&Help")); // kept last, as desktop programs do
        auto *item = form.findChild<QAction *>(QStringLiteral("mnuImportOldDatabase"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Import Old Database…"));
        KELVORA_REQUIRE_CHILD(QMenu, tools, form, QStringLiteral("mnuTools"));
        // The import item is the first action in the Tools menu.
        QCOMPARE(tools->actions().constFirst(), item);
        item->trigger();
        // Exactly one window was opened, and it was the import window.
        QCOMPARE(opened, QStringList{QStringLiteral("ImportOldDatabase")});
    }

    // Check shows what will come in before anything is written; Import brings it in, with the
    // type chosen for each old type word.
    void windowChecksThenImports()
    {
        ProgramFolder folder;
        // The doubles capture message boxes, so an unexpected warning shows up in doubles.messages
        // instead of blocking the test.
        ServiceDoubles doubles;
        // The runner starts the real program, so Check and Import go through the same command line
        // as the command tests.
        ImportRunner::setProgram(QStringLiteral(KELVORA_PROGRAM));
        const QByteArray before = fileHash(folder.databaseFile());
        ImportOldDatabase window;
        KELVORA_REQUIRE_CHILD(QLineEdit, file, window, "txtFile");
        KELVORA_REQUIRE_CHILD(QPushButton, close, window, "cmdClose");
        KELVORA_REQUIRE_CHILD(QPushButton, importButton, window, "cmdImport");
        KELVORA_REQUIRE_CHILD(QPushButton, importRest, window, "cmdImportRest");
        KELVORA_REQUIRE_CHILD(QPlainTextEdit, reportBox, window, "txtReport");
        KELVORA_REQUIRE_CHILD(QProgressBar, bar, window, "prgImport");
        // Typing the path does not enable Import; only a check that finished cleanly does.
        QTest::keyClicks(file, dataFile(QStringLiteral("Kelvora-access2000.mdb")));
        QVERIFY(!importButton->isEnabled());
        // The spy records every finished signal from this window's runner, for both the check and
        // the import that follows.
        QSignalSpy finished(&window.runner(), &ImportRunner::finished);
        KELVORA_DO(ui::click(window, "cmdCheck"));
        // Close is disabled while the runner works, so the window cannot be closed in the middle
        // of a run.
        QVERIFY(!close->isEnabled());
        QVERIFY(finished.wait(60000));

        QVERIFY(doubles.messages->isEmpty());
        // The check must leave the database with the same bytes even though its report previews
        // the rows.
        QCOMPARE(fileHash(folder.databaseFile()), before);
        QVERIFY(ui::text(window, "lblStatus").startsWith(QStringLiteral("Nothing is written yet.")));
        const QString preview = reportBox->toPlainText();
        // Each expected line must appear in the preview; a failure prints the missing line and the
        // whole preview.
        for (const QString &line :
             {QStringLiteral("Amounts written as texts are read as en_US writes them"),
              QStringLiteral("EMLAK                  4         4         0"),
              QStringLiteral("REPORT                 3         3         0"),
              QStringLiteral("  EMLAK 2  For Sale  $325,000.00  Bağdat Cd. 101, Kadıköy, İstanbul"),
              QStringLiteral("Report entries from 2003-03-14 to 2004-01-02."),
              QStringLiteral("  \"SATILIK\": 1 estate, shown as For Sale")})
            QVERIFY2(preview.contains(line), qPrintable(line + QStringLiteral("\n---\n") + preview));
        // After a check with no bad rows, Import is enabled and Import the Rest stays hidden.
        QVERIFY(importButton->isEnabled());
        QVERIFY(importRest->isHidden());
        // The label and combo box numbered 2 hold the old word SATILIK and its one estate, with
        // For Sale chosen by default.
        KELVORA_REQUIRE_CHILD(QLabel, typeWord, window, "lblType(2)");
        QCOMPARE(typeWord->text(), QStringLiteral("\"SATILIK\" (1):"));
        KELVORA_REQUIRE_CHILD(QComboBox, typeChoice, window, "cmbType(2)");
        QCOMPARE(typeChoice->currentText(), QStringLiteral("For Sale"));
        // Choosing For Rent here must change what the import writes for that word.
        typeChoice->setCurrentIndex(typeChoice->findText(QStringLiteral("For Rent")));

        KELVORA_DO(ui::click(window, "cmdImport"));
        QVERIFY(finished.wait(60000));
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(ui::text(window, "lblStatus"), QStringLiteral("The old database has been imported."));
        const QString report = reportBox->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("MUSTERI_EMLAK          3         3         0")), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("EMLAK 4: no customer is linked to this estate")));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(close->isEnabled());
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 3);
        // Estate 3 is stored as For Rent rather than the default For Sale, so the import used the
        // choice made in the window.
        QCOMPARE(folder.scalar(QStringLiteral("SELECT EMLAKTIPI FROM EMLAK WHERE EMLAK_ID = 3")).toString(),
                 QStringLiteral("For Rent"));
        // Once the import is done, Import is disabled again, so the same file cannot be brought in
        // twice.
        QVERIFY(!importButton->isEnabled());
    }

    // A file that cannot come in whole writes nothing; Import the Rest, which names the rows it
    // leaves out, brings in the rest.
    void windowImportsTheRestOnlyWhenAsked()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        ImportRunner::setProgram(QStringLiteral(KELVORA_PROGRAM));
        const QString cut = cutCopy(folder, QStringLiteral("Kelvora-access2000.mdb"));
        const QByteArray before = fileHash(folder.databaseFile());
        ImportOldDatabase window;
        KELVORA_REQUIRE_CHILD(QLineEdit, file, window, "txtFile");
        KELVORA_REQUIRE_CHILD(QLineEdit, locale, window, "txtLocale");
        KELVORA_REQUIRE_CHILD(QPushButton, importButton, window, "cmdImport");
        KELVORA_REQUIRE_CHILD(QPushButton, importRest, window, "cmdImportRest");
        KELVORA_REQUIRE_CHILD(QPlainTextEdit, reportBox, window, "txtReport");
        // The path and locale are set directly; en_US fixes how the amount texts are read.
        file->setText(cut);
        locale->setText(QStringLiteral("en_US"));
        QSignalSpy finished(&window.runner(), &ImportRunner::finished);
        KELVORA_DO(ui::click(window, "cmdCheck"));
        QVERIFY(finished.wait(60000));

        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(fileHash(folder.databaseFile()), before);
        // The status tells both the count of rows that cannot come in and that the file could not
        // be read whole.
        QVERIFY2(ui::text(window, "lblStatus")
                     .contains(QStringLiteral("12 of its rows cannot come in as they are, "
                                              "and the file could not be read whole")),
                 qPrintable(ui::text(window, "lblStatus")));
        // The REPORT table declares three rows, but none of them can be read from the cut copy.
        QVERIFY2(reportBox->toPlainText().contains(QStringLiteral("REPORT: the table declares 3 rows; only 0 could be "
                                                                  "read")),
                 qPrintable(reportBox->toPlainText()));
        // Import stays disabled; only Import the Rest is offered, and its caption gives the same
        // count of 12 rows as the status.
        QVERIFY(!importButton->isEnabled());
        QVERIFY(!importRest->isHidden());
        QCOMPARE(importRest->text(), QStringLiteral("Import the Rest (leaves 12 rows out)"));

        KELVORA_DO(ui::click(window, "cmdImportRest"));
        QVERIFY(finished.wait(60000));
        QCOMPARE(ui::text(window, "lblStatus"), QStringLiteral("The old database has been imported."));
        // The four estates come in, but no report entries, since none of them could be read.
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 4);
        QCOMPARE(folder.count(QStringLiteral("REPORT")), 0);
    }

    void windowAsksForAFile()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        ImportOldDatabase window;
        // With no file chosen, Check shows a warning and returns before the runner starts.
        KELVORA_DO(ui::click(window, "cmdCheck"));
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Please choose the old database to import!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        QVERIFY(!window.runner().isRunning());
    }

    void windowTellsAFailedReader_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("message");
        // kill -SEGV $$ sends the signal to the shell itself, so the reader ends on a crash rather
        // than with an exit code.
        QTest::newRow("crash") << QStringLiteral("kill -SEGV $$")
                               << QStringLiteral("The import stopped unexpectedly: the old database could not be read. "
                                                 "Kelvora's database is unchanged.");
        // exec replaces the shell with sleep, which writes nothing for 30 seconds; with the test's
        // idle limit of 1000 ms the runner stops it, and the message states the limit as 1
        // seconds.
        QTest::newRow("hang") << QStringLiteral("exec sleep 30")
                              << QStringLiteral("The import made no progress for 1 seconds and was stopped: the old "
                                                "database could not be read. Kelvora's database is unchanged.");
        // The script writes the program's "Kelvora: " message form to standard error and exits
        // with 1. The window shows the text without that prefix.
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
        // The script written into the temporary directory is started in place of the program.
        ImportRunner::setProgram(script(dir, reader));
        const QByteArray before = fileHash(folder.databaseFile());
        ImportOldDatabase window;
        // With an idle limit of 1000 ms the hanging reader is stopped after about one second, well
        // inside the 20000 ms the spy waits.
        window.runner().setIdleLimit(1000);
        KELVORA_REQUIRE_CHILD(QLineEdit, file, window, "txtFile");
        KELVORA_REQUIRE_CHILD(QPushButton, checkButton, window, "cmdCheck");
        file->setText(dataFile(QStringLiteral("Kelvora-access2000.mdb")));
        QSignalSpy finished(&window.runner(), &ImportRunner::finished);
        KELVORA_DO(ui::click(window, "cmdCheck"));
        QVERIFY(finished.wait(20000));

        // Exactly one error box is shown, its text prefixed by "Error Description: ".
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Error Description: ") + message);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(ui::text(window, "lblStatus"), QStringLiteral("The old database cannot be imported."));
        // Check is enabled again, so the window stays usable after a failed reader.
        QVERIFY(checkButton->isEnabled());
        QCOMPARE(fileHash(folder.databaseFile()), before);
    }
};

KELVORA_TEST(ImportCommandTest)
#include "tst_ImportCommand.moc"
