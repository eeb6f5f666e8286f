/*
 * Opens, creates and upgrades database files through the SQLite C API, with the file's
 * user_version choosing the steps. upgrade drops the views named in views.sql, runs each step
 * after the stored version up to DataVersion::Current, then runs views.sql again. prepareOpened
 * refuses newer files and leaves version 0 untouched. It upgrades older files inside
 * bringUpToDate's immediate transaction; at the current version it only prepares the connection's
 * search keys. prepareFile and createDatabase do this work on a connection they open and close
 * themselves.
 */
#include "store/Schema.h"

#include "store/SearchKeys.h"
#include "store/SqliteCalls.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace store {

namespace {

// An empty text is refused instead of being run as a step that does nothing.
void runPart(sqlite3 *db, const QString &sql)
{
    if (sql.isEmpty())
        throw StoreError(QStringLiteral("A part of the database schema is missing from the program."));
    runStatements(db, sql.toUtf8().constData());
}

int versionOf(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK)
        failWith(db);
    const int version = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    return version;
}

// Runs the steps after version `from`, with the views dropped before and made anew after them.
void upgrade(sqlite3 *db, int from)
{
    const QString views = schemaResource(QStringLiteral("sqlite/views.sql"));
    // Dropping a view drops its triggers too; views.sql makes both anew.
    for (const QString &drop : droppingViewsOf(views))
        runStatements(db, drop.toUtf8().constData());
    // From version 2 with Current 4, steps 3 and 4 run. From 0, for a new file, every step from 1
    // runs.
    for (int version = from + 1; version <= DataVersion::Current; ++version)
        runPart(db, Schema::stepText(version));
    runPart(db, views);
}

void refuseNewer(int version)
{
    if (version > DataVersion::Current)
        throw StoreError(QStringLiteral("This database was written by a newer version of Kelvora (database version "
                                        "%1); this program reads database versions up to %2. Nothing was changed.")
                             .arg(version)
                             .arg(DataVersion::Current));
}

// Upgrades and fills the new keys in one transaction: a failure leaves the file as it was.
void bringUpToDate(sqlite3 *db)
{
    // IMMEDIATE takes the write lock at once, so no other connection can change the version
    // between the read below and the steps.
    runStatements(db, "BEGIN IMMEDIATE");
    try {
        const int version = versionOf(db); // read again: another program may have upgraded it meanwhile
        refuseNewer(version);
        upgrade(db, version);
        SearchKeys::attach(db);
        SearchKeys::bringUpToDate(db);
        runStatements(db, "COMMIT");
    } catch (const StoreError &) {
        // The result of ROLLBACK is ignored, so the StoreError that caused it is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace

QString Schema::stepText(int version)
{
    return schemaResource(QStringLiteral("sqlite/%1.sql").arg(version));
}

void Schema::prepareOpened(sqlite3 *db)
{
    const int version = versionOf(db);
    refuseNewer(version);
    if (version == 0)
        return; // no tables of the program: every operation reports what it misses
    if (version < DataVersion::Current) {
        bringUpToDate(db);
        return;
    }
    // At the current version only the connection needs preparing: the function and the temp
    // triggers belong to each connection, and keys are refreshed if needed.
    SearchKeys::attach(db);
    SearchKeys::bringUpToDate(db);
}

void Schema::prepareFile(const QString &path)
{
    sqlite3 *db = nullptr;
    QString failure;
    // Opened without SQLITE_OPEN_CREATE, so a missing path fails here instead of creating an empty
    // file.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        failure = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        try {
            // Fails here, not later, on a file that is no database.
            runStatements(db, "SELECT count(*) FROM sqlite_schema");
            prepareOpened(db);
        } catch (const StoreError &e) {
            failure = e.message();
        }
    }
    // The connection is closed on every path, a failed open included, before the failure is
    // thrown.
    sqlite3_close(db);
    if (!failure.isEmpty())
        throw StoreError(QStringLiteral("The database file %1 cannot be opened: %2").arg(path, failure));
}

bool Schema::createDatabase(const QString &path, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("%1 exists already").arg(path));
    QDir().mkpath(QFileInfo(path).absolutePath());

    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    QString failure;
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        failure = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        try {
            runStatements(db, "BEGIN");
            // Runs every step and views.sql inside one BEGIN and COMMIT. noteFolding records the
            // current folding, so a later open finds it matching and does not remake the keys.
            upgrade(db, 0);
            SearchKeys::noteFolding(db);
            runStatements(db, "COMMIT");
        } catch (const StoreError &e) {
            failure = e.message();
        }
    }
    sqlite3_close(db);
    if (!failure.isEmpty()) {
        // A failed creation removes the partial file, so a retry is not refused because the file
        // exists.
        QFile::remove(path);
        return fail(failure);
    }
    return true;
}

} // namespace store
