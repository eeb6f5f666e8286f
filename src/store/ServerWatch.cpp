#include "store/ServerWatch.h"

#include <QSqlDriver>
#include <QVariant>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace store {

namespace {

PGconn *serverConnectionOf(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver names the type as libpq declares it: PGconn is struct pg_conn.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// One thread watches the statement running, if any; it sleeps until that statement's time is
// up or another statement takes its place.
class Watcher {
public:
    static Watcher &instance()
    {
        static Watcher watcher;
        return watcher;
    }

    unsigned long long arm(int socket, std::chrono::steady_clock::time_point deadline)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { watch(); });
        m_socket = socket;
        m_deadline = deadline;
        m_armed = true;
        m_cut = false;
        ++m_turn;
        m_wake.notify_one();
        return m_turn;
    }

    // Whether the watch of `turn` cut its connection.
    bool disarm(unsigned long long turn)
    {
        const std::lock_guard lock(m_mutex);
        if (turn != m_turn)
            return false;
        m_armed = false;
        return m_cut;
    }

    bool cut(unsigned long long turn)
    {
        const std::lock_guard lock(m_mutex);
        return turn == m_turn && m_cut;
    }

    ~Watcher()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_wake.notify_one();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    Watcher() = default;

    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            const unsigned long long turn = m_turn;
            if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_armed && turn == m_turn) {
                // The statement's thread waits in the client library for an answer; a socket
                // shut down ends that wait with an error, which no other means can do.
                ::shutdown(m_socket, SHUT_RDWR);
                m_cut = true;
                m_armed = false;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_cut = false;
    bool m_stopping = false;
    unsigned long long m_turn = 0;
};

} // namespace

ServerWatch::ServerWatch(const QSqlDatabase &db, std::chrono::milliseconds limit)
{
    PGconn *connection = serverConnectionOf(db);
    if (!connection || PQstatus(connection) != CONNECTION_OK)
        return;
    const int socket = PQsocket(connection);
    if (socket < 0)
        return;
    m_turn = Watcher::instance().arm(socket, std::chrono::steady_clock::now() + limit);
}

ServerWatch::~ServerWatch()
{
    if (m_turn)
        Watcher::instance().disarm(m_turn);
}

bool ServerWatch::cutOff() const
{
    return m_turn && Watcher::instance().cut(m_turn);
}

bool ServerWatch::isLost(const QSqlDatabase &db)
{
    PGconn *connection = serverConnectionOf(db);
    return connection && PQstatus(connection) == CONNECTION_BAD;
}

} // namespace store
