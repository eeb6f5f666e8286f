#pragma once

#include "store/ServerAddress.h"
#include "store/StoreError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <chrono>
#include <functional>

struct sqlite3;

namespace store {

// The process's one connection to its data (the default workspace): the desk's own file
// DB/Kelvora.db, or a database on a shared server that several desks use at once. Every
// operation asks for it; it is opened read-write, never created, and re-validated each time.
// On opening it, the data's version is checked and a file is brought up to date
// (Schema::prepareOpened, ServerSchema::prepareOpened). Failures throw StoreError with the
// engine's message.
class Database {
public:
    // Where the database file is, asked again at every use (the program's folders can change).
    static void locateFileWith(std::function<QString()> locator);
    // Keeps the data on `server` instead of in the file; nullopt goes back to the file.
    static void useServer(std::optional<ServerAddress> server);
    static bool onServer();
    // Puts the file into SQLite's write-ahead-log mode when it is opened (on a local disk), so
    // that a backup reading it on a connection of its own never holds up a save. The window
    // program does; the mode stays with the file.
    static void useWriteAheadLog(bool on);
    // Where the data is, as the user may see it: the file's path, or the server's address.
    static QString shownLocation();

    static QSqlDatabase connection();
    static void close(); // drops the connection (tests, program end)
    // How long a statement on the file waits for another program to let go of it before it
    // fails: 5 s unless set (a test sets less); applies to the open connection too.
    static void setBusyTimeout(std::chrono::milliseconds timeout);
    // How long a statement on a server may take before the desk stops waiting for it and says
    // so: 5 s unless set (LongStatements gives work that moves much data more).
    static void setStatementTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds statementTimeout();
    // The SQLite connection under it, for the reads that go through SQLite's own interface.
    // Throws StoreError on a server.
    static sqlite3 *handle();

    // Runs one statement with bound values; throws on failure. The query is positioned
    // before its first row. On a server a statement without values is not prepared.
    // On a server, a connection found lost (the server restarted, the network broke) is
    // opened again once, silently, before a statement outside a transaction fails.
    static QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // Runs a statement kept prepared for the life of the connection and re-bound on every
    // call, for the reads repeated at each step of a record bar. The query is positioned
    // before its first row; finish() it once read.
    static QSqlQuery &execPrepared(const QString &sql, const QVariantList &values = {});
    // The same for a read whose rows are all wanted at once (a search's list): on a server they
    // come in one answer, instead of one answer a row as a forward-only read takes them.
    static QSqlQuery &execPreparedWhole(const QString &sql, const QVariantList &values = {});
    // True when the statement yields at least one row.
    static bool hasRows(const QString &sql, const QVariantList &values = {});

    // Writes a consistent copy of the desk's database file to `file`, while others may write.
    static void copyInto(const QString &file);

    // Transactions of the default workspace; they cover every write of the process.
    static void begin();
    static void commit();
    static void rollback();
    static bool inTransaction();
    // What a failure handler does: roll back only a pending transaction.
    static void rollbackIfPending();

    // What a failed statement throws: a full disk, a failing disk or a database held by
    // another program in words (see FaultWords), anything else with the engine's message.
    static StoreError failure(const class QSqlError &error);
    static QString errorText(const class QSqlError &error);

private:
    enum class Access { Unknown, Reading, Writing };
    static QSqlDatabase serverConnection();
    static QSqlDatabase openServerConnection();
    static void applyStatementTimeout(QSqlDatabase &db);
    static StoreError failure(const class QSqlError &error, Access access);
    static StoreError serverFailure(const class QSqlError &error, Access access);
    static QSqlQuery execOnce(const QString &sql, const QVariantList &values);
    static QSqlQuery &execPreparedOnce(const QString &sql, const QVariantList &values, bool forwardOnly);
    static void bindAndRun(QSqlQuery &query, const QVariantList &values, Access access);
    template <class Run>
    static void run(QSqlQuery &query, Access access, Run statement);
    template <class Statement>
    static auto reopeningOnce(Statement statement) -> decltype(statement());
    static bool connectionLost();
};

// For its lifetime, statements on a server may take `limit`: work that moves much data at once
// (the copy onto a server, a picture file).
class LongStatements {
public:
    explicit LongStatements(std::chrono::milliseconds limit);
    ~LongStatements();
    LongStatements(const LongStatements &) = delete;
    LongStatements &operator=(const LongStatements &) = delete;

private:
    std::chrono::milliseconds m_before;
};

// Rolls back unless committed.
class Transaction {
public:
    Transaction() { Database::begin(); }
    ~Transaction()
    {
        if (!m_done)
            Database::rollbackIfPending();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit()
    {
        Database::commit();
        m_done = true;
    }

private:
    bool m_done = false;
};

// Quotes a table, view or column name of the program's own (never outside text). On a server,
// a plain name is left unquoted, so that it folds to lower case like the same name in the
// program's SQL texts.
QString quoteName(const QString &name);

} // namespace store
