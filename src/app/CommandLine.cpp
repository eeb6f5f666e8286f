/*
 * Turns the program's arguments into a Command, and runs the commands that need no window. read
 * first refuses an option whose value slot holds another option. It then parses with a
 * QCommandLineParser built from the option tables and checks the combinations: at most one
 * command, each with its value, and --force, the import-only options, --data-folder and --database
 * only where they belong. Any refusal becomes a Command of kind Refused that carries its reason,
 * and run prints that reason with exit code Usage. run answers help and version itself and hands
 * the import to the server or data folder. It settles the data folder before backup, restore and
 * copy-to.
 */
#include "app/CommandLine.h"

#include "app/StartUp.h"
#include "backup/BackupCommandLine.h"
#include "server/ServerChoice.h"
#include "server/ServerCommandLine.h"
#include "shell/Paths.h"
#include "store/ServerAddress.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <iterator>

namespace {

// One row of an option table: the aliases of the option, the name of its value in the help, or
// nullptr when it takes none, and its help text.
struct Option {
    QStringList names;
    const char *valueName; // nullptr for a switch
    const char *description;
};

// The options listed in the help, in this order. A row with a value name makes the parser expect a
// value after that option. Which options may go together is decided in CommandLine::read, not
// here.
const Option Options[] = {
    {{"h", "help"}, nullptr, "Show these options and end."},
    {{"v", "version"}, nullptr, "Show Kelvora's version and end."},
    {{"import-legacy"}, "FILE", "Bring in the listings of an old Access database."},
    {{"pictures"}, "DIR", "With --import-legacy: the folder that holds the old Pictures folder."},
    {{"locale"},
     "NAME",
     "With --import-legacy: how the old computer wrote amounts and dates (tr_TR); by default the one format "
     "every amount text of the file reads in."},
    {{"codepage"}, "NUMBER", "With --import-legacy: the code page of Access 97 texts (1252, 1254)."},
    {{"type-map"},
     "WORD=TYPE,...",
     "With --import-legacy: old estate type words to show as For Rent or For Sale (DEVREN=For Sale)."},
    {{"skip-bad-rows"},
     nullptr,
     "With --import-legacy: import the rest when rows cannot come in as they are (by default nothing is)."},
    {{"check"}, nullptr, "With --import-legacy: read, check and report what would come in; write nothing."},
    {{"progress"}, nullptr, "With --import-legacy: write progress lines on the error output."},
    {{"backup"}, "FILE", "Back up the data and pictures into the zip file FILE (never over an existing file)."},
    {{"force"}, nullptr, "With --backup: replace the file FILE when it exists."},
    {{"restore"}, "FILE", "Put the data and pictures of the backup FILE in place of the current ones."},
    {{"create-server-database"}, "ADDRESS", "Make Kelvora's tables in the empty server database at ADDRESS."},
    {{"copy-to"}, "ADDRESS", "Copy this desk's data and pictures into the server database at ADDRESS."},
    {{"database"}, "ADDRESS", "Keep the data in the server database at ADDRESS (postgresql://user@host/db)."},
    {{"data-folder"}, "DIR", "The folder that holds DB/ and Pictures/ (by default the one Kelvora uses)."},
    {{"self-test"}, nullptr, "On a first start: enter, save and read back one listing (for packagers)."},
};

// Qt's own options of a window, passed on to it.
const Option WindowSystemOptions[] = {
    {{"platform"}, "NAME", ""},
    {{"platformpluginpath"}, "DIR", ""},
    {{"platformtheme"}, "NAME", ""},
    {{"plugin"}, "NAME", ""},
    {{"display"}, "NAME", ""},
    {{"geometry"}, "GEOMETRY", ""},
    {{"qwindowgeometry"}, "GEOMETRY", ""},
    {{"qwindowtitle"}, "TITLE", ""},
    {{"qwindowicon"}, "FILE", ""},
    {{"style"}, "NAME", ""},
    {{"stylesheet"}, "FILE", ""},
    {{"session"}, "NAME", ""},
    {{"reverse"}, nullptr, ""},
    {{"nograb"}, nullptr, ""},
    {{"dograb"}, nullptr, ""},
};

// Ties the option that starts a command to the kind of Command it gives.
struct CommandOption {
    const char *name;
    Command::Kind kind;
};

// The options that each start a command. read refuses a second one, names the two in the order of
// this table, and requires a value for every one of them but self-test.
const CommandOption Commands[] = {
    {"import-legacy", Command::ImportLegacy},
    {"backup", Command::Backup},
    {"restore", Command::Restore},
    {"copy-to", Command::CopyTo},
    {"create-server-database", Command::CreateServerDatabase},
    {"self-test", Command::SelfTest},
};

// Options that read refuses unless the command is ImportLegacy.
const char *const ImportOnly[] = {"pictures", "locale", "codepage", "progress", "type-map", "skip-bad-rows", "check"};

// Builds a parser option from a table row. Giving it a value name is what makes QCommandLineParser
// expect a value after it; without one it stays a switch.
QCommandLineOption optionOf(const Option &option)
{
    QCommandLineOption made(option.names, QString::fromUtf8(option.description));
    if (option.valueName)
        made.setValueName(QString::fromLatin1(option.valueName));
    return made;
}

// Used both by read and by the help text, so the help lists exactly the options the parser
// accepts.
void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Kelvora, the listing manager of a real-estate agency. Without "
                                                    "a command it opens its main window."));
    // Single-dash words are taken as long options: "-help" means --help, not -h -e -l -p.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option &option : Options)
        parser.addOption(optionOf(option));
    // Qt's window options are accepted but hidden from the help, so "-platform offscreen" is not
    // refused as an unknown option.
    for (const Option &option : WindowSystemOptions) {
        QCommandLineOption hidden = optionOf(option);
        hidden.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(hidden);
    }
}

