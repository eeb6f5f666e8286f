/*
 * Runs the import as a child process of the program given by program() and follows it through its
 * standard error. start() builds the options, resets the state of the previous run, launches the
 * child and arms an idle timer. readProgress() splits standard error into lines: progress lines
 * restart the timer, and the left-out count, type lines and failure lines are gathered into
 * m_found. When the child ends, crashes, fails to start or is killed for idleness, finish() emits
 * finished once, with those findings and either the standard-output report or a reason. run()
 * wraps start() in a local event loop for callers that need to wait.
 */
#include "legacy/ImportRunner.h"

#include "legacy/ImportCommand.h"
#include "shell/Paths.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace legacy {

namespace {

// Sixty seconds in milliseconds; setIdleLimit changes it for one runner.
constexpr int DefaultIdleLimit = 60 * 1000;
const QString Unchanged = QStringLiteral("Kelvora's database is unchanged.");

// A function-local static, so one override is shared by every runner. An empty path means the
// running executable.
QString &programOverride()
{
    static QString path;
    return path;
}

} // namespace

ImportRunner::ImportRunner(QObject *parent)
    : QObject(parent)
{
    // Single-shot, and restarted by each progress line, so it fires only after a whole interval
    // without progress.
    m_idle.setSingleShot(true);
    m_idle.setInterval(DefaultIdleLimit);
    connect(&m_idle, &QTimer::timeout, this, &ImportRunner::stopStuckChild);
    connect(&m_process, &QProcess::readyReadStandardError, this, &ImportRunner::readProgress);
    connect(&m_process, &QProcess::finished, this, &ImportRunner::childEnded);
    connect(&m_process, &QProcess::errorOccurred, this, &ImportRunner::childFailedToStart);
}

// Kills and waits so the child does not outlive the runner and the QProcess is not destroyed while
// it still runs.
ImportRunner::~ImportRunner()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString ImportRunner::program()
{
    return programOverride().isEmpty() ? QCoreApplication::applicationFilePath() : programOverride();
}

void ImportRunner::setProgram(const QString &path)
{
    programOverride() = path;
}

void ImportRunner::setIdleLimit(int milliseconds)
{
    m_idle.setInterval(milliseconds);
}

bool ImportRunner::isRunning() const
{
    return m_running;
}

void ImportRunner::start(const Request &request)
{
    // Each value joined to its option, so that a name that starts with a dash stays a value.
    QStringList arguments = {QStringLiteral("--import-legacy=") + request.file,
                             QStringLiteral("--data-folder=") + shell::Paths::dataFolder(),
                             QStringLiteral("--progress")};
    if (!request.picturesFolder.isEmpty())
        arguments << QStringLiteral("--pictures=") + request.picturesFolder;
    if (!request.locale.isEmpty())
        arguments << QStringLiteral("--locale=") + request.locale;
    if (request.codePage > 0)
        arguments << QStringLiteral("--codepage=") + QString::number(request.codePage);
    if (!request.typeMap.isEmpty())
        arguments << QStringLiteral("--type-map=") + request.typeMap;
    if (request.check)
        arguments << QStringLiteral("--check");
    if (request.skipBadRows)
        arguments << QStringLiteral("--skip-bad-rows");
    // Clears what the previous run found so none of it leaks into this result. m_running is set
    // before the launch so that finish(), which ignores calls while not running, accepts this
    // run's end.
    m_pendingError.clear();
    m_found = {};
    m_failureLines.clear();
    m_stopped = false;
    m_running = true;
    // Separate channels keep the report on standard output apart from the progress lines on
    // standard error. The child is opened read-only.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(program(), arguments, QIODevice::ReadOnly);
    m_idle.start();
}

ImportRunner::Result ImportRunner::run(const Request &request)
{
    Result result;
    QEventLoop loop;
    // The lambda copies the result and quits the loop. It is connected before start() so an end
    // reported during start() is not missed, and the loop is entered only if the run is still
    // going.
    const auto connection = connect(this, &ImportRunner::finished, &loop, [&](const Result &r) {
        result = r;
        loop.quit();
    });
    start(request);
    if (m_running)
        loop.exec();
    // Disconnects so a later finished signal cannot reach the destroyed loop or the returned
    // result.
    disconnect(connection);
    return result;
}

