#include "legacy/ImportCommand.h"

#include "legacy/AccessFile.h"
#include "legacy/LegacyImport.h"
#include "shell/DataFolder.h"
#include "shell/Paths.h"
#include "store/Database.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace legacy {

namespace {

const char ImportOption[] = "--import-legacy";
constexpr int DefaultCodePage = 1252;
// A reader that makes no progress for this long is taken for stuck on a damaged file.
constexpr unsigned int IdleSeconds = 120;

const char StoppedMessage[] =
    "Kelvora: The old database is damaged: reading it failed. Kelvora's database is unchanged.\n";
const char StuckMessage[] =
    "Kelvora: The old database is damaged: reading it stopped making progress. Kelvora's database is unchanged.\n";

// libmdb is C code that a damaged file can crash; the command then ends with a clear word
// instead of a bare signal. Nothing has been committed, so the database is unchanged.
void readerStopped(int signal)
{
    const char *message = signal == SIGALRM ? StuckMessage : StoppedMessage;
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, std::strlen(message));
    ::_exit(ImportCommand::ReaderStopped);
}

void guardReader()
{
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
        std::signal(signal, readerStopped);
    ::alarm(IdleSeconds);
}

struct Arguments {
    QString file;
    ImportOptions options;
    int codePage = DefaultCodePage;
    QString dataFolder;
    bool progress = false;
};

// Reads the arguments; returns the usage failure's text, or nothing.
QString parse(const QStringList &arguments, Arguments &out)
{
    QCommandLineParser parser;
    const QCommandLineOption file(QStringLiteral("import-legacy"), QStringLiteral("The old Access database."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption pictures(QStringLiteral("pictures"),
                                      QStringLiteral("The folder that holds the old Pictures folder."),
                                      QStringLiteral("DIR"));
    const QCommandLineOption locale(QStringLiteral("locale"),
                                    QStringLiteral("How the old machine wrote amounts and dates (tr_TR)."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption codePage(QStringLiteral("codepage"),
                                      QStringLiteral("The code page of Access 97 texts (1252, 1254)."),
                                      QStringLiteral("NUMBER"));
    const QCommandLineOption dataFolder(QStringLiteral("data-folder"),
                                        QStringLiteral("The folder that holds DB/ and Pictures/."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption progress(QStringLiteral("progress"), QStringLiteral("Write progress lines."));
    parser.addOptions({file, pictures, locale, codePage, dataFolder, progress});
    if (!parser.parse(arguments))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst());

    out.file = parser.value(file);
    if (out.file.isEmpty())
        return QStringLiteral("Name the old database: --import-legacy FILE");
    out.options.file = QFileInfo(out.file).absoluteFilePath();
    out.options.picturesFolder = parser.value(pictures);
    out.options.locale = QLocale();
    if (parser.isSet(locale)) {
        const QString name = parser.value(locale);
        out.options.locale = QLocale(name);
        const bool plainC = name == QLatin1String("C") || name == QLatin1String("POSIX");
        if (out.options.locale.language() == QLocale::C && !plainC)
            return QStringLiteral("The locale %1 is not known.").arg(name);
    }
    if (parser.isSet(codePage)) {
        bool ok = false;
        out.codePage = parser.value(codePage).toInt(&ok);
        if (!ok || !AccessFile::knowsCodePage(out.codePage))
            return QStringLiteral("The code page %1 is not known.").arg(parser.value(codePage));
    }
    out.dataFolder = parser.value(dataFolder);
    out.progress = parser.isSet(progress);
    return QString();
}

} // namespace

bool ImportCommand::isRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], ImportOption) == 0 || std::strncmp(argv[i], "--import-legacy=", 16) == 0)
            return true;
    }
    return false;
}

int ImportCommand::run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Arguments args;
    const QString usage = parse(arguments, args);
    if (!usage.isEmpty()) {
        err << failurePrefix() << usage << Qt::endl;
        return Usage;
    }
    if (!args.dataFolder.isEmpty())
        shell::Paths::setProgramFolder(args.dataFolder);
    else
        shell::Paths::setDataFolder(shell::DataFolder::choose(shell::DataFolder::places()).folder);

    guardReader();
    const LegacyImport::Progress progress = [&](qint64 done, qint64 total) {
        ::alarm(IdleSeconds);
        if (args.progress)
            err << progressPrefix() << done << '/' << total << Qt::endl;
    };
    int result = 0;
    try {
        AccessFile source(args.file, args.codePage);
        const ImportReport report = LegacyImport::run(source, args.options, progress);
        out << report.text() << Qt::flush;
    } catch (const LegacyError &error) {
        err << failurePrefix() << error.message() << QStringLiteral(" Kelvora's database is unchanged.") << Qt::endl;
        result = Failed;
    }
    ::alarm(0);
    store::Database::close();
    return result;
}

} // namespace legacy