// Takes the option name without its dashes. The result is true when a row of either table lists
// that name together with a value name, for example "backup" but not "force".
bool takesValue(const QString &name)
{
    const auto named = [&name](const Option &option) { return option.valueName && option.names.contains(name); };
    return std::any_of(std::begin(Options), std::end(Options), named)
           || std::any_of(std::begin(WindowSystemOptions), std::end(WindowSystemOptions), named);
}

// "--backup --help" would otherwise back up into a file named "--help": a value that looks
// like an option must be joined to its option with "=".
QString optionTakenAsValue(const QStringList &arguments)
{
    // Starts at 1 to skip the program's path. It stops before the last argument, which has no
    // following argument to check.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString &next = arguments.at(i + 1);
        // After "--" every argument is positional, even one that starts with a dash.
        if (argument == QLatin1String("--"))
            break;
        // Plain values and options joined to their value with "=" are skipped: "--backup=--help"
        // names the file "--help".
        if (!argument.startsWith(QLatin1Char('-')) || argument.contains(QLatin1Char('=')))
            continue;
        // Strips one dash or two, since single-dash long options are parsed too, so "-backup" and
        // "--backup" are both looked up.
        if (!takesValue(argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1)))
            continue;
        // A lone "-" is allowed as a value. "--backup --help" is refused with the message below,
        // and "--backup=--help" is not.
        if (next.size() > 1 && next.startsWith(QLatin1Char('-')))
            return QStringLiteral("%1 needs a value, not the option %2 (a value that starts with a dash is "
                                  "given as %1=VALUE).")
                .arg(argument, next);
        // The value is stepped over, so it is never itself checked as an option.
        ++i; // the value
    }
    return QString();
}

// Every refusal goes through here: a Command of kind Refused with its reason, which run prints.
Command refused(const QString &why)
{
    Command command;
    command.kind = Command::Refused;
    command.refusal = why;
    return command;
}

// Gives an option's name as it is typed: "backup" becomes "--backup".
QString dashed(const char *name)
{
    return QStringLiteral("--") + QString::fromLatin1(name);
}

} // namespace

