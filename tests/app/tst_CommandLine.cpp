/*
 * Checks CommandLine::read and CommandLine::run against argument lists built as a shell would pass
 * them. A data-driven test gives each list the command kind, its value and a piece of the refusal
 * message it should produce. Further tests check every value of an import and the exit codes of a
 * refusal, help and version. The last checks that a data folder without a database stops a backup
 * before it writes its archive.
 */
#include "TestRegistry.h"

#include "app/CommandLine.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Registers Command::Kind with Qt's meta-type system, which QTest::addColumn and QFETCH need to
// carry it as column data.
Q_DECLARE_METATYPE(Command::Kind)

namespace {

// Puts the program name first, as argv[0] is. The arguments are split on spaces with empty parts
// skipped, so an empty string gives the name alone and no value can hold a space.
QStringList line(const QString &arguments)
{
    return QStringList{QStringLiteral("Kelvora")} + arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void readsEachCommandAndRefusesWhatDoesNotFit_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<Command::Kind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // part of the message

        // An empty refusal is contained in every string, so these rows check only the kind and the
        // value.
        QTest::newRow("nothing opens the window") << "" << Command::Window << "" << "";
        QTest::newRow("help") << "--help" << Command::Help << "" << "";
        QTest::newRow("-h") << "-h" << Command::Help << "" << "";
        QTest::newRow("version") << "--version" << Command::Version << "" << "";
        QTest::newRow("-v") << "-v" << Command::Version << "" << "";
        QTest::newRow("backup FILE") << "--backup b.zip" << Command::Backup << "b.zip" << "";
        QTest::newRow("backup=FILE") << "--backup=b.zip" << Command::Backup << "b.zip" << "";
        QTest::newRow("backup forced") << "--backup b.zip --force" << Command::Backup << "b.zip" << "";
        QTest::newRow("restore=FILE with a folder")
            << "--restore=b.zip --data-folder=/d" << Command::Restore << "b.zip" << "";
        // Joined with "=", a value may begin with a dash. Standing apart, as in the first refused
        // row, an option is not taken as a value.
        QTest::newRow("a value with a dash, joined") << "--backup=-b.zip" << Command::Backup << "-b.zip" << "";
        QTest::newRow("import with its options")
            << "--import-legacy old.mdb --locale tr_TR --codepage=1254" << Command::ImportLegacy << "old.mdb" << "";
        QTest::newRow("copy-to") << "--copy-to postgresql://a@h/d" << Command::CopyTo << "postgresql://a@h/d" << "";
        QTest::newRow("create") << "--create-server-database=postgresql://a@h/d" << Command::CreateServerDatabase
                                << "postgresql://a@h/d" << "";
        QTest::newRow("self-test") << "--self-test" << Command::SelfTest << "" << "";
        QTest::newRow("window on a server") << "--database postgresql://a@h/d" << Command::Window << "" << "";
        QTest::newRow("import on a server")
            << "--import-legacy old.mdb --database postgresql://a@h/d" << Command::ImportLegacy << "old.mdb" << "";
        QTest::newRow("window on a folder") << "--data-folder /d" << Command::Window << "" << "";
        // Qt's own options such as -platform are let through to the window rather than refused.
        QTest::newRow("Qt's own window options pass") << "-platform offscreen" << Command::Window << "" << "";

        // Every refused row expects an empty value as well as the words of its refusal.
        QTest::newRow("an option as a value") << "--backup --help" << Command::Refused << "" << "needs a value";
        QTest::newRow("missing value") << "--restore" << Command::Refused << "" << "Missing value";
        QTest::newRow("empty value") << "--backup=" << Command::Refused << "" << "needs a value";
        QTest::newRow("unknown option") << "--bakup x" << Command::Refused << "" << "Unknown option";
        QTest::newRow("a stray argument") << "b.zip" << Command::Refused << "" << "Unexpected argument";
        QTest::newRow("two commands") << "--backup a --restore b" << Command::Refused << "" << "together";
        QTest::newRow("force without backup") << "--restore b.zip --force" << Command::Refused << ""
                                              << "--force goes with --backup only";
        QTest::newRow("import option alone") << "--locale tr_TR" << Command::Refused << "" << "--import-legacy";
        QTest::newRow("unknown locale") << "--import-legacy a.mdb --locale xx_QQ" << Command::Refused << ""
                                        << "not known";
        QTest::newRow("unknown code page") << "--import-legacy a.mdb --codepage 7" << Command::Refused << ""
                                           << "not known";
        QTest::newRow("database with a command")
            << "--backup a --database postgresql://a@h/d" << Command::Refused << "" << "does not go with --backup";
        QTest::newRow("folder with create") << "--create-server-database postgresql://a@h/d --data-folder /d"
                                            << Command::Refused << "" << "does not go with";
    }
    void readsEachCommandAndRefusesWhatDoesNotFit()
    {
        QFETCH(QString, arguments);
        QFETCH(Command::Kind, kind);
        QFETCH(QString, value);
        QFETCH(QString, refusal);

        const Command command = CommandLine::read(line(arguments));

        // Checked before the kind, so a failing row prints the refusal it actually got.
        QVERIFY2(command.refusal.contains(refusal), qPrintable(command.refusal));
        QCOMPARE(command.kind, kind);
        QCOMPARE(command.value, value);
    }

