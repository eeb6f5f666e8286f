#pragma once

struct sqlite3;

namespace store {

// Calls of SQLite's own interface, for the few places that work below Qt SQL.

// Throws StoreError with the connection's last message.
[[noreturn]] void failWith(sqlite3 *db);
// Runs one or more statements without values; throws StoreError on failure.
void runStatements(sqlite3 *db, const char *sql);

} // namespace store
