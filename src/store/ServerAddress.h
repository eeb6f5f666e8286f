#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QSqlDatabase;

namespace store {

// Where a shared database server is: postgresql://user[:password]@host[:port]/database, with
// libpq's query items host (a socket folder), port, user and password as well, and the items
// of the connection itself: sslmode, sslrootcert, sslcert, sslkey, connect_timeout and
// application_name. What the address leaves out, the client library takes from its own
// defaults (PGHOST, PGPASSWORD, PGSSLMODE, ~/.pgpass and so on).
class ServerAddress {
public:
    // nullopt when `text` is no such address; `error` then says why, without any secret.
    static std::optional<ServerAddress> parse(const QString &text, QString *error = nullptr);

    // `text` without any secret an address can carry (the password after the user name, a
    // password item), however mistyped: every message that shows an address, or anything a
    // user may have typed as one, shows it through this.
    static QString withoutSecrets(const QString &text);

    // The address as the user wrote it, without its secrets.
    QString shownText() const;
    // Sets up a QPSQL connection to it: where it is, how long to wait for it, its TLS items,
    // and money read exactly (numbers of the server's NUMERIC columns as text, never as a double).
    void applyTo(QSqlDatabase &db) const;

    const QString &database() const { return m_database; }

private:
    // The connect options of the QPSQL driver: libpq's conninfo items, quoted.
    QString connectOptions() const;

    QString m_given;
    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_password;
    QString m_database;
    QList<QPair<QString, QString>> m_items; // the connection's own items, as given
};

} // namespace store