    void readsEveryValueOfAnImport()
    {
        // The type map's value holds a space, which line() would split, so it is appended as one
        // element of its own.
        const Command command = CommandLine::read(
            line(QStringLiteral("--import-legacy=old.mdb --pictures /old --locale tr_TR --codepage 1254 "
                                "--data-folder /d --progress --skip-bad-rows"))
            + QStringList{QStringLiteral("--type-map=DEVREN=For Sale")});
        QCOMPARE(command.kind, Command::ImportLegacy);
        QCOMPARE(command.import.file, QStringLiteral("old.mdb"));
        QCOMPARE(command.import.pictures, QStringLiteral("/old"));
        QCOMPARE(command.import.locale, QStringLiteral("tr_TR"));
        QCOMPARE(command.import.codePage, QStringLiteral("1254"));
        QVERIFY(command.import.progress);
        QCOMPARE(command.import.typeMap, QStringLiteral("DEVREN=For Sale"));
        QVERIFY(command.import.skipBadRows);
        // No check option was given, so the import's check flag stays off.
        QVERIFY(!command.import.check);
        QCOMPARE(command.dataFolder, QStringLiteral("/d"));
    }

    // A refusal ends with usage's exit code and writes nothing; help and version end at once.
    void refusalHelpAndVersionEndWithTheirCodes()
    {
        // Each Command goes from read straight to run, so the exit code comes from run's handling
        // of the kind that read gave.
        QCOMPARE(CommandLine::run(CommandLine::read(line(QStringLiteral("--backup --help")))), CommandLine::Usage);
        QCOMPARE(CommandLine::run(CommandLine::read(line(QStringLiteral("--help")))), 0);
        QCOMPARE(CommandLine::run(CommandLine::read(line(QStringLiteral("--version")))), 0);
    }

    // A folder named on the command line that holds no database is refused before the command runs.
    void aFolderWithoutADatabaseIsRefused()
    {
        QTemporaryDir empty;
        const QString archive = empty.filePath(QStringLiteral("b.zip"));
        // The argument list is built by hand because the temporary paths could contain spaces,
        // which line() would split.
        const Command command =
            CommandLine::read(QStringList{QStringLiteral("Kelvora"), QStringLiteral("--backup=") + archive,
                                          QStringLiteral("--data-folder=") + empty.path()});
        // The exit code is 1, not the usage code, and the archive must not exist afterwards, so
        // nothing was written.
        QCOMPARE(CommandLine::run(command), 1);
        QVERIFY(!QFileInfo::exists(archive));
    }
};

KELVORA_TEST(CommandLineTest)
#include "tst_CommandLine.moc"