void ImportRunner::readProgress()
{
    // Bytes are buffered because a read can end in the middle of a line. Only complete lines are
    // handled; the remainder waits for the next read.
    m_pendingError += m_process.readAllStandardError();
    qsizetype end = 0;
    while ((end = m_pendingError.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pendingError.left(end)).trimmed();
        m_pendingError.remove(0, end + 1);
        // Only progress lines count as signs of life for the idle timer. A payload such as
        // 250/1000 emits (250, 1000); any other shape is ignored.
        if (line.startsWith(ImportCommand::progressPrefix())) {
            m_idle.start();
            const QStringList parts = line.mid(ImportCommand::progressPrefix().size()).split(QLatin1Char('/'));
            if (parts.size() == 2)
                emit progressed(parts.at(0).toLongLong(), parts.at(1).toLongLong());
        } else if (line.startsWith(ImportCommand::leftOutPrefix())) {
            m_found.hasProblems = true;
            m_found.rowsLeftOut = line.mid(ImportCommand::leftOutPrefix().size()).toLongLong();
        } else if (line.startsWith(ImportCommand::typePrefix())) {
            // The payload is count|shownAs|word, and the word is last and rejoined so that a word
            // holding '|' survives. For example, 3|For Rent|A|B gives word A|B, 3 estates, shown
            // as For Rent.
            const QStringList parts = line.mid(ImportCommand::typePrefix().size()).split(QLatin1Char('|'));
            if (parts.size() >= 3)
                m_found.types.append({parts.mid(2).join(QLatin1Char('|')), parts.at(0).toLongLong(), parts.at(1)});
        } else if (line.startsWith(ImportCommand::failurePrefix())) {
            m_failureLines.append(line.mid(ImportCommand::failurePrefix().size()));
        }
    }
}

void ImportRunner::stopStuckChild()
{
    // Marks the kill as an idle stop, so childEnded reports it as such rather than as a crash.
    m_stopped = true;
    m_process.kill();
}

void ImportRunner::childEnded(int exitCode, QProcess::ExitStatus status)
{
    // Drains the remaining standard error first so the child's last lines are not lost. The idle
    // stop is tested before the crash, because a killed child also ends as a crash.
    m_idle.stop();
    readProgress();
    if (m_stopped) {
        finish(false, QStringLiteral("The import made no progress for %1 seconds and was stopped: the old database "
                                     "could not be read. %2")
                          .arg(m_idle.interval() / 1000)
                          .arg(Unchanged));
    } else if (status == QProcess::CrashExit) {
        finish(
            false,
            QStringLiteral("The import stopped unexpectedly: the old database could not be read. %1").arg(Unchanged));
    } else if (exitCode == 0) {
        m_found.report = QString::fromUtf8(m_process.readAllStandardOutput());
        finish(true, m_found.report);
    } else if (!m_failureLines.isEmpty()) {
        // A refused import keeps its report in report, while text carries the failure lines the
        // child wrote.
        m_found.report = QString::fromUtf8(m_process.readAllStandardOutput());
        finish(false, m_failureLines.join(QLatin1Char('\n')));
    } else {
        finish(false, QStringLiteral("The import failed (exit code %1). %2").arg(exitCode).arg(Unchanged));
    }
}

void ImportRunner::childFailedToStart(QProcess::ProcessError error)
{
    // Only a failed start ends the run here; other process errors leave the ending to childEnded.
    if (error != QProcess::FailedToStart)
        return;
    m_idle.stop();
    finish(false, QStringLiteral("The import could not be started: %1").arg(m_process.errorString()));
}

void ImportRunner::finish(bool succeeded, const QString &text)
{
    // The guard makes sure finished is emitted once per run, even if more than one path reaches
    // here.
    if (!m_running)
        return;
    m_running = false;
    Result result = m_found;
    result.succeeded = succeeded;
    result.text = text;
    emit finished(result);
}

} // namespace legacy