// The checks run in order, and the first that fails gives the refusal. So the combination rules
// below only ever see a command line the parser has accepted.
Command CommandLine::read(const QStringList &arguments)
{
    // Runs before the parser, which would otherwise quietly take "--help" in "--backup --help" as
    // the file name.
    if (const QString why = optionTakenAsValue(arguments); !why.isEmpty())
        return refused(why);
    QCommandLineParser parser;
    describeOptions(parser);
    // The parser's error text covers unknown options and an option missing its value.
    if (!parser.parse(arguments))
        return refused(parser.errorText());
    // The stray argument is passed through ServerAddress::withoutSecrets before it is shown in the
    // refusal.
    if (!parser.positionalArguments().isEmpty())
        return refused(QStringLiteral("Unexpected argument: %1")
                           .arg(store::ServerAddress::withoutSecrets(parser.positionalArguments().constFirst())));

    Command command;
    // Help, and then version, win before any check of the other options: "--help --force" shows
    // the help and refuses nothing.
    if (parser.isSet(QStringLiteral("help"))) {
        command.kind = Command::Help;
        return command;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        command.kind = Command::Version;
        return command;
    }
    // given keeps the first command found in table order. "--restore a --backup b" is refused as
    // "--backup and --restore cannot be given together."
    const char *given = nullptr;
    for (const CommandOption &option : Commands) {
        if (!parser.isSet(QString::fromLatin1(option.name)))
            continue;
        if (given)
            return refused(
                QStringLiteral("%1 and %2 cannot be given together.").arg(dashed(given), dashed(option.name)));
        given = option.name;
        command.kind = option.kind;
    }
    // Every command but self-test needs a value that is not empty, so "--backup=" is refused here.
    if (given && command.kind != Command::SelfTest) {
        command.value = parser.value(QString::fromLatin1(given));
        if (command.value.isEmpty())
            return refused(QStringLiteral("%1 needs a value.").arg(dashed(given)));
    }
    command.force = parser.isSet(QStringLiteral("force"));
    if (command.force && command.kind != Command::Backup)
        return refused(QStringLiteral("--force goes with --backup only."));
    // Any import-only option without --import-legacy is refused; the first one found in ImportOnly
    // is named.
    for (const char *option : ImportOnly) {
        if (parser.isSet(QString::fromLatin1(option)) && command.kind != Command::ImportLegacy)
            return refused(QStringLiteral("%1 goes with --import-legacy only.").arg(dashed(option)));
    }
    command.dataFolder = parser.value(QStringLiteral("data-folder"));
    // --data-folder is refused when its value is empty, and with create-server-database or
    // self-test. given is set in the second case, because both are command kinds. With no command,
    // a window start, it is accepted.
    if (parser.isSet(QStringLiteral("data-folder"))
        && (command.dataFolder.isEmpty() || command.kind == Command::CreateServerDatabase
            || command.kind == Command::SelfTest))
        return refused(command.dataFolder.isEmpty()
                           ? QStringLiteral("--data-folder needs a value.")
                           : QStringLiteral("--data-folder does not go with %1.").arg(dashed(given)));
    command.database = parser.value(QStringLiteral("database"));
    // --database goes only with the window starts and the import. For every other kind reaching
    // this line a command option was given, so given is not null.
    if (parser.isSet(QStringLiteral("database")) && !command.needsWindow() && command.kind != Command::ImportLegacy)
        return refused(QStringLiteral("--database does not go with %1.").arg(dashed(given)));

    if (command.kind == Command::ImportLegacy) {
        // The import's arguments in the order of the Arguments struct. The server is left empty
        // here; importLegacy fills it from --database.
        command.import = {command.value,
                          parser.value(QStringLiteral("pictures")),
                          parser.value(QStringLiteral("locale")),
                          parser.value(QStringLiteral("codepage")),
                          parser.isSet(QStringLiteral("progress")),
                          parser.value(QStringLiteral("type-map")),
                          parser.isSet(QStringLiteral("skip-bad-rows")),
                          parser.isSet(QStringLiteral("check")),
                          std::nullopt};
        // These two switches exclude each other, because --check writes nothing.
        if (command.import.skipBadRows && command.import.check)
            return refused(QStringLiteral("--skip-bad-rows and --check cannot be given together."));
        // An empty text from ImportCommand::refusal means the import's own arguments were
        // accepted.
        if (const QString why = legacy::ImportCommand::refusal(command.import); !why.isEmpty())
            return refused(why);
    }
    return command;
}

