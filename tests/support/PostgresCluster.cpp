/*
 * Builds a private PostgreSQL server for tests out of command-line programs. initdb creates a data
 * folder in a temporary directory, pg_ctl starts and stops the server, psql runs SQL, and openssl
 * makes certificates for the TLS variant. Every program goes through run, which keeps the last
 * failure text and, under root, runs most programs as nobody. Construction stops at the first
 * failed step, leaving isRunning false and failure set. The destructor thaws and stops a running
 * server.
 */
#include "PostgresCluster.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Role that initdb -U makes the cluster owner; every url, tcpUrl and psql call logs in as it.
const QString User = QStringLiteral("kelvora");
// A cluster on a socket only opens no TCP port: the number only names the socket in the
// cluster's own folder, so the clusters of tests running at the same time never meet.
constexpr int SocketPort = 5432;

// A TCP port no one listens on now, for a cluster that listens on 127.0.0.1.
int freeTcpPort()
{
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back.
    // Any failure leaves the port at 0. The probe socket is closed before the server binds the
    // port.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

// Debian keeps the server's programs in a folder per major version; the newest is used.
QString serverPrograms()
{
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The sort is numeric and descending, so "16" comes before "9", which a text sort would
    // reverse. Folders without an initdb are passed over.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return QString();
}

} // namespace

PostgresCluster::PostgresCluster(Listening listening)
    : m_bin(serverPrograms())
    , m_asNobody(::geteuid() == 0)
    , m_listening(listening)
    , m_port(listening == Listening::SocketAndTls ? freeTcpPort() : SocketPort)
{
    if (m_bin.isEmpty()) {
        m_failure = QStringLiteral("PostgreSQL's server programs are not installed (scripts/setup.sh installs them)");
        return;
    }
    // m_dir is declared first and already built here, so isValid tells whether the temporary
    // folder could be made.
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    if (m_asNobody) {
        // After the chown below, the owner bits belong to nobody. Others keep read and search
        // access, so the folder stays reachable from the user running the tests.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther);
        if (!run(QStringLiteral("chown"), {QStringLiteral("nobody"), m_dir.path()}))
            return;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // --auth=trust admits every local login without a password, and --no-sync skips flushing the
    // new files to disk.
    if (!run(m_bin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), User, QStringLiteral("--auth=trust"),
              QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")}))
        return;
    // listen_addresses='' turns TCP off, and the server makes its socket in the temporary folder
    // under the port number. For example, port 5432 gives a socket file named .s.PGSQL.5432 there.
    // fsync and full_page_writes are off for speed.
    m_options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -p %2 "
                               "-c fsync=off -c full_page_writes=off -c max_connections=40")
                    .arg(m_dir.path())
                    .arg(m_port);
    if (listening == Listening::SocketAndTls) {
        if (!makeCertificates())
            return;
        m_options += QStringLiteral(" -c listen_addresses='127.0.0.1' -c ssl=on -c ssl_cert_file='%1'"
                                    " -c ssl_key_file='%2' -c ssl_ca_file='%3'")
                         .arg(tlsFile(QStringLiteral("server.crt")), tlsFile(QStringLiteral("server.key")),
                              tlsFile(QStringLiteral("ca.crt")));
        // The user "certified" comes in by its client certificate only.
        QFile rules(QDir(data).filePath(QStringLiteral("pg_hba.conf")));
        if (!rules.open(QIODevice::ReadWrite)) {
            m_failure = QStringLiteral("pg_hba.conf cannot be changed");
            return;
        }
        const QByteArray others = rules.readAll();
        rules.seek(0);
        rules.write("hostssl all certified 127.0.0.1/32 cert\nhost all certified 127.0.0.1/32 reject\n" + others);
        rules.close();
    }
    if (!start())
        return;
    // The role can only be created on the running server. A failure marks the cluster not running,
    // and failure() then holds psql's output.
    if (listening == Listening::SocketAndTls) {
        try {
            runSql(QStringLiteral("CREATE ROLE certified LOGIN"));
        } catch (const std::runtime_error &) {
            m_running = false;
        }
    }
}

bool PostgresCluster::start()
{
    // -w waits until the server accepts connections, for at most 60 seconds (-t). Its log goes to
    // server.log beside the data folder.
    if (!run(m_bin + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-o"), m_options,
              QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
              QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}))
        return false;
    m_running = true;
    return true;
}

