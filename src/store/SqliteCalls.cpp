/*
 * Reaches the SQLite connection beneath a Qt SQL connection and reports SQLite's own failures as
 * StoreError carrying SQLite's last message.
 */
#include "store/SqliteCalls.h"

#include "store/StoreError.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace store {

// Debian's Qt SQLite driver uses the system SQLite that the program links.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    // The type name is checked before constData is read as a sqlite3 pointer, so another driver's
    // handle is refused.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw StoreError(QStringLiteral("The database driver gives no SQLite connection."));
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw StoreError(QStringLiteral("The database is not open."));
    return connection;
}

void failWith(sqlite3 *db)
{
    throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void runStatements(sqlite3 *db, const char *sql)
{
    // With no callback, sqlite3_exec runs each statement in the text in turn and stops at the
    // first that fails.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        failWith(db);
}

} // namespace store