namespace {

// The data folder of a command; false, having said why, when it cannot be used.
bool chooseCommandFolder(const Command &command, QTextStream &err)
{
    QString unfinishedRestore;
    // chooseDataFolder reports both a reason the folder cannot be used and any restore left
    // unfinished.
    shell::DataFolder::Choice choice = chooseDataFolder(command.dataFolder, &unfinishedRestore);
    // A restore is how a folder that holds no data yet gets its data (a new computer).
    if (command.kind == Command::Restore && !command.dataFolder.isEmpty() && QFileInfo(command.dataFolder).isDir()
        && !QFileInfo::exists(shell::Paths::databaseFileIn(command.dataFolder)))
        choice.error.clear();
    // The folder error is reported before an unfinished restore. Only the first failure is
    // printed, and false means the command must not run.
    for (const QString &failure : {choice.error, unfinishedRestore}) {
        if (!failure.isEmpty()) {
            err << "Kelvora: " << failure << Qt::endl;
            return false;
        }
    }
    return true;
}

// The import goes where the desk keeps its data: its server, or the data folder.
int importLegacy(const Command &command, QTextStream &err)
{
    // Copied so that the server address can be added without changing the command.
    legacy::ImportCommand::Arguments import = command.import;
    // A non-empty address from --database, as resolved by ServerChoice, sends the import to that
    // server, and no data folder is chosen. Otherwise the data folder has to pass
    // chooseCommandFolder.
    if (const QString named = server::ServerChoice::namedAddress(command.database).trimmed(); !named.isEmpty()) {
        QString error;
        import.server = store::ServerAddress::parse(named, &error);
        // An address that does not parse ends the import with ImportCommand::Failed, after its
        // error has been printed.
        if (!import.server) {
            err << "Kelvora: " << error << Qt::endl;
            return legacy::ImportCommand::Failed;
        }
    } else if (!chooseCommandFolder(command, err)) {
        return legacy::ImportCommand::Failed;
    }
    return legacy::ImportCommand::run(import);
}

} // namespace

// Meant for the commands read produces that need no window. The window starts are refused here
// with Usage. The data folder is chosen only for the commands that use it: create-server-database
// returns before any folder is looked at.
int CommandLine::run(const Command &command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (command.kind) {
    case Command::Help: {
        QCommandLineParser parser;
        describeOptions(parser);
        // The usage line names the program as people type it, not by the path it was started from.
        QString help = parser.helpText();
        // Replaces everything before the first newline of the help, which is the usage line naming
        // the started path, with a fixed usage line.
        help.replace(0, help.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: Kelvora [options]"));
        out << help << Qt::flush;
        return 0;
    }
    case Command::Version:
        out << "Kelvora " << KELVORA_VERSION << Qt::endl;
        return 0;
    case Command::Refused:
        // The refusal is followed by a pointer to --help, and the exit code is Usage, 2.
        err << "Kelvora: " << command.refusal << Qt::endl << "Kelvora --help lists the options." << Qt::endl;
        return Usage;
    case Command::CreateServerDatabase:
        return server::ServerCommandLine::createDatabase(command.value);
    case Command::Window:
    case Command::SelfTest:
        err << "Kelvora: this start needs a window." << Qt::endl;
        return Usage;
    default:
        break;
    }
    if (command.kind == Command::ImportLegacy)
        return importLegacy(command, err);
    // A folder that cannot be used stops backup, restore and copy-to with exit code 1, before
    // anything is written.
    if (!chooseCommandFolder(command, err))
        return 1;
    switch (command.kind) {
    case Command::Backup:
        return backup::BackupCommandLine::backUpTo(command.value, command.force);
    case Command::Restore:
        return backup::BackupCommandLine::restoreFrom(command.value);
    case Command::CopyTo:
        // The source folder is taken from shell::Paths::dataFolder() after chooseCommandFolder has
        // run, not from the --data-folder text.
        return server::ServerCommandLine::copyTo(command.value, shell::Paths::dataFolder());
    default:
        return Usage;
    }
}
