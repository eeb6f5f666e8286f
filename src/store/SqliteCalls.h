#pragma once

class QSqlDatabase;
struct sqlite3;

namespace store {

// Calls of SQLite's own interface, for the few places that work below Qt SQL.

// The SQLite connection under an open Qt SQL connection; throws StoreError when there is none.
sqlite3 *handleOf(const QSqlDatabase &db);
// Throws StoreError with the connection's last message.
[[noreturn]] void failWith(sqlite3 *db);
// Runs one or more statements without values; throws StoreError on failure.
void runStatements(sqlite3 *db, const char *sql);

} // namespace store
