/*
 * Gives each test a temporary program folder with a database and a connection of its own: a SQLite
 * file made from the schema or from given SQL, or, while onServer() holds, an emptied or newly
 * made database on the shared PostgreSQL cluster. The constructors point shell::Paths and
 * store::Database at the folder, and the destructor undoes both and drops the named connection.
 * Every arranging helper goes through exec(), and exec() goes through rows(). Statements therefore
 * run on the folder's own connection, and server values come back in the forms a file gives.
 */
#include "ProgramFolder.h"

#include "PostgresCluster.h"
#include "TestEngine.h"
#include "shell/Paths.h"
#include "store/DataColumns.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/SearchKeys.h"
#include "store/ServerCopy.h"
#include "store/ServerSchema.h"
#include "store/SqliteCalls.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

namespace {

// The tables that hold an office's rows on a server, which each test starts without.
QStringList officeTables()
{
    QStringList tables;
    for (const store::DataTable &table : store::DataColumns::tables()) {
        // Only Data and ServerData tables are emptied between tests; any other table keeps its
        // rows.
        if (table.use == store::TableUse::Data || table.use == store::TableUse::ServerData)
            tables.append(table.name);
    }
    return tables;
}
// Counts folders made in this process; each constructor increments it so connection names differ,
// as testsupport-1, testsupport-2.
int folderNumber = 0;

QString folderTemplate(const QString &parentFolder)
{
    // An empty parent means the system's temporary folder; QTemporaryDir replaces the XXXXXX with
    // random characters.
    const QString parent = parentFolder.isEmpty() ? QDir::tempPath() : parentFolder;
    return QDir(parent).filePath(QStringLiteral("kelvora-XXXXXX"));
}
// A server's value as a desk's file gives it back, so that a test checks both alike: a date as
// its ISO text, a whole number (money is exact, read as text) as a 64-bit integer.
QVariant asInTheFile(const QVariant &value)
{
    if (value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    // Integer kinds are widened to qint64 so they compare equal to the file's 64-bit integers.
    case QMetaType::ULongLong:
    case QMetaType::Int:
        return value.toLongLong();
    // Text that is exactly a whole number's decimal form becomes that number: "1500" gives 1500,
    // while "0015" stays text because QString::number gives "15", and "15.5" stays text because
    // parsing fails.
    case QMetaType::QString: {
        bool whole = false;
        const qint64 number = value.toString().toLongLong(&whole);
        return whole && QString::number(number) == value.toString() ? QVariant(number) : value;
    }
    default:
        return value;
    }
}

} // namespace

ProgramFolder::ProgramFolder(const QString &parentFolder)
    : m_dir(folderTemplate(parentFolder))
    , m_connection(QStringLiteral("testsupport-%1").arg(++folderNumber))
{
    // A folder that cannot be made throws before any global path or database is changed.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // On a server no file is made; the program and this folder both use the cluster's database.
    if (onServer()) {
        makeServerDatabase();
        return;
    }
    QString error;
    if (!store::Schema::createDatabase(databaseFile(), &error))
        throw std::runtime_error(error.toStdString());
    // The file's connection gets search keys attached, so rows written here get their keys as the
    // program's writes do.
    openOwnConnection(true);
}

// A fresh database on the test run's cluster, which the program uses while the folder lives;
// the folder keeps what else the program writes (backups, exports).
void ProgramFolder::makeServerDatabase()
{
    PostgresCluster &cluster = PostgresCluster::shared();
    // Throws with the cluster's failure text before the folder is marked as on the server.
    if (!cluster.isRunning())
        throw std::runtime_error(("the test database server did not start: " + cluster.failure()).toStdString());
    // Makes rows(), exec(), the trigger helpers and the destructor take their server paths.
    m_server = true;
    // The program's open database is closed before the program is pointed at this folder and at
    // the cluster.
    store::Database::close();
    QDir(path()).mkpath(QStringLiteral("Pictures"));
    shell::Paths::setProgramFolder(path());
    store::Database::useServer(cluster.address());
    emptyServerDatabase();
}

