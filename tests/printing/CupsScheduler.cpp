/*
 * Runs a private CUPS scheduler for tests. It works as root, keeps its configuration, spool and
 * output under the m_dir folder, adds a cups-pdf queue named after the process and redirects this
 * process's CUPS clients to it. start must succeed before the job queries, waitUntilIdle,
 * setDefaultPaper and pdfFiles are useful. stop, which the destructor also calls, ends cupsd,
 * restores CUPS_SERVER and deletes the queue's cups-pdf configuration file in /etc/cups. The other
 * methods read the scheduler's state through the CUPS library or from files under m_dir.
 */
#include "CupsScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QThread>

#include <cups/cups.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The model start requires and gives the queue, and the file setDefaultPaper copies before
// changing its default paper.
const QString CupsPdfModel = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString Cupsd = QStringLiteral("/usr/sbin/cupsd");
// Time limit for each command started by run; when it passes, the command is killed and counts as
// failed.
constexpr int CommandSeconds = 60;

// Whether something listens on the local socket.
bool answers(const QString &socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath.toLocal8Bit();
    // The zero-initialised address supplies the terminating zero, so the path must be strictly
    // shorter than sun_path; a longer path is refused, not truncated.
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    // The connection is closed at once: success only shows that something accepts connections on
    // the socket.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// Replaces the whole file. On any failure it fills error, which must not be null, with the path
// and Qt's reason.
bool writeFile(const QString &path, const QString &text, QString *error)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0 && file.flush())
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
}

} // namespace

// The process id keeps queues of concurrent test processes apart. The cups-pdf file name uses the
// queue name, which is also the suffix of the device URI cups-pdf:/<queue> set in start.
CupsScheduler::CupsScheduler()
    : m_queue(QStringLiteral("KelvoraTest%1").arg(::getpid()))
    , m_cupsPdfConfig(QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(m_queue))
{}

CupsScheduler::~CupsScheduler()
{
    stop();
}

// One path serves as cupsd's Listen address, the CUPS_SERVER value and the address answers probes.
QString CupsScheduler::socket() const
{
    return m_dir.filePath(QStringLiteral("cups.sock"));
}

