#pragma once

#include "store/ServerAddress.h"

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A throwaway PostgreSQL cluster of the test run's own: initdb into a temporary folder, a
// server listening only on a socket in that folder, trusted local logins. Started when made,
// stopped and removed when destroyed. A root test run starts it as the user nobody, since the
// server refuses to run as root.
class PostgresCluster {
public:
    // Listening on a socket only, or also on 127.0.0.1 with TLS: a certificate authority and a
    // server certificate for "localhost" made with openssl, connections over TCP with or
    // without TLS, and the user "certified" let in by a client certificate only.
    enum class Listening { Socket, SocketAndTls };

    explicit PostgresCluster(Listening listening = Listening::Socket);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;

    bool isRunning() const { return m_running; }
    // Why it did not start.
    const QString &failure() const { return m_failure; }

    // The address of `database` on it, as a user gives it to the program.
    QString url(const QString &database = QStringLiteral("kelvora")) const;
    store::ServerAddress address(const QString &database = QStringLiteral("kelvora")) const;

    // The address of `database` over TCP at 127.0.0.1 (SocketAndTls), with `items` added to its query.
    QString tcpUrl(const QString &items, const QString &database = QStringLiteral("kelvora")) const;
    // The files of the TLS set-up: ca.crt (the authority), other-ca.crt (an authority that
    // signed nothing of it), client.crt and client.key (the user "certified").
    QString tlsFile(const QString &name) const;

    // Makes `database` empty: dropped if it exists, then created anew.
    void recreateDatabase(const QString &database = QStringLiteral("kelvora"));
    // Runs SQL as the cluster's owner in `database`.
    void runSql(const QString &sql, const QString &database = QStringLiteral("postgres"));

    // Stops the server as an administrator does (fast: connections end), and starts it again.
    bool stop();
    bool start();
    // Freezes every process of the server (SIGSTOP), as a machine that stops answering, and
    // lets them go on (SIGCONT).
    void freeze();
    void thaw();

    // The one cluster of the test process, started on first use.
    static PostgresCluster &shared();

private:
    bool run(const QString &program, const QStringList &arguments, int timeoutMs = 120000);
    bool makeCertificates();
    QList<qint64> serverProcesses() const;
    void signalServer(int signal);

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_asNobody = false;
    Listening m_listening = Listening::Socket;
    int m_port = 0;
    QString m_options;
    bool m_running = false;
    QString m_failure;
};

} // namespace testsupport
