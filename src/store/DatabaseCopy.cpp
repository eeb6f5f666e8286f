/*
 * Copies one SQLite file into another with SQLite's online backup interface, a few pages per step,
 * so that other programs can go on using the source between the steps. The source is opened
 * read-write but never created, and the target is created if it is missing. When the source uses
 * the write-ahead log, one read transaction held over the whole copy gives a single snapshot. The
 * target is then set to a rollback journal, so that it needs no files beside it.
 */
#include "store/DatabaseCopy.h"

#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace store {

namespace {

// Pages (of 4 KiB) a step copies: a few milliseconds of the file held at most.
constexpr int PagesPerStep = 256;
// Each connection waits up to 5 s for another program's lock before a statement fails.
constexpr int BusyTimeoutMs = 5000;
// A step that finds the file locked is tried again after this pause.
constexpr std::chrono::milliseconds PauseWhenBusy{5};

// Lets a unique_ptr close the connection on every way out, a thrown failure included.
struct Closer {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

struct Finisher {
    void operator()(sqlite3_backup *backup) const { sqlite3_backup_finish(backup); }
};

QString uriFor(const QString &path, const char *mode)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=%1").arg(QLatin1String(mode)));
    return url.toString(QUrl::FullyEncoded);
}

// The handle is null only when sqlite3_open_v2 could not allocate one, which is why the message
// then says out of memory.
[[noreturn]] void fail(const QString &what, sqlite3 *db)
{
    throw StoreError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")));
}

Connection open(const QString &path, const char *mode, int flags)
{
    sqlite3 *db = nullptr;
    const int status = sqlite3_open_v2(uriFor(path, mode).toUtf8().constData(), &db, flags | SQLITE_OPEN_URI, nullptr);
    // The handle is wrapped before its status is checked, so a handle from a failed open is closed
    // too.
    Connection connection(db);
    if (status != SQLITE_OK)
        fail(QStringLiteral("The database file %1 cannot be opened").arg(path), db);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    return connection;
}

void run(sqlite3 *db, const char *sql, const QString &file)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("The database file %1 cannot be read").arg(file), db);
}

// Any failure to read the mode counts as not WAL, so the copy then runs without a held snapshot.
bool inWalMode(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)), "wal") == 0;
    sqlite3_finalize(statement);
    return wal;
}

} // namespace

void DatabaseCopy::copy(const QString &source, const QString &target, const Progress &progress)
{
    const Connection from = open(source, "rw", SQLITE_OPEN_READWRITE);
    const Connection to = open(target, "rwc", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // In WAL mode one read transaction over the whole copy gives one snapshot, and writers
    // go on beside it; with a rollback journal it would hold every save off until the end.
    const bool snapshot = inWalMode(from.get());
    if (snapshot)
        run(from.get(), "BEGIN; SELECT count(*) FROM sqlite_schema", source);

    std::unique_ptr<sqlite3_backup, Finisher> backup(sqlite3_backup_init(to.get(), "main", from.get(), "main"));
    if (!backup)
        fail(QStringLiteral("The database cannot be copied to %1").arg(target), to.get());
    for (;;) {
        // Each step copies at most 256 pages; SQLITE_OK means that pages remain.
        const int status = sqlite3_backup_step(backup.get(), PagesPerStep);
        if (status == SQLITE_DONE)
            break;
        if (status == SQLITE_BUSY || status == SQLITE_LOCKED)
            std::this_thread::sleep_for(PauseWhenBusy);
        else if (status != SQLITE_OK)
            fail(QStringLiteral("The database cannot be copied to %1").arg(target), to.get());
        if (progress) {
            const qint64 total = sqlite3_backup_pagecount(backup.get());
            // For example, with 1000 pages in all and 744 left after the first step, progress gets
            // (256, 1000).
            progress(total - sqlite3_backup_remaining(backup.get()), total);
        }
    }
    // The pointer is released first so that the Finisher does not finish the backup a second time;
    // the returned status tells whether the whole copy worked.
    const int finished = sqlite3_backup_finish(backup.release());
    if (finished != SQLITE_OK)
        fail(QStringLiteral("The database cannot be copied to %1").arg(target), to.get());
    if (snapshot)
        run(from.get(), "COMMIT", source);
    // The copy is one file of its own, whatever journal the original keeps.
    run(to.get(), "PRAGMA journal_mode = DELETE", target);
}

} // namespace store