void ProgramFolder::openServerConnection()
{
    // Registers the folder's connection name with the QPSQL driver; the cluster's address fills in
    // its connection parameters.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    PostgresCluster::shared().address().applyTo(db);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
}

// Emptying the tables of the last test's database is much faster than making a new one; one
// whose tables a test changed is made anew.
void ProgramFolder::emptyServerDatabase()
{
    // Static across folders: -1 means that no database has been made anew in this process, or that
    // the last check failed.
    static qint64 relationsOfTheSchema = -1; // as the last database made anew had them
    // Sums the public schema's relations, the user triggers and the public functions, so a trigger
    // left by refuseWrites() or a table a test added changes the total.
    const QString countRelations =
        QStringLiteral("SELECT (SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace)"
                       " + (SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal)"
                       " + (SELECT count(*) FROM pg_proc WHERE pronamespace = 'public'::regnamespace)");
    try {
        // The first folder has nothing to check and goes straight to making the database anew.
        if (relationsOfTheSchema >= 0)
            openServerConnection();
        // The old database is kept only if its count, data version and search-key folding all
        // match; a query that fails throws, which the catch treats as a mismatch.
        if (relationsOfTheSchema < 0 || scalar(countRelations).toLongLong() != relationsOfTheSchema
            || scalar(QStringLiteral("SELECT max(VERSION) FROM DATABASE_VERSION")).toInt()
                   != store::DataVersion::Current
            || scalar(QStringLiteral("SELECT FOLDING FROM SEARCH_KEY_FOLDING")).toByteArray()
                   != store::SearchKeys::folding()) {
            relationsOfTheSchema = -1;
        } else {
            // A truncate blocked by another session's lock fails after five seconds and leads to a
            // new database instead of waiting.
            rows(QStringLiteral("SET lock_timeout = '5s'"));
            // One TRUNCATE covers every office table; RESTART IDENTITY starts each key sequence
            // over, so keys read by a test repeat from test to test.
            rows(QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(officeTables().join(QStringLiteral(", "))));
            return;
        }
    } catch (const std::runtime_error &) {
    }
    // The connection, which the check may have opened, is closed and removed before the database
    // is dropped and made again.
    QSqlDatabase::database(m_connection, false).close();
    // The next test empties the database made now, once its relations are counted.
    QSqlDatabase::removeDatabase(m_connection);
    PostgresCluster::shared().recreateDatabase();
    store::ServerSchema::create(PostgresCluster::shared().address());
    openServerConnection();
    // The new schema's count is what the next folder compares against.
    relationsOfTheSchema = scalar(countRelations).toLongLong();
}

// Runs the given SQL through sqlite3 directly, then opens the folder's connection without search
// keys.
ProgramFolder::ProgramFolder(const MadeBySql &schema)
    : m_connection(QStringLiteral("testsupport-%1").arg(++folderNumber))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    // sqlite3_open makes the file but not its folder, so DB/ is made first.
    QDir(path()).mkpath(QStringLiteral("DB"));
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open(QFile::encodeName(databaseFile()).constData(), &db);
    char *message = nullptr;
    const int made =
        opened == SQLITE_OK ? sqlite3_exec(db, schema.sql.toUtf8().constData(), nullptr, nullptr, &message) : opened;
    // The exec message is taken when there is one; otherwise sqlite3_errmsg gives the open's
    // error, and it is read before the handle is closed.
    const std::string failure = message ? message : sqlite3_errmsg(db);
    // sqlite3_free accepts a null message, and the handle is closed even when opening failed,
    // since sqlite3_open may still return one.
    sqlite3_free(message);
    sqlite3_close(db);
    if (made != SQLITE_OK)
        throw std::runtime_error(failure);
    openOwnConnection(false);
}

// Shared by both file constructors: the program's paths point at this folder before the folder's
// own QSQLITE connection opens the same file.
void ProgramFolder::openOwnConnection(bool withSearchKeys)
{
    QDir(path()).mkpath(QStringLiteral("Pictures"));
    store::Database::close();
    shell::Paths::setProgramFolder(path());

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(databaseFile());
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    // handleOf gives the sqlite3 handle under this Qt connection, so the search keys are attached
    // to this connection alone.
    if (withSearchKeys)
        store::SearchKeys::attach(store::handleOf(db));
}

