// Holds a database file locked as another program would, until its input closes or a line
// arrives: "write" holds the write lock (BEGIN IMMEDIATE), "read" an open read transaction,
// "exclusive" the lock that keeps every other program from reading as well.
// Prints "locked" once it holds the lock.
// Usage: kelvora-lock-holder DATABASE_FILE write|read|exclusive
#include <sqlite3.h>
#include <cstdio>
#include <cstring>

namespace {

bool run(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATABASE_FILE write|read|exclusive\n", argv[0]);
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    const bool write = std::strcmp(argv[2], "write") == 0;
    const bool exclusive = std::strcmp(argv[2], "exclusive") == 0;
    const bool locked = exclusive ? run(db, "BEGIN EXCLUSIVE")
                        : write   ? run(db, "BEGIN IMMEDIATE")
                                  : run(db, "BEGIN") && run(db, "SELECT count(*) FROM EMLAK");
    if (!locked)
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    run(db, "ROLLBACK");
    sqlite3_close(db);
    return 0;
}
