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
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;

    bool isRunning() const { return m_running; }
    // Why it did not start.
    const QString &failure() const { return m_failure; }

    // The address of `database` on it, as a user gives it to the program.
    QString url(const QString &database = QStringLiteral("kelvora")) const;
    store::ServerAddress address(const QString &database = QStringLiteral("kelvora")) const;

    // Makes `database` empty: dropped if it exists, then created anew.
    void recreateDatabase(const QString &database = QStringLiteral("kelvora"));

    // The one cluster of the test process, started on first use.
    static PostgresCluster &shared();

private:
    bool run(const QString &program, const QStringList &arguments, int timeoutMs = 120000);
    void runSql(const QString &sql);

    QTemporaryDir m_dir;
    QString m_bin;
    bool m_asNobody = false;
    bool m_running = false;
    QString m_failure;
};

} // namespace testsupport
