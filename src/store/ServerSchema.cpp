#include "store/ServerSchema.h"

#include "store/DataColumns.h"
#include "store/Database.h"
#include "store/SearchKeys.h"
#include "store/ServerAddress.h"
#include "store/ServerSearchKeys.h"
#include "store/ServerWords.h"
#include "store/StoreError.h"

#include <QSqlError>

namespace store {

namespace {

const QString SetupConnection = QStringLiteral("kelvora server setup");

// The tables the schema makes, looked for before making them.
QString programTablesPresent()
{
    QStringList names;
    for (const DataTable &table : DataColumns::tables())
        names.append(QStringLiteral("'%1'").arg(table.name.toLower()));
    return QStringLiteral(
               "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename IN (%1)")
        .arg(names.join(QStringLiteral(", ")));
}

// Whether the database holds any table at all (of the program's or another's).
const char *const AnyTablePresent = "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() LIMIT 1";

// The lock of an upgrade, held by its transaction: "Kelvora" in ASCII.
const qint64 UpgradeLock = 0x4b656c766f7261;

const char *const VersionTablePresent =
    "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = 'database_version'";

[[noreturn]] void failOn(const QSqlError &error, const QString &what)
{
    throw StoreError(QStringLiteral("%1: %2").arg(what, Database::errorText(error)));
}

// Runs `sql`, one statement or several: the server answers each of several on its own, and
// the answer of the first to fail is read here, not left for the next statement to meet.
void runOn(QSqlDatabase &db, const QString &sql, const QString &what)
{
    QSqlQuery query(db);
    bool ran = query.exec(sql);
    while (ran && query.nextResult()) {
    }
    if (!ran || query.lastError().isValid())
        failOn(query.lastError(), what);
}

QSqlQuery ranOn(QSqlDatabase &db, const QString &sql, const QVariantList &values, const QString &what)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        failOn(query.lastError(), what);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        failOn(query.lastError(), what);
    return query;
}

QString newerVersionRefused(int version)
{
    return QStringLiteral("This database was written by a newer version of Kelvora (database version %1); this "
                          "program reads database versions up to %2. Nothing was changed.")
        .arg(version)
        .arg(DataVersion::Current);
}

// The version under the lock; a database without the version table has none of the program's tables yet.
int versionUnderLock(QSqlDatabase &db, const QList<UpgradeStep> &steps, const QString &what)
{
    // Desks of one database wait here for each other; the key is the program's own.
    ranOn(db, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {UpgradeLock}, what);
    if (!ranOn(db, QString::fromLatin1(VersionTablePresent), {}, what).next())
        return steps.first().version - 1;
    QSqlQuery version = ranOn(db, QStringLiteral("SELECT max(VERSION) FROM DATABASE_VERSION"), {}, what);
    return version.next() ? version.value(0).toInt() : 0;
}

void runSteps(QSqlDatabase &db, const QList<UpgradeStep> &steps, int from, const QString &what)
{
    const QString views = schemaResource(QStringLiteral("postgres/views.sql"));
    for (const UpgradeStep &step : steps) {
        if (step.version > from && step.sql.isEmpty())
            throw StoreError(QStringLiteral("A part of the database schema is missing from the program."));
    }
    if (views.isEmpty())
        throw StoreError(QStringLiteral("A part of the database schema is missing from the program."));
    for (const QString &drop : droppingViewsOf(views))
        runOn(db, drop, what);
    for (const UpgradeStep &step : steps) {
        if (step.version > from)
            runOn(db, step.sql, what);
    }
    runOn(db, views, what);
    runOn(db, QStringLiteral("DELETE FROM DATABASE_VERSION"), what);
    ranOn(db, QStringLiteral("INSERT INTO DATABASE_VERSION (VERSION) VALUES (?)"), {steps.last().version}, what);
}

// Runs `work` in one transaction on `db`, rolled back when it throws.
template <class Work>
void inOneTransaction(QSqlDatabase &db, const QString &what, Work work)
{
    runOn(db, QStringLiteral("BEGIN"), what);
    try {
        work();
        runOn(db, QStringLiteral("COMMIT"), what);
    } catch (const StoreError &) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

QString failedUpgrade(const QList<UpgradeStep> &steps, const QString &shownLocation)
{
    return QStringLiteral("The database %1 could not be brought up to version %2")
        .arg(shownLocation)
        .arg(steps.isEmpty() ? 0 : steps.last().version);
}

// `what` begins the message of a failure of the server.
void upgradeInTransaction(QSqlDatabase &db, const QList<UpgradeStep> &steps, const QString &shownLocation,
                          const QString &what)
{
    if (steps.isEmpty())
        throw StoreError(QStringLiteral("A part of the database schema is missing from the program."));
    runOn(db, QStringLiteral("SET LOCAL statement_timeout = '10min'"), what);
    const int version = versionUnderLock(db, steps, what);
    if (version > steps.last().version)
        throw StoreError(newerVersionRefused(version));
    if (version == steps.last().version)
        return; // another desk did it meanwhile
    if (version < steps.first().version - 1)
        throw StoreError(QStringLiteral("The database %1 is of version %2, which this program cannot use.")
                             .arg(shownLocation)
                             .arg(version));
    runSteps(db, steps, version, what);
}

void makeSchema(QSqlDatabase &db, const ServerAddress &server)
{
    QSqlQuery present(db);
    if (!present.exec(programTablesPresent()))
        failOn(present.lastError(), QStringLiteral("The database could not be read"));
    if (present.next()) {
        QSqlQuery version(db);
        if (version.exec(QString::fromLatin1(VersionTablePresent)) && !version.next())
            throw StoreError(QStringLiteral("The database %1 holds tables of another program with the names of "
                                            "Kelvora's; nothing was changed. Name an empty database in the address.")
                                 .arg(server.shownText()));
        throw StoreError(QStringLiteral("The database %1 holds Kelvora's tables already; nothing was changed.")
                             .arg(server.shownText()));
    }
    const QString failed = QStringLiteral("The database could not be set up");
    inOneTransaction(db, failed, [&] {
        upgradeInTransaction(db, ServerSchema::steps(), server.shownText(), failed);
        ranOn(db, QStringLiteral("INSERT INTO SEARCH_KEY_FOLDING (FOLDING) VALUES (?)"),
              {QString::fromLatin1(SearchKeys::folding())}, failed);
    });
}

// The version of the program's data the database holds; a database without it is refused
// with the reason: the user may not read it, it holds nothing yet, or another program's data.
int storedVersion()
{
    try {
        QSqlQuery query = Database::exec(QStringLiteral("SELECT max(VERSION) FROM DATABASE_VERSION"));
        return query.next() ? query.value(0).toInt() : 0;
    } catch (const StoreError &error) {
        if (error.engineCode() != QLatin1String("42P01"))
            throw;
    }
    if (Database::hasRows(QString::fromLatin1(AnyTablePresent)))
        throw StoreError(ServerWords::anotherProgram(Database::shownLocation()));
    throw StoreError(ServerWords::notSetUp(Database::shownLocation()));
}

} // namespace

QList<UpgradeStep> ServerSchema::steps()
{
    QList<UpgradeStep> steps;
    for (int version = DataVersion::OldestOnServer; version <= DataVersion::Current; ++version)
        steps.append({version, schemaResource(QStringLiteral("postgres/%1.sql").arg(version))});
    return steps;
}

void ServerSchema::upgrade(QSqlDatabase &db, const QList<UpgradeStep> &steps, const QString &shownLocation)
{
    const QString what = failedUpgrade(steps, shownLocation);
    inOneTransaction(db, what, [&] { upgradeInTransaction(db, steps, shownLocation, what); });
}

void ServerSchema::create(const ServerAddress &server)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), SetupConnection);
        server.applyTo(db);
        try {
            if (!db.open())
                throw StoreError(ServerWords::unreachable(server.shownText(), db.lastError().databaseText()));
            makeSchema(db, server);
        } catch (const StoreError &) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(SetupConnection);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(SetupConnection);
}

void ServerSchema::prepareOpened()
{
    const int version = storedVersion();
    if (version > DataVersion::Current)
        throw StoreError(newerVersionRefused(version));
    if (version < DataVersion::Current) {
        QSqlDatabase db = Database::connection();
        upgrade(db, steps(), Database::shownLocation());
    }
    ServerSearchKeys::bringUpToDate();
}

} // namespace store
