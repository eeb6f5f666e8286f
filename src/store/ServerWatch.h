#pragma once

#include <QSqlDatabase>
#include <chrono>

namespace store {

// Keeps a desk from waiting on a server that stopped answering. While a statement runs, a
// watch is armed; when the statement has not come back in time, the watch cuts the
// connection under it, and the statement ends with an error at once. A server that is slow
// rather than gone cancels the statement itself a little earlier (statement_timeout), and
// the connection stays.
class ServerWatch {
public:
    // Arms the watch over `db`'s connection for `limit`; nothing on a connection to a file.
    ServerWatch(const QSqlDatabase &db, std::chrono::milliseconds limit);
    ~ServerWatch();
    ServerWatch(const ServerWatch &) = delete;
    ServerWatch &operator=(const ServerWatch &) = delete;

    // True when the watch cut the connection.
    bool cutOff() const;

    // True when `db` is a server connection that has been lost (cut off, or closed by the
    // server or the network).
    static bool isLost(const QSqlDatabase &db);

private:
    unsigned long long m_turn = 0;
};

} // namespace store
