#include "legacy/ImportCommand.h"

#include "legacy/AccessFile.h"
#include "legacy/LegacyImport.h"
#include "legacy/ServerImport.h"
#include "store/Database.h"

#include <QFileInfo>
#include <QTextStream>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace legacy {

namespace {

constexpr int DefaultCodePage = 1252;
// A reader that makes no progress for this long is taken for stuck on a damaged file.
constexpr unsigned int IdleSeconds = 120;

const char StoppedMessage[] =
    "Kelvora: The old database is damaged: reading it failed. Kelvora's database is unchanged.\n";
const char StuckMessage[] =
    "Kelvora: The old database is damaged: reading it stopped making progress. Kelvora's database is unchanged.\n";

// The command's own error output. While libmdb runs, the reader sends the process's error output
// elsewhere to hear what the library says, so a crash in it is told on a copy taken at the start.
int errorOutput = STDERR_FILENO;

// libmdb is C code that a damaged file can crash; the command then ends with a clear word
// instead of a bare signal. Nothing has been committed, so the database is unchanged.
void readerStopped(int signal)
{
    const char *message = signal == SIGALRM ? StuckMessage : StoppedMessage;
    [[maybe_unused]] const auto written = ::write(errorOutput, message, std::strlen(message));
    ::_exit(ImportCommand::ReaderStopped);
}

void guardReader()
{
    if (const int copy = ::dup(STDERR_FILENO); copy >= 0)
        errorOutput = copy;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
        std::signal(signal, readerStopped);
    ::alarm(IdleSeconds);
}

struct Import {
    QString file;
    ImportOptions options;
    int codePage = DefaultCodePage;
    bool progress = false;
    std::optional<store::ServerAddress> server;
};

// What a window offers after the report: the rows an import of the rest leaves out, and a
// choice for each estate type word.
void tellTheWindow(QTextStream &err, const ImportReport &report)
{
    if (report.hasProblems())
        err << ImportCommand::leftOutPrefix() << report.rowsLeftOut() << Qt::endl;
    for (const ImportReport::Type &type : report.types)
        err << ImportCommand::typePrefix() << type.estates << '|' << type.shownAs << '|' << type.word << Qt::endl;
}

// Reads the values; returns why they cannot be used, or nothing.
QString read(const ImportCommand::Arguments &arguments, Import &out)
{
    out.file = arguments.file;
    if (out.file.isEmpty())
        return QStringLiteral("Name the old database: --import-legacy FILE");
    out.options.file = QFileInfo(out.file).absoluteFilePath();
    out.options.picturesFolder = arguments.pictures;
    if (!arguments.locale.isEmpty()) {
        const QString &name = arguments.locale;
        out.options.locale = QLocale(name);
        const bool plainC = name == QLatin1String("C") || name == QLatin1String("POSIX");
        if (out.options.locale->language() == QLocale::C && !plainC)
            return QStringLiteral("The locale %1 is not known.").arg(name);
    }
    if (!arguments.typeMap.isEmpty()) {
        if (const QString why = EstateTypes::readMap(arguments.typeMap, out.options.types); !why.isEmpty())
            return why;
    }
    out.options.skipBadRows = arguments.skipBadRows;
    out.options.checkOnly = arguments.check;
    out.server = arguments.server;
    if (!arguments.codePage.isEmpty()) {
        bool ok = false;
        out.codePage = arguments.codePage.toInt(&ok);
        if (!ok || !AccessFile::knowsCodePage(out.codePage))
            return QStringLiteral("The code page %1 is not known.").arg(arguments.codePage);
    }
    out.progress = arguments.progress;
    return QString();
}

} // namespace

QString ImportCommand::refusal(const Arguments &arguments)
{
    Import import;
    return read(arguments, import);
}

int ImportCommand::run(const Arguments &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    Import args;
    const QString usage = read(arguments, args);
    if (!usage.isEmpty()) {
        err << failurePrefix() << usage << Qt::endl;
        return Usage;
    }

    guardReader();
    const LegacyImport::Progress progress = [&](qint64 done, qint64 total) {
        ::alarm(IdleSeconds);
        if (args.progress)
            err << progressPrefix() << done << '/' << total << Qt::endl;
    };
    int result = 0;
    try {
        AccessFile source(args.file, args.codePage);
        const ImportReport report = args.server ? ServerImport::run(source, args.options, *args.server, progress)
                                                : LegacyImport::run(source, args.options, progress);
        out << report.text() << Qt::flush;
        if (args.progress)
            tellTheWindow(err, report);
        if (report.outcome == ImportReport::Outcome::Checked && report.hasProblems()) {
            err << failurePrefix()
                << QStringLiteral("The old database cannot come in whole: %1 (the report says which and why). "
                                  "Nothing was written.")
                       .arg(report.problems())
                << Qt::endl;
            result = Failed;
        } else if (report.outcome == ImportReport::Outcome::Refused) {
            err << failurePrefix()
                << QStringLiteral("Nothing was imported: %1 (the report says which and why). Kelvora's database "
                                  "is unchanged.")
                       .arg(report.problems())
                << Qt::endl;
            result = Failed;
        }
    } catch (const LegacyError &error) {
        err << failurePrefix() << error.message() << QStringLiteral(" Kelvora's database is unchanged.") << Qt::endl;
        result = Failed;
    }
    ::alarm(0);
    store::Database::close();
    return result;
}

} // namespace legacy