bool PostgresCluster::stop()
{
    // Stopping a cluster that is not running succeeds without calling pg_ctl.
    if (!m_running)
        return true;
    if (!run(m_bin + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
              QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")}))
        return false;
    m_running = false;
    return true;
}

// The server's processes: the postmaster (the first line of postmaster.pid) and its children.
QList<qint64> PostgresCluster::serverProcesses() const
{
    QFile pidFile(m_dir.filePath(QStringLiteral("data/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    // A missing pid file, as when the server is not running, gives an empty list.
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    QList<qint64> processes{postmaster};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid ...: the name may hold blanks, so read after its ")".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Only direct children of the postmaster are collected.
        if (fields.size() > 1 && fields.at(1).toLongLong() == postmaster)
            processes.append(entry.toLongLong());
    }
    return processes;
}

void PostgresCluster::signalServer(int signal)
{
    // Errors from kill are not checked, for example for a process that ended after the scan.
    for (const qint64 process : serverProcesses())
        ::kill(pid_t(process), signal);
}

void PostgresCluster::freeze()
{
    signalServer(SIGSTOP);
}

void PostgresCluster::thaw()
{
    signalServer(SIGCONT);
}

QString PostgresCluster::tlsFile(const QString &name) const
{
    return m_dir.filePath(QStringLiteral("tls/") + name);
}

// An authority, a server certificate for localhost and 127.0.0.1 that it signs, a client
// certificate for the user "certified", and another authority that signs nothing here.
bool PostgresCluster::makeCertificates()
{
    QDir(m_dir.path()).mkdir(QStringLiteral("tls"));
    const QString openssl = QStringLiteral("openssl");
    const auto key = [&](const QString &name) {
        return run(openssl, {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                             QStringLiteral("-out"), tlsFile(name + QStringLiteral(".key"))});
    };
    const auto authority = [&](const QString &name) {
        // An authority is a new key plus a self-signed certificate, valid for two days, with name
        // at the end of its common name.
        return key(name)
               && run(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-new"),
                                QStringLiteral("-key"), tlsFile(name + QStringLiteral(".key")), QStringLiteral("-out"),
                                tlsFile(name + QStringLiteral(".crt")), QStringLiteral("-days"), QStringLiteral("2"),
                                QStringLiteral("-subj"), QStringLiteral("/CN=Kelvora test ") + name});
    };
    // Writes the extensions to name.ext, makes a key and a signing request, then has ca sign the
    // request. ca.crt and ca.key must therefore exist first.
    const auto signedBy = [&](const QString &name, const QString &subject, const QString &extensions) {
        QFile extensionFile(tlsFile(name + QStringLiteral(".ext")));
        if (!extensionFile.open(QIODevice::WriteOnly))
            return false;
        extensionFile.write(extensions.toUtf8());
        extensionFile.close();
        return key(name)
               && run(openssl, {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"),
                                tlsFile(name + QStringLiteral(".key")), QStringLiteral("-out"),
                                tlsFile(name + QStringLiteral(".csr")), QStringLiteral("-subj"), subject})
               && run(openssl,
                      {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       tlsFile(name + QStringLiteral(".csr")), QStringLiteral("-CA"), tlsFile(QStringLiteral("ca.crt")),
                       QStringLiteral("-CAkey"), tlsFile(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
                       QStringLiteral("-out"), tlsFile(name + QStringLiteral(".crt")), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-extfile"), extensionFile.fileName()});
    };
    // || stops at the first failed step. ca comes first because both signed certificates need its
    // key and certificate. The client certificate gets empty extensions.
    if (!authority(QStringLiteral("ca")) || !authority(QStringLiteral("other-ca"))
        || !signedBy(QStringLiteral("server"), QStringLiteral("/CN=localhost"),
                     QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1\n"))
        || !signedBy(QStringLiteral("client"), QStringLiteral("/CN=certified"), QString()))
        return false;
    // Private keys are limited to owner read and write, since the server refuses a key file that
    // others can read.
    for (const char *name : {"server.key", "client.key"})
        QFile::setPermissions(tlsFile(QLatin1String(name)), QFile::ReadOwner | QFile::WriteOwner);
    if (m_asNobody) {
        // Only the files the server reads are handed to nobody. client.key stays with the user
        // running the tests.
        for (const char *name : {"tls", "tls/server.key", "tls/server.crt", "tls/ca.crt"}) {
            if (!run(QStringLiteral("chown"), {QStringLiteral("nobody"), m_dir.filePath(QLatin1String(name))}))
                return false;
        }
    }
    return true;
}

PostgresCluster::~PostgresCluster()
{
    if (m_running) {
        // A frozen server would not answer the stop, so it is thawed first. Immediate mode ends
        // without waiting for clients, and the result is ignored.
        thaw();
        run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    }
}

PostgresCluster &PostgresCluster::shared()
{
    // Function-local static: it is made on the first call and destroyed at process exit, and its
    // destructor stops the server.
    static PostgresCluster cluster;
    return cluster;
}

bool PostgresCluster::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path());
    // chown must run as the real user, and openssl writes files that are handed to nobody
    // afterwards. Every other program, including pg_ctl, psql and initdb, runs through runuser as
    // nobody.
    if (m_asNobody && program != QLatin1String("chown") && program != QLatin1String("openssl")) {
        process.setProgram(QStringLiteral("runuser"));
        process.setArguments(QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program}
                             + arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
    process.start();
    const bool finished = process.waitForFinished(timeoutMs);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    // Channels are merged, so the text holds both stdout and stderr. It names the wrapped program,
    // not runuser, for example "initdb failed: ...".
    m_failure = QStringLiteral("%1 failed: %2")
                    .arg(QFileInfo(program).fileName(), QString::fromLocal8Bit(process.readAll()).trimmed());
    return false;
}

QString PostgresCluster::url(const QString &database) const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(User);
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery query;
    // host is a folder path, which libpq takes as a socket directory. Putting it in the query
    // keeps its slashes out of the URL's authority part.
    query.addQueryItem(QStringLiteral("host"), m_dir.path());
    query.addQueryItem(QStringLiteral("port"), QString::number(m_port));
    url.setQuery(query);
    return url.toString();
}

QString PostgresCluster::tcpUrl(const QString &items, const QString &database) const
{
    return QStringLiteral("postgresql://%1@localhost:%2/%3?%4").arg(User).arg(m_port).arg(database, items);
}

store::ServerAddress PostgresCluster::address(const QString &database) const
{
    return *store::ServerAddress::parse(url(database));
}

void PostgresCluster::runSql(const QString &sql, const QString &database)
{
    // ON_ERROR_STOP=1 makes psql exit non-zero on an SQL error, so run records psql's output and
    // runSql throws it.
    if (!run(m_bin + QStringLiteral("/psql"),
             {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
              User, QStringLiteral("-d"), database, QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
              QStringLiteral("-q"), QStringLiteral("-c"), sql}))
        throw std::runtime_error(m_failure.toStdString());
}

void PostgresCluster::recreateDatabase(const QString &database)
{
    // WITH (FORCE) ends other sessions on the database, so the drop succeeds while a test still
    // holds a connection. The quotes keep the name's case in both statements.
    runSql(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
    runSql(QStringLiteral("CREATE DATABASE \"%1\"").arg(database));
}

} // namespace testsupport
