#include "store/SqliteCalls.h"

#include "store/StoreError.h"

#include <sqlite3.h>

namespace store {

void failWith(sqlite3 *db)
{
    throw StoreError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void runStatements(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        failWith(db);
}

} // namespace store