// Creates the folder tree, then writes cupsd.conf, cups-files.conf and the cups-pdf file. The last
// of these lies outside m_dir, which is one reason start needs root.
bool CupsScheduler::writeConfiguration(QString *error)
{
    // The filters run as the scheduler's user "lp": the folder must be open to it.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther);
    const QDir dir(m_dir.path());
    // These folders are the ones the two configuration texts below point at; mkpath also succeeds
    // when a folder already exists.
    for (const char *folder :
         {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "run", "log", "pdf", "cups-pdf-spool"}) {
        if (!dir.mkpath(QString::fromLatin1(folder))) {
            *error = QStringLiteral("cannot make %1").arg(dir.filePath(QString::fromLatin1(folder)));
            return false;
        }
    }
    const QString root = m_dir.path();
    // The scheduler listens only on the local socket, with browsing and the web interface off and
    // every request allowed.
    const QString cupsd =
        QStringLiteral("LogLevel info\n"
                       "Listen %1\n"
                       "Browsing No\n"
                       "WebInterface No\n"
                       "DefaultAuthType None\n"
                       // A queue keeps the default paper of its model (cups-pdf's: A4) instead
                       // of the one of the scheduler's locale.
                       "DefaultPaperSize None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            .arg(socket());
    // Every path cupsd writes to stays under m_dir. FileDevice No refuses file: device URIs.
    const QString files = QStringLiteral("ServerRoot %1/etc\n"
                                         "RequestRoot %1/spool\n"
                                         "TempDir %1/spool/tmp\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/run\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "Printcap %1/run/printcap\n"
                                         "SystemGroup root\n"
                                         "FileDevice No\n")
                              .arg(root);
    // cups-pdf writes its PDFs into pdf/, which pdfFiles reads, and its log into log/, which log
    // reads.
    const QString cupsPdf = QStringLiteral("Out %1/pdf\n"
                                           "AnonDirName %1/pdf\n"
                                           "Spool %1/cups-pdf-spool\n"
                                           "Log %1/log\n"
                                           "LogType 3\n"
                                           "Grp root\n"
                                           "UserUMask 0022\n"
                                           "Label 2\n")
                                .arg(root);
    // The && chain stops at the first failed write, so error keeps that write's message.
    return writeFile(dir.filePath(QStringLiteral("etc/cupsd.conf")), cupsd, error)
           && writeFile(dir.filePath(QStringLiteral("etc/cups-files.conf")), files, error)
           && writeFile(m_cupsPdfConfig, cupsPdf, error);
}

// Probes every 100 ms and gives up early once cupsd has exited. For example, 30 seconds allows
// about 300 probes.
bool CupsScheduler::waitForSocket(int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired() && m_cupsd.state() == QProcess::Running) {
        if (answers(socket()))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The order matters: root check, required files, configuration, launch, socket wait, client
// redirection, and only then lpadmin. lpadmin needs the running scheduler and a CUPS_SERVER
// pointing at it.
bool CupsScheduler::start(QString *error)
{
    if (::geteuid() != 0) {
        *error = QStringLiteral("a scheduler with a cups-pdf queue needs root");
        return false;
    }
    for (const QString &needed : {Cupsd, CupsPdfModel, QStringLiteral("/usr/lib/cups/backend/cups-pdf")}) {
        if (!QFileInfo::exists(needed)) {
            *error = QStringLiteral("%1 is missing: run scripts/setup.sh").arg(needed);
            return false;
        }
    }
    if (!m_dir.isValid() || !writeConfiguration(error))
        return false;
    // Merged channels let the error message below show everything cupsd printed.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground as a child of this process, so QProcess can watch,
    // terminate and kill it.
    m_cupsd.start(Cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), m_dir.filePath(QStringLiteral("etc/cupsd.conf")),
                          QStringLiteral("-s"), m_dir.filePath(QStringLiteral("etc/cups-files.conf"))});
    // Allows up to 10 seconds for the launch, then up to 30 more for the socket to answer.
    if (!m_cupsd.waitForStarted(10000) || !waitForSocket(30)) {
        *error =
            QStringLiteral("the scheduler did not start: %1 %2").arg(QString::fromLocal8Bit(m_cupsd.readAll()), log());
        return false;
    }
    // From here on every print client of this process talks to this scheduler.
    m_oldServer = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", socket().toLocal8Bit());
    // The environment variable covers child processes, and cupsSetServer covers the CUPS library
    // calls of this process.
    cupsSetServer(socket().toLocal8Bit().constData());

    QString output;
    // The first lpadmin creates and enables the queue with its device and model; the second makes
    // it the default. output holds the text of whichever command ran last.
    if (!run(QStringLiteral("lpadmin"),
             {QStringLiteral("-p"), m_queue, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("cups-pdf:/%1").arg(m_queue), QStringLiteral("-P"), CupsPdfModel, QStringLiteral("-o"),
              // Debian's default renderer (Ghostscript) turns the fonts into
              // pictures of letters; poppler's keeps them text.
              QStringLiteral("pdftops-renderer-default=pdftocairo")},
             &output)
        || !run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), m_queue}, &output)) {
        *error = QStringLiteral("the queue could not be added: %1").arg(output);
        return false;
    }
    return true;
}

