#include "store/ServerSchema.h"

#include "store/Database.h"
#include "store/SearchKeys.h"
#include "store/ServerAddress.h"
#include "store/ServerSearchKeys.h"
#include "store/ServerWords.h"
#include "store/StoreError.h"

#include <QFile>
#include <QSqlError>

namespace store {

namespace {

const QString SetupConnection = QStringLiteral("kelvora server setup");

// The relations the schema makes, looked for before making them.
const char *const ProgramTablesPresent =
    "SELECT 1 FROM pg_catalog.pg_tables"
    " WHERE schemaname = current_schema() AND tablename IN"
    " ('database_version', 'emlak', 'musteri', 'musteri_emlak', 'resim', 'report')";

// Whether the database holds any table at all (of the program's or another's).
const char *const AnyTablePresent = "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() LIMIT 1";

const char *const VersionTablePresent =
    "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = 'database_version'";

[[noreturn]] void failOn(const QSqlError &error, const QString &what)
{
    throw StoreError(QStringLiteral("%1: %2").arg(what, Database::errorText(error)));
}

void runOn(QSqlDatabase &db, const QString &sql, const QString &what)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        failOn(query.lastError(), what);
}

void makeSchema(QSqlDatabase &db, const ServerAddress &server)
{
    QSqlQuery present(db);
    if (!present.exec(QString::fromLatin1(ProgramTablesPresent)))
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
    const QString schema = ServerSchema::text();
    if (schema.isEmpty())
        throw StoreError(QStringLiteral("A part of the database schema is missing from the program."));
    const QString failed = QStringLiteral("The database could not be set up");
    runOn(db, QStringLiteral("BEGIN"), failed);
    try {
        runOn(db, schema, failed);
        QSqlQuery folding(db);
        folding.prepare(QStringLiteral("INSERT INTO SEARCH_KEY_FOLDING (FOLDING) VALUES (?)"));
        folding.addBindValue(QString::fromLatin1(SearchKeys::folding()));
        if (!folding.exec())
            failOn(folding.lastError(), failed);
        runOn(db, QStringLiteral("COMMIT"), failed);
    } catch (const StoreError &) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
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

QString ServerSchema::text()
{
    QFile file(QStringLiteral(":/db/server-schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList ServerSchema::sequencesPastStoredKeys()
{
    static const char *const keyed[][2] = {
        {"EMLAK", "EMLAK_ID"}, {"MUSTERI", "MUSTERI_ID"}, {"MUSTERI_EMLAK", "rowid"},
        {"RESIM", "ID"},       {"REPORT", "rowid"},
    };
    QStringList statements;
    for (const auto &[table, key] : keyed)
        statements.append(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                         "coalesce((SELECT max(%2) FROM %1), 0) + 1, false)")
                              .arg(QString::fromLatin1(table).toLower(), QString::fromLatin1(key).toLower()));
    return statements;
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
    if (version > Version)
        throw StoreError(QStringLiteral("This database was written by a newer version of Kelvora (database version "
                                        "%1); this program reads database versions up to %2. Nothing was changed.")
                             .arg(version)
                             .arg(Version));
    if (version < Version)
        throw StoreError(QStringLiteral("The database %1 is of version %2, which this program cannot use.")
                             .arg(Database::shownLocation())
                             .arg(version));
    ServerSearchKeys::bringUpToDate();
}

} // namespace store