// Undoes the constructor's global changes: closes the program's database, clears the server choice
// if one was made, clears the program folder, then removes the named connection.
ProgramFolder::~ProgramFolder()
{
    store::Database::close();
    if (m_server)
        store::Database::useServer(std::nullopt);
    shell::Paths::setProgramFolder(QString());
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void ProgramFolder::reopen()
{
    // With false, database() does not open the connection; closing and opening it reads whatever
    // file now has that name.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
}

QString ProgramFolder::databaseFile() const
{
    return QDir(path()).filePath(QStringLiteral("DB/Kelvora.db"));
}

QString ProgramFolder::picturesFolder() const
{
    return QDir(path()).filePath(QStringLiteral("Pictures"));
}

QList<QVariantList> ProgramFolder::rows(const QString &sql, const QVariantList &values)
{
    // Each call makes a forward-only query on the folder's connection, copies the rows out and
    // finishes the query, so no statement stays open.
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    // A server prepares no BEGIN or COMMIT: a statement without values runs as it is.
    const bool ran = values.isEmpty() && m_server ? query.exec(sql) : query.prepare(sql) && [&] {
        for (const QVariant &v : values)
            query.addBindValue(v);
        return query.exec();
    }();
    if (!ran)
        throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(m_server ? asInTheFile(query.value(i)) : query.value(i));
        result.append(row);
    }
    query.finish();
    return result;
}

void ProgramFolder::exec(const QString &sql, const QVariantList &values)
{
    rows(sql, values);
    // Rows arranged with keys of their own leave the server's sequences behind.
    if (m_server && sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)) {
        for (const QString &statement : store::ServerCopy::sequencesPastKeys())
            rows(statement);
    }
}

QVariant ProgramFolder::scalar(const QString &sql, const QVariantList &values)
{
    const auto result = rows(sql, values);
    // An empty result or a row without columns gives a null QVariant, which toInt() and
    // toLongLong() turn into 0.
    return result.isEmpty() || result.first().isEmpty() ? QVariant() : result.first().first();
}

int ProgramFolder::count(const QString &table)
{
    // The table name goes into the SQL text rather than being bound, so it is quoted.
    return scalar(QStringLiteral("SELECT count(*) FROM ") + store::quoteName(table)).toInt();
}

qint64 ProgramFolder::addCustomer(const CustomerRow &c)
{
    exec(QStringLiteral(
             "INSERT INTO MUSTERI (ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2) VALUES (?, ?, ?, ?, ?, ?)"),
         {c.firstName, c.lastName, c.address, c.address2, c.phone1, c.phone2});
    // The new row's key is read back as the table's largest MUSTERI_ID.
    return scalar(QStringLiteral("SELECT max(MUSTERI_ID) FROM MUSTERI")).toLongLong();
}

qint64 ProgramFolder::addEstate(const EstateRow &e)
{
    exec(QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {e.type, e.price, e.currency, e.details, e.address, e.state, e.city});
    return scalar(QStringLiteral("SELECT max(EMLAK_ID) FROM EMLAK")).toLongLong();
}

qint64 ProgramFolder::addListing(const EstateRow &estate, const CustomerRow &customer)
{
    // Customer first, then estate, then the link row of both keys; only the estate key is
    // returned.
    const qint64 customerId = addCustomer(customer);
    const qint64 estateId = addEstate(estate);
    exec(QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)"), {estateId, customerId});
    return estateId;
}

void ProgramFolder::addReportEntry(const QDate &date, const QString &type, store::Money price, const QString &address,
                                   const QString &city, const QString &state)
{
    exec(
        QStringLiteral("INSERT INTO REPORT (DateRemoved, Address, Type, City, State, Price) VALUES (?, ?, ?, ?, ?, ?)"),
        {date.toString(Qt::ISODate), address, type, city, state, price.toColumn()});
}

