#pragma once

#include <QString>
#include <optional>

class QSqlDatabase;

namespace store {

// Where a shared database server is: postgresql://user[:password]@host[:port]/database, with
// libpq's query parameters host (a socket folder), port, user and password as well. What the
// address leaves out, the client library takes from its own defaults (PGHOST, PGPASSWORD,
// ~/.pgpass and so on).
class ServerAddress {
public:
    // nullopt when `text` is no such address; `error` then says why.
    static std::optional<ServerAddress> parse(const QString &text, QString *error = nullptr);

    // The address as the user may see it: never with its password.
    QString shownText() const;
    // Sets up a QPSQL connection to it: where it is, how long to wait for it, and money read
    // exactly (numbers of the server's NUMERIC columns as text, never as a double).
    void applyTo(QSqlDatabase &db) const;

    const QString &database() const { return m_database; }

private:
    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_password;
    QString m_database;
};

} // namespace store
