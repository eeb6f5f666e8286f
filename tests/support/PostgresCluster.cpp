#include "PostgresCluster.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

const QString User = QStringLiteral("kelvora");
// No TCP port is opened: the number only names the socket in the cluster's own folder, so the
// clusters of tests running at the same time never meet.
constexpr int Port = 5432;

// Debian keeps the server's programs in a folder per major version; the newest is used.
QString serverPrograms()
{
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    return QString();
}

} // namespace

PostgresCluster::PostgresCluster()
    : m_bin(serverPrograms())
    , m_asNobody(::geteuid() == 0)
{
    if (m_bin.isEmpty()) {
        m_failure = QStringLiteral("PostgreSQL's server programs are not installed (scripts/setup.sh installs them)");
        return;
    }
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    if (m_asNobody) {
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther);
        if (!run(QStringLiteral("chown"), {QStringLiteral("nobody"), m_dir.path()}))
            return;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!run(m_bin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), User, QStringLiteral("--auth=trust"),
              QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")}))
        return;
    const QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -p %2 "
                                           "-c fsync=off -c full_page_writes=off -c max_connections=40")
                                .arg(m_dir.path())
                                .arg(Port);
    if (!run(m_bin + QStringLiteral("/pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
              m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"),
              QStringLiteral("60"), QStringLiteral("start")}))
        return;
    m_running = true;
}

PostgresCluster::~PostgresCluster()
{
    if (m_running)
        run(m_bin + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

PostgresCluster &PostgresCluster::shared()
{
    static PostgresCluster cluster;
    return cluster;
}

bool PostgresCluster::run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path());
    if (m_asNobody && program != QLatin1String("chown")) {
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
    query.addQueryItem(QStringLiteral("host"), m_dir.path());
    query.addQueryItem(QStringLiteral("port"), QString::number(Port));
    url.setQuery(query);
    return url.toString();
}

store::ServerAddress PostgresCluster::address(const QString &database) const
{
    return *store::ServerAddress::parse(url(database));
}

void PostgresCluster::runSql(const QString &sql)
{
    if (!run(m_bin + QStringLiteral("/psql"),
             {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(Port), QStringLiteral("-U"),
              User, QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-v"),
              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-q"), QStringLiteral("-c"), sql}))
        throw std::runtime_error(m_failure.toStdString());
}

void PostgresCluster::recreateDatabase(const QString &database)
{
    runSql(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(database));
    runSql(QStringLiteral("CREATE DATABASE \"%1\"").arg(database));
}

} // namespace testsupport