void ProgramFolder::refuseWrites(const QString &table, const QString &event, const QString &when)
{
    if (!m_server) {
        // SQLite needs no function: RAISE(ABORT) fails the statement, and the optional WHEN clause
        // takes the condition as given.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when));
        return;
    }
    // PostgreSQL's trigger calls a function, which is replaced if present; its WHEN condition must
    // be in parentheses.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW %3 EXECUTE FUNCTION refuse_write()")
             .arg(event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (") + when + QLatin1Char(')')));
}

void ProgramFolder::allowWrites(const QString &table)
{
    // SQLite trigger names belong to the database, so no table is named; PostgreSQL names triggers
    // per table.
    exec(m_server ? QStringLiteral("DROP TRIGGER refuse ON ") + table : QStringLiteral("DROP TRIGGER refuse"));
}

QString ProgramFolder::hexOf(const QString &column) const
{
    // On the server the text is converted to UTF-8 bytes, hex-encoded and upper-cased to match
    // SQLite's hex().
    return m_server ? QStringLiteral("upper(encode(convert_to(%1, 'UTF8'), 'hex'))").arg(column)
                    : QStringLiteral("hex(%1)").arg(column);
}

QString ProgramFolder::storedTypeOf(const QString &column) const
{
    // A value equal to its own truncation, such as 1500, gives 'integer'; 15.5 gives 'real'.
    return m_server ? QStringLiteral("CASE WHEN %1 = trunc(%1) THEN 'integer' ELSE 'real' END").arg(column)
                    : QStringLiteral("typeof(%1)").arg(column);
}

qint64 ProgramFolder::addPictureRecord(qint64 estateId, const QString &name)
{
    exec(QStringLiteral("INSERT INTO RESIM (EMLAK_ID, RESIM) VALUES (?, ?)"), {estateId, name});
    return scalar(QStringLiteral("SELECT max(ID) FROM RESIM")).toLongLong();
}

void ProgramFolder::setAgency(const QString &name, const QByteArray &logo)
{
    // Deleting first keeps AGENCY at one row with key 1, however often this is called.
    exec(QStringLiteral("DELETE FROM AGENCY"));
    exec(QStringLiteral("INSERT INTO AGENCY (AGENCY_ID, NAME, LOGO) VALUES (1, ?, ?)"), {name, logo});
}

qint64 ProgramFolder::addProspect()
{
    // Writes three linked rows, each reading back its parent's key as the largest in its table:
    // the prospect, one open wish priced from 20,000 to 25,000 units, and one place for that wish.
    exec(QStringLiteral("INSERT INTO PROSPECT (FIRST_NAME, LAST_NAME, PHONE1, PHONE2, EMAIL, NOTE, IS_OPEN, CHANGES) "
                        "VALUES (?, ?, ?, ?, ?, ?, 1, 0)"),
         {QStringLiteral("Ayşe"), QStringLiteral("Yılmaz"), QStringLiteral("555-0201"), QStringLiteral("555-0202"),
          QStringLiteral("ayse@example.org"), QStringLiteral("Wants a balcony")});
    const qint64 prospectId = scalar(QStringLiteral("SELECT max(PROSPECT_ID) FROM PROSPECT")).toLongLong();
    exec(QStringLiteral("INSERT INTO PROSPECT_WISH (PROSPECT_ID, ESTATE_TYPE, PRICE_FROM, PRICE_TO, WORDS, ENTERED, "
                        "IS_OPEN) VALUES (?, 'For Rent', ?, ?, 'balkon', '2026-12-14', 1)"),
         {prospectId, store::Money::fromUnits(20'000).toColumn(), store::Money::fromUnits(25'000).toColumn()});
    const qint64 wishId = scalar(QStringLiteral("SELECT max(WISH_ID) FROM PROSPECT_WISH")).toLongLong();
    exec(QStringLiteral("INSERT INTO PROSPECT_PLACE (WISH_ID, STATE, CITY) VALUES (?, ?, ?)"),
         {wishId, QStringLiteral("İstanbul"), QStringLiteral("Kadıköy")});
    return prospectId;
}

} // namespace testsupport