// Copies the model with its four Default lines set to pageSize, so that "*DefaultPageSize: A4"
// becomes "*DefaultPageSize: Letter" for "Letter". It saves the copy as paper-<size>.ppd and
// assigns it to the queue. It returns false without touching output if the model cannot be read,
// and the message of a failed write is dropped.
bool CupsScheduler::setDefaultPaper(const QString &pageSize, QString *output)
{
    QFile model(CupsPdfModel);
    if (!model.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromLatin1(model.readAll());
    text.replace(QRegularExpression(QStringLiteral("\\*DefaultPageSize: \\w+")),
                 QStringLiteral("*DefaultPageSize: ") + pageSize);
    text.replace(QRegularExpression(QStringLiteral("\\*DefaultPageRegion: \\w+")),
                 QStringLiteral("*DefaultPageRegion: ") + pageSize);
    text.replace(QRegularExpression(QStringLiteral("\\*DefaultImageableArea: \\w+")),
                 QStringLiteral("*DefaultImageableArea: ") + pageSize);
    text.replace(QRegularExpression(QStringLiteral("\\*DefaultPaperDimension: \\w+")),
                 QStringLiteral("*DefaultPaperDimension: ") + pageSize);
    const QString file = m_dir.filePath(QStringLiteral("paper-%1.ppd").arg(pageSize));
    QString error;
    return writeFile(file, text, &error)
           && run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_queue, QStringLiteral("-P"), file}, output);
}

// Acts on the environment and the library only if cupsd is still running. It removes the cups-pdf
// file every time, also after a start that failed early.
void CupsScheduler::stop()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        // terminate sends SIGTERM. If cupsd has not exited within 15 seconds, it is killed and
        // given 5 more seconds.
        if (!m_cupsd.waitForFinished(15000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
        if (m_oldServer.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", m_oldServer);
        // A null server sends the CUPS library back to its default server lookup.
        cupsSetServer(nullptr);
    }
    QFile::remove(m_cupsPdfConfig);
}

// Sets CUPS_SERVER for the child explicitly rather than relying on this process's environment. It
// succeeds only if the program finishes within CommandSeconds, exits normally and returns code 0;
// a program that cannot start also returns false. output may be null.
bool CupsScheduler::run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), socket());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(CommandSeconds * 1000);
    if (!finished)
        process.kill();
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Counts every job of the queue from every user, completed ones included; a failed query (-1)
// gives 0.
int CupsScheduler::jobCount() const
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_queue.toLocal8Bit().constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return std::max(count, 0);
}

// The job with the highest id counts as newest: for ids 3, 7 and 5 it returns the title of job 7.
// With no jobs or a failed query the loop is skipped and the title is empty.
QString CupsScheduler::lastJobTitle() const
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_queue.toLocal8Bit().constData(), 0, CUPS_WHICHJOBS_ALL);
    QString title;
    int newest = 0;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            title = QString::fromUtf8(jobs[i].title);
        }
    }
    cupsFreeJobs(count, jobs);
    return title;
}

// Polls the queue's pending and processing jobs every 200 ms. A failed query returns -1, not 0, so
// it keeps waiting until the deadline.
bool CupsScheduler::waitUntilIdle(int seconds) const
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        cups_job_t *jobs = nullptr;
        const int active =
            cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_queue.toLocal8Bit().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        if (active == 0)
            return true;
        QThread::msleep(200);
    }
    return false;
}

// Lists the PDFs at the top level first, then those of each subfolder, each group oldest first
// (Time sorts newest first, and Reversed turns that around). The whole list is therefore not
// sorted by time.
QStringList CupsScheduler::pdfFiles() const
{
    QStringList files;
    const QDir pdf(m_dir.filePath(QStringLiteral("pdf")));
    for (const QFileInfo &file : pdf.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
        files.append(file.absoluteFilePath());
    // cups-pdf may write into a folder of the job's user below its output folder.
    for (const QFileInfo &user : pdf.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QFileInfo &file :
             QDir(user.absoluteFilePath())
                 .entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
            files.append(file.absoluteFilePath());
    }
    return files;
}

// Joins the last 4000 bytes of each of the two files that can be opened, with no separator between
// them; missing files are skipped.
QString CupsScheduler::log() const
{
    QString text;
    for (const char *name : {"log/error_log", "log/cups-pdf-"}) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLocal8Bit(file.readAll().right(4000));
    }
    return text;
}

} // namespace testsupport
