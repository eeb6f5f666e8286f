/*
 * Finds and hits the file-changing system calls of a program run. fileCalls runs the program under
 * strace and collects each successful call from FileSyscalls that names the given folder, numbered
 * by how many calls of the same syscall came before it. killBefore reruns the same arguments with
 * strace injecting SIGKILL at that numbered call, then confirms from the trace that the kill
 * landed there. timeRun and killAfter run the program without strace, to time it or to kill it
 * after a delay. randomStart supplies a random start value that an environment variable can fix.
 */
#include "ProgramKiller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtGlobal>

#include <csignal>
#include <stdexcept>

namespace crashkit {

namespace {

// The calls that change what a folder holds or make it durable.
const char *const FileSyscalls = "rename,renameat,renameat2,unlink,unlinkat,rmdir,mkdir,mkdirat,fsync,fdatasync";
// Two minutes for any single traced or untraced run.
constexpr int RunTimeoutMs = 120000;

// The syscall name at the start of a trace line, or empty for a line that does not start with a
// name and a parenthesis.
QString syscallOf(const QString &line)
{
    static const QRegularExpression name(QStringLiteral("^(\\w+)\\("));
    return name.match(line).captured(1);
}

// Trace lines without empty ones; a trace that cannot be read gives an empty list.
QStringList linesOf(const QString &file)
{
    QFile trace(file);
    if (!trace.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(trace.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs `process` until it ends, however it ends; false when it did not start or end in time.
bool waitForEnd(QProcess &process, QString *trouble)
{
    process.start();
    if (!process.waitForStarted() || !process.waitForFinished(RunTimeoutMs)) {
        *trouble = QStringLiteral("%1 did not run: %2").arg(process.program(), process.errorString());
        process.kill();
        process.waitForFinished();
        return false;
    }
    return true;
}

// Runs `process` to its end; false (with what it wrote) when it did not end well in time.
bool runToEnd(QProcess &process, QString *trouble)
{
    if (!waitForEnd(process, trouble))
        return false;
    // A killed run or a nonzero exit code fails; with the channels merged, readAll holds both
    // stdout and stderr.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *trouble = QStringLiteral("%1 failed: %2").arg(process.program(), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

void prepare(QProcess &process, const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A sanitized child cannot check its leaks while strace traces it (LeakSanitizer stops
    // with an error under ptrace); a killed one never gets to check them.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Keeps any sanitizer options already set and appends detect_leaks=0.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer.isEmpty()
                                                           ? QStringLiteral("detect_leaks=0")
                                                           : sanitizer + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(program);
    process.setArguments(arguments);
}

} // namespace

quint32 randomStart()
{
    // Logged so a failing run can be repeated with the same start; a value that does not parse as
    // an unsigned number gives 0.
    const QByteArray text = qgetenv("KELVORA_KILL_START");
    const quint32 start = text.isEmpty() ? QRandomGenerator::global()->generate() : text.toUInt();
    qInfo("kill random start %u (KELVORA_KILL_START repeats this run)", start);
    return start;
}

ProgramKiller::ProgramKiller(const QString &program)
    : m_program(program)
    , m_strace(QStandardPaths::findExecutable(QStringLiteral("strace")))
{
    if (!m_traces.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

// Only the program's main thread is traced (no -f): strace counts the calls of each thread
// on their own, and the main thread is the one that changes the files.
QStringList ProgramKiller::straceArguments(const QString &traceFile) const
{
    // -y prints file paths for descriptors and -s 4096 keeps long strings whole, so the folder
    // match also works for fsync and for long paths; -qq and signal=none keep other lines out of
    // the trace.
    return {QStringLiteral("-qq"), QStringLiteral("-y"),
            QStringLiteral("-s"),  QStringLiteral("4096"),
            QStringLiteral("-e"),  QStringLiteral("signal=none"),
            QStringLiteral("-e"),  QStringLiteral("trace=") + QLatin1String(FileSyscalls),
            QStringLiteral("-o"),  traceFile};
}

QList<FileCall> ProgramKiller::fileCalls(const QStringList &arguments, const QString &folder, QString *trouble)
{
    if (m_strace.isEmpty()) {
        *trouble = QStringLiteral("strace is not installed (scripts/setup.sh installs it)");
        return {};
    }
    const QString traceFile = m_traces.filePath(QStringLiteral("whole-run.txt"));
    QProcess process;
    prepare(process, m_strace, straceArguments(traceFile) + QStringList{QStringLiteral("--"), m_program} + arguments);
    if (!runToEnd(process, trouble))
        return {};

    QList<FileCall> calls;
    QHash<QString, int> made;
    for (const QString &line : linesOf(traceFile)) {
        const QString syscall = syscallOf(line);
        if (syscall.isEmpty())
            continue;
        // Every call of a syscall advances its count, including failed ones and ones elsewhere,
        // because the injection counts every call of that syscall too.
        const int ordinal = ++made[syscall];
        // Failed calls changed nothing and are not offered as kill points.
        const bool failed = line.contains(QLatin1String(") = -1 "));
        if (!failed && line.contains(folder))
            calls.append({syscall, ordinal, line});
    }
    return calls;
}

QString ProgramKiller::killBefore(const QStringList &arguments, const FileCall &call, QString *trouble)
{
    const QString traceFile = m_traces.filePath(QStringLiteral("killed-run.txt"));
    // Removed first, so a trace left from the previous kill cannot pass the check below.
    QFile::remove(traceFile);
    // when=N fires on the N-th call of that syscall; unlink with ordinal 3 kills the program at
    // its third unlink.
    const QString inject = QStringLiteral("inject=%1:signal=SIGKILL:when=%2").arg(call.syscall).arg(call.ordinal);
    QProcess process;
    prepare(process, m_strace,
            straceArguments(traceFile) + QStringList{QStringLiteral("-e"), inject, QStringLiteral("--"), m_program}
                + arguments);
    if (!waitForEnd(process, trouble))
        return {};
    const QStringList lines = linesOf(traceFile);
    const QString last = lines.isEmpty() ? QString() : lines.last();
    // A killed call never returns, so strace ends its line with = ?; any other last line means the
    // kill missed.
    if (syscallOf(last) != call.syscall || !last.endsWith(QLatin1String(" = ?"))) {
        *trouble = QStringLiteral("the program was not killed at %1 #%2; its last call: %3; it wrote: %4")
                       .arg(call.syscall)
                       .arg(call.ordinal)
                       .arg(last, QString::fromLocal8Bit(process.readAll()));
        return {};
    }
    return last;
}

qint64 ProgramKiller::timeRun(const QStringList &arguments, QString *trouble)
{
    QProcess process;
    prepare(process, m_program, arguments);
    QElapsedTimer clock;
    clock.start();
    // The elapsed milliseconds of a successful run, or -1.
    return runToEnd(process, trouble) ? clock.elapsed() : -1;
}

bool ProgramKiller::killAfter(const QStringList &arguments, int delayMs)
{
    QProcess process;
    prepare(process, m_program, arguments);
    process.start();
    if (!process.waitForStarted())
        return false;
    // A program that ends within delayMs is not killed and gives false.
    if (process.waitForFinished(delayMs))
        return false;
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished();
    return true;
}

} // namespace crashkit
