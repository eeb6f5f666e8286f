#pragma once

#include "store/StoreError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <functional>

struct sqlite3;

namespace store {

// The process's one connection to DB/Kelvora.db (the default workspace). Every operation
// asks for it; it is opened read-write, never created, and re-validated each time. On opening
// it, the file's version is checked and brought up to date (Schema::prepareOpened).
// Failures throw StoreError with the engine's message.
class Database {
public:
    // Where the database file is, asked again at every use (the program's folders can change).
    static void locateFileWith(std::function<QString()> locator);
    static QSqlDatabase connection();
    static void close(); // drops the connection (tests, program end)
    // The SQLite connection under it, for the reads that go through SQLite's own interface.
    static sqlite3 *handle();

    // Runs one statement with bound values; throws on failure. The query is positioned
    // before its first row.
    static QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // Runs a statement kept prepared for the life of the connection and re-bound on every
    // call, for the reads repeated at each step of a record bar. The query is positioned
    // before its first row; finish() it once read.
    static QSqlQuery &execPrepared(const QString &sql, const QVariantList &values = {});
    // True when the statement yields at least one row.
    static bool hasRows(const QString &sql, const QVariantList &values = {});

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
    static void bindAndRun(QSqlQuery &query, const QVariantList &values);
};

// Rolls back unless committed.
class Transaction {
public:
    Transaction() { Database::begin(); }
    ~Transaction() { if (!m_done) Database::rollbackIfPending(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit() { Database::commit(); m_done = true; }

private:
    bool m_done = false;
};

// Quotes a table, view or column name of the program's own (never outside text).
QString quoteName(const QString &name);

} // namespace store
