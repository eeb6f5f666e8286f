/*
 * Tests that server (PostgreSQL) databases and desk files (SQLite) keep their versions and shapes
 * in step. ServerUpgradeTest loads a version 4 fixture into the shared PostgresCluster, or creates
 * a database, and runs store::ServerSchema::upgrade with an extra step beyond
 * DataVersion::Current. It checks that two desks connecting at once apply that step once, that a
 * failing step leaves everything as it was, and that a desk refuses a newer database.
 * SchemaDriftTest turns each engine's database, fresh and upgraded, into a sorted Catalogue of
 * text lines and compares them after withoutWhatOnlyTheServerHas removes the server-only lines.
 * Every connection goes through Connection under a name of its own, so threads and helpers never
 * share one.
 */
#include "PostgresCluster.h"
#include "TestRegistry.h"
#include "store/DataVersion.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/StoreError.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <QThread>
#include <sqlite3.h>

using testsupport::PostgresCluster;

namespace {

// Today's server database of version 4 (the oldest a server database can be) as a desk of that
// version made it, kept as it was: the upgrades start from it.
QString versionFourFixture()
{
    // The path is the KELVORA_SERVER_FIXTURES macro joined to the file name by literal
    // concatenation; failing to open it stops the whole run through qFatal, since every upgrade
    // test starts from this fixture.
    QFile file(QStringLiteral(KELVORA_SERVER_FIXTURES "/server-4.sql"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the version 4 fixture");
    // The whole file is decoded as UTF-8 and handed to PostgresCluster::runSql as one script.
    return QString::fromUtf8(file.readAll());
}

// A connection of its own to `address`, closed and removed when it goes.
class Connection {
public:
    // Registers a named connection with the given Qt SQL driver without opening it; callers fetch
    // it with db(), point it at a database and open it themselves. Names must differ among live
    // connections, which is why each helper and each desk thread passes its own.
    Connection(const QString &name, const QString &driver)
        : m_name(name)
    {
        QSqlDatabase::addDatabase(driver, name);
    }
    ~Connection()
    {
        {
            // The inner block drops this QSqlDatabase handle before removeDatabase, because Qt
            // warns when a connection is removed while a handle to it is still alive.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Copying is deleted because each copy would remove the same named connection when destroyed.
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    // The false argument fetches the registered connection without opening it.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Prepares sql, binds values in order to its ? placeholders and runs it forward-only; a failed
// prepare or exec throws std::runtime_error carrying the SQL and the driver's error text. Each
// result row becomes a QVariantList of every column in record order, and a query with no rows
// gives an empty list.
QList<QVariantList> rowsOf(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ran = query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    // The && skips exec after a failed prepare, so both failures reach the same throw.
    ran = ran && query.exec();
    if (!ran)
        throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

// What the drift test compares of a database: one line per column of every table and view
// ("table.column #position kind <= limit not null key"), one per foreign key, names in lower
// case, sorted.
// Kinds are the engines' types mapped to one word: a server's NUMERIC money columns hold whole
// ten-thousandths as a file's INTEGER ones do, and a file's dates are texts checked as dates.
using Catalogue = QStringList;

// Example: columnLine("EMLAK", 1, "EMLAK_ID", "integer", 0, false, true) gives "emlak.emlak_id #1
// integer not null key". A zero limit is left out, and a key column is always written as not null,
// so the two engines describe a key column the same way whichever not-null flag they report.
QString columnLine(const QString &relation, int position, const QString &column, const QString &kind, int limit,
                   bool notNull, bool key)
{
    QString line = QStringLiteral("%1.%2 #%3 %4").arg(relation.toLower(), column.toLower()).arg(position).arg(kind);
    if (limit > 0)
        line += QStringLiteral(" <= %1").arg(limit);
    if (notNull || key)
        line += QStringLiteral(" not null");
    if (key)
        line += QStringLiteral(" key");
    return line;
}

// A column named in a date rule is reported as "date" whatever type it declares; every other
// column reports its declared type in lower case.
QString fileKind(const QString &declared, bool date)
{
    if (date)
        return QStringLiteral("date");
    const QString type = declared.toLower();
    return type == QLatin1String("integer") ? QStringLiteral("integer") : type;
}

Catalogue fileCatalogue(const QString &path)
{
    Connection connection(QStringLiteral("drift file"), QStringLiteral("QSQLITE"));
    QSqlDatabase db = connection.db();
    db.setDatabaseName(path);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    Catalogue catalogue;
    // Example: a rule "length(ISIM) <= 15" stores limits["isim"] = 15, which columnLine writes as
    // " <= 15". Both patterns are static, so each is compiled once across calls.
    static const QRegularExpression limitRule(QStringLiteral("length\\((\\w+)\\) <= (\\d+)"));
    // Records the column to the left of the equals sign. For instance, "DATEREMOVED =
    // date(DATEREMOVED)" marks dateremoved as a date.
    static const QRegularExpression dateRule(QStringLiteral("(\\w+) = date\\((\\w+)\\)"));
    const auto relations = rowsOf(db, QStringLiteral("SELECT name, type, sql FROM sqlite_schema WHERE type IN "
                                                     "('table', 'view') AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (const QVariantList &relation : relations) {
        const QString name = relation.at(0).toString();
        const QString sql = relation.at(2).toString();
        QMap<QString, int> limits;
        for (const QRegularExpressionMatch &match : limitRule.globalMatch(sql))
            limits.insert(match.captured(1).toLower(), match.captured(2).toInt());
        QStringList dates;
        for (const QRegularExpressionMatch &match : dateRule.globalMatch(sql))
            dates.append(match.captured(1).toLower());
        // Positions count from 1 in cid order, the same way serverCatalogue counts live
        // attributes, so the #n fields of both engines line up.
        int position = 0;
        for (const QVariantList &column :
             rowsOf(db, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"),
                    {name})) {
            const QString columnName = column.at(0).toString();
            // pk is a column's 1-based place in the primary key and 0 for other columns, so > 0
            // marks any key column. A column with no limit gets 0 from QMap::value, which
            // columnLine omits.
            catalogue.append(columnLine(
                name, ++position, columnName, fileKind(column.at(1).toString(), dates.contains(columnName.toLower())),
                limits.value(columnName.toLower()), column.at(2).toBool(), column.at(3).toInt() > 0));
        }
        // Each row becomes "table references (from) target(to)" in lower case, the same shape
        // serverCatalogue builds from constraint text.
        for (const QVariantList &key :
             rowsOf(db, QStringLiteral("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)"), {name}))
            catalogue.append(QStringLiteral("%1 references (%2) %3(%4)")
                                 .arg(name, key.at(0).toString(), key.at(1).toString(), key.at(2).toString())
                                 .toLower());
    }
    db.close();
    catalogue.sort();
    return catalogue;
}

// bigint, integer and numeric all become "integer", and bytea becomes "blob"; any other
// format_type text, such as text or date, passes through unchanged.
QString serverKind(const QString &type)
{
    if (type == QLatin1String("bigint") || type == QLatin1String("integer") || type == QLatin1String("numeric"))
        return QStringLiteral("integer");
    if (type == QLatin1String("bytea"))
        return QStringLiteral("blob");
    return type;
}

// Reads PostgreSQL's catalogues for the connection's current schema: pg_class for tables ('r') and
// views ('v') by name, pg_constraint for each relation's rules, pg_index for primary key columns
// and pg_attribute for columns. Limits and foreign keys are parsed from pg_get_constraintdef text,
// so the lines take the same shape as fileCatalogue's.
Catalogue serverCatalogue(const store::ServerAddress &address)
{
    Connection connection(QStringLiteral("drift server"), QStringLiteral("QPSQL"));
    QSqlDatabase db = connection.db();
    address.applyTo(db);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    Catalogue catalogue;
    // Accepts both char_length and octet_length checks as they appear in pg_get_constraintdef
    // output.
    static const QRegularExpression limitRule(QStringLiteral("(?:char|octet)_length\\((\\w+)\\) <= (\\d+)"));
    static const QRegularExpression foreignKey(
        QStringLiteral("FOREIGN KEY \\((\\w+)\\) REFERENCES (\\w+)\\((\\w+)\\)"));
    // current_schema() is cast through text to regnamespace to get the schema's oid for comparison
    // with relnamespace, so relations in other schemas are never read.
    const auto relations =
        rowsOf(db, QStringLiteral("SELECT oid, relname FROM pg_catalog.pg_class WHERE relnamespace = "
                                  "current_schema()::text::regnamespace AND relkind IN ('r', 'v') ORDER BY relname"));
    for (const QVariantList &relation : relations) {
        const QVariant oid = relation.at(0);
        const QString name = relation.at(1).toString();
        QMap<QString, int> limits;
        QStringList references;
        for (const QVariantList &rule : rowsOf(db,
                                               QStringLiteral("SELECT contype, pg_get_constraintdef(oid) FROM "
                                                              "pg_catalog.pg_constraint WHERE conrelid = ?::oid"),
                                               {oid})) {
            const QString text = rule.at(1).toString();
            for (const QRegularExpressionMatch &match : limitRule.globalMatch(text))
                limits.insert(match.captured(1).toLower(), match.captured(2).toInt());
            // The foreign key pattern is tried on every constraint but kept only when contype is
            // 'f'; the whole line is lower-cased after the names are filled in.
            const QRegularExpressionMatch key = foreignKey.match(text);
            if (rule.at(0).toString() == QLatin1String("f") && key.hasMatch())
                references.append(QStringLiteral("%1 references (%2) %3(%4)")
                                      .arg(name, key.captured(1), key.captured(2), key.captured(3))
                                      .toLower());
        }
        // The relation's primary key column names; a view, or a table without a primary key, gives
        // an empty list, so none of its columns is marked as a key.
        const auto keyColumns = rowsOf(db,
                                       QStringLiteral("SELECT a.attname FROM pg_catalog.pg_index i JOIN "
                                                      "pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND "
                                                      "a.attnum = ANY (i.indkey) WHERE i.indisprimary AND "
                                                      "i.indrelid = ?::oid"),
                                       {oid});
        int position = 0;
        // attnum > 0 skips system columns and attisdropped skips dropped ones, so positions count
        // only live columns; with a dropped third column, the fourth is reported as #3.
        for (const QVariantList &column :
             rowsOf(db,
                    QStringLiteral("SELECT attname, format_type(atttypid, atttypmod), attnotnull FROM "
                                   "pg_catalog.pg_attribute WHERE attrelid = ?::oid AND attnum > 0 AND NOT "
                                   "attisdropped ORDER BY attnum"),
                    {oid})) {
            const QString columnName = column.at(0).toString();
            // keyColumns rows are one-element lists, so the name is wrapped in a QVariantList to
            // test membership.
            catalogue.append(columnLine(name, ++position, columnName, serverKind(column.at(1).toString()),
                                        limits.value(columnName.toLower()), column.at(2).toBool(),
                                        keyColumns.contains(QVariantList{columnName})));
        }
        // Foreign key lines are added after the relation's columns; the final sort mixes them in
        // with all the other lines.
        catalogue.append(references);
    }
    db.close();
    catalogue.sort();
    return catalogue;
}

// Where a server database differs from a desk's file on purpose.
Catalogue withoutWhatOnlyTheServerHas(Catalogue server)
{
    // Each entry is matched against the start of a line; the trailing dot or " #" stops it from
    // catching a longer name, so "report.rowid #" removes "report.rowid #5 integer" but not a line
    // for a column called rowidx.
    static const QStringList onlyOnServer = {
        // A file keeps its version in SQLite's user_version.
        QStringLiteral("database_version."),
        // A desk keeps its picture files in its Pictures folder; a server, for every desk, here.
        QStringLiteral("picture_file."),
        // A file's rows have SQLite's own rowid, which the program reads for these two tables.
        QStringLiteral("musteri_emlak.rowid #"),
        QStringLiteral("report.rowid #"),
    };
    // The catalogue is taken by value, so the caller's list is untouched; a line is dropped when
    // it starts with any listed prefix.
    server.removeIf([](const QString &line) {
        return std::any_of(onlyOnServer.begin(), onlyOnServer.end(),
                           [&](const QString &prefix) { return line.startsWith(prefix); });
    });
    return server;
}

// The lines of `a` missing from `b` and of `b` missing from `a`, to show in a failure.
QString differences(const Catalogue &a, const Catalogue &b)
{
    // a's extra lines come first, then b's, each in its catalogue's order; an empty result means
    // every line of each is found in the other.
    QStringList lines;
    for (const QString &line : a) {
        if (!b.contains(line))
            lines.append(QStringLiteral("only in the first: ") + line);
    }
    for (const QString &line : b) {
        if (!a.contains(line))
            lines.append(QStringLiteral("only in the second: ") + line);
    }
    return lines.join(QLatin1Char('\n'));
}

// Uses the sqlite3 C API to run Schema::stepText(1) as one multi-statement script through
// sqlite3_exec, which leaves a file at version one for prepareFile to upgrade. If the open fails,
// its code stands in for exec's, and sqlite3_errmsg supplies the text.
void writeFileOfVersionOne(const QString &path)
{
    sqlite3 *db = nullptr;
    char *message = nullptr;
    const int opened = sqlite3_open(QFile::encodeName(path).constData(), &db);
    const int made = opened == SQLITE_OK
                         ? sqlite3_exec(db, store::Schema::stepText(1).toUtf8().constData(), nullptr, nullptr, &message)
                         : opened;
    // The message is copied here because sqlite3_free and sqlite3_close, which come next, release
    // the strings it is read from.
    const std::string failure = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    if (made != SQLITE_OK)
        throw std::runtime_error(failure);
}

// Opens a fresh connection for each call, runs sql with no bound values and returns the first
// column of the first row, or an invalid QVariant when no rows come back.
QVariant serverScalar(const store::ServerAddress &address, const QString &sql)
{
    Connection connection(QStringLiteral("check"), QStringLiteral("QPSQL"));
    QSqlDatabase db = connection.db();
    address.applyTo(db);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    const auto rows = rowsOf(db, sql);
    QVariant value = rows.isEmpty() ? QVariant() : rows.first().value(0);
    db.close();
    return value;
}

} // namespace

// A server database is upgraded as a desk's file is, once, by the first desk of a newer version.
class ServerUpgradeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every test needs the shared cluster; failure() carries the reason it is not running into
        // the test output.
        QVERIFY2(PostgresCluster::shared().isRunning(), qPrintable(PostgresCluster::shared().failure()));
    }

    // Two threads each open their own connection and call ServerSchema::upgrade at the same moment
    // with the same steps. The added step sleeps half a second with its work in progress, widening
    // the window in which the other desk arrives, and logs a row in upgrade_runs, so a step
    // applied twice would read "N,N" from string_agg instead of a single number.
    void twoDesksConnectingAtOnceUpgradeOnce()
    {
        PostgresCluster &cluster = PostgresCluster::shared();
        const QString database = QStringLiteral("upgraded");
        cluster.recreateDatabase(database);
        cluster.runSql(versionFourFixture(), database);
        // The row gives the property views something to show, upgrade_runs records each run of the
        // added step, and office_list is a view unknown to the schema, used to show that the
        // upgrade keeps it.
        cluster.runSql(QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI, IL) VALUES ('For Rent', 'Texas');"
                                      "CREATE TABLE upgrade_runs (version INTEGER);"
                                      "CREATE VIEW office_list AS SELECT EMLAK_ID, ADRES FROM EMLAK"),
                       database);
        // The next version, as the program will have it one day: a column, and a trace of the run.
        QList<store::UpgradeStep> steps = store::ServerSchema::steps();
        // One past the version the program knows, so the fixture is first carried through the
        // existing steps and then through this one.
        const int next = store::DataVersion::Current + 1;
        steps.append({next, QStringLiteral("ALTER TABLE EMLAK ADD COLUMN FLOOR_AREA BIGINT;"
                                           "INSERT INTO upgrade_runs (version) VALUES (%1);"
                                           "SELECT pg_sleep(0.5);")
                                .arg(next)});

        // Each thread writes only its own slot, and the main thread reads the slots only after
        // wait returns.
        std::array<QString, 2> failures;
        QList<QThread *> desks;
        for (int desk = 0; desk < 2; ++desk) {
            // desk is copied into each thread, giving it its own slot and connection name;
            // everything else is captured by reference.
            desks.append(QThread::create([&, desk] {
                Connection connection(QStringLiteral("desk %1").arg(desk), QStringLiteral("QPSQL"));
                QSqlDatabase db = connection.db();
                cluster.address(database).applyTo(db);
                try {
                    if (!db.open())
                        throw store::StoreError(db.lastError().text());
                    // Only StoreError is caught and recorded; the test expects neither desk to
                    // record one.
                    store::ServerSchema::upgrade(db, steps, database);
                } catch (const store::StoreError &error) {
                    failures[desk] = error.message();
                }
                db.close();
            }));
        }
        for (QThread *desk : desks)
            desk->start();
        for (QThread *desk : desks) {
            QVERIFY(desk->wait(60000));
            delete desk;
        }

        QCOMPARE(failures[0], QString());
        QCOMPARE(failures[1], QString());
        const store::ServerAddress address = cluster.address(database);
        // string_agg joins one value per row, so a lone number shows that the step ran once and
        // wrote one version row.
        QCOMPARE(
            serverScalar(address, QStringLiteral("SELECT string_agg(version::text, ',') FROM upgrade_runs")).toString(),
            QString::number(next));
        QCOMPARE(serverScalar(address, QStringLiteral("SELECT string_agg(VERSION::text, ',') FROM DATABASE_VERSION"))
                     .toString(),
                 QString::number(next));
        // The views were made anew after the step: the ones that show every column show the new one.
        QCOMPARE(serverScalar(address, QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE "
                                                      "column_name = 'floor_area'"))
                     .toInt(),
                 4); // the table, the two lists of a kind, the price list
        QCOMPARE(serverScalar(address, QStringLiteral("SELECT count(*) FROM \"KIRALIK EMLAK QUERY\"")).toInt(), 1);
        // A view of the office's own is kept.
        QCOMPARE(serverScalar(address, QStringLiteral("SELECT count(*) FROM office_list")).toInt(), 1);
    }

    // The added step adds a column and then calls a function that does not exist, so it fails
    // after its first statement has already succeeded. The checks that follow show the version,
    // the column and the views back at the fixture's state, so the known steps run in the same
    // attempt were undone as well.
    void failedUpgradeLeavesTheDatabaseAsItWas()
    {
        PostgresCluster &cluster = PostgresCluster::shared();
        const QString database = QStringLiteral("failing");
        cluster.recreateDatabase(database);
        cluster.runSql(versionFourFixture(), database);
        QList<store::UpgradeStep> steps = store::ServerSchema::steps();
        steps.append({store::DataVersion::Current + 1,
                      QStringLiteral("ALTER TABLE EMLAK ADD COLUMN FLOOR_AREA BIGINT; SELECT no_such_function();")});

        Connection connection(QStringLiteral("failing desk"), QStringLiteral("QPSQL"));
        QSqlDatabase db = connection.db();
        cluster.address(database).applyTo(db);
        QVERIFY(db.open());
        // QFAIL returns from the test function rather than throwing, so the StoreError handler
        // never catches it.
        try {
            store::ServerSchema::upgrade(db, steps, database);
            QFAIL("a failing step was taken for done");
        } catch (const store::StoreError &error) {
            // startsWith leaves room for anything the driver appends after PostgreSQL's message.
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("The database failing could not be brought up to version %1: function "
                                        "no_such_function() does not exist")
                             .arg(store::DataVersion::Current + 1)),
                     qPrintable(error.message()));
        }
        db.close();

        const store::ServerAddress address = cluster.address(database);
        // Still the version of the fixture: every step of the upgrade was undone.
        QCOMPARE(serverScalar(address, QStringLiteral("SELECT VERSION FROM DATABASE_VERSION")).toInt(),
                 store::DataVersion::OldestOnServer);
        QCOMPARE(serverScalar(address, QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE "
                                                      "column_name = 'floor_area'"))
                     .toInt(),
                 0);
        // The count the fixture holds, so the failed attempt left no view lost or added.
        QCOMPARE(
            serverScalar(address, QStringLiteral("SELECT count(*) FROM pg_views WHERE schemaname = 'public'")).toInt(),
            4);
    }

    // The database is created at Current and then stamped one version higher by hand, so
    // store::Database, used as a desk uses it, must refuse on its first statement; the final check
    // shows the version row still reads newer.
    void deskOlderThanItsDatabaseRefusesNamingBothVersions()
    {
        PostgresCluster &cluster = PostgresCluster::shared();
        const QString database = QStringLiteral("newer");
        cluster.recreateDatabase(database);
        store::ServerSchema::create(cluster.address(database));
        const int newer = store::DataVersion::Current + 1;
        cluster.runSql(QStringLiteral("UPDATE DATABASE_VERSION SET VERSION = %1").arg(newer), database);

        store::Database::useServer(cluster.address(database));
        try {
            store::Database::exec(QStringLiteral("SELECT count(*) FROM EMLAK"));
            QFAIL("a desk read a database of a newer version");
        } catch (const store::StoreError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("This database was written by a newer version of Kelvora (database version %1); "
                                    "this program reads database versions up to %2. Nothing was changed.")
                         .arg(newer)
                         .arg(store::DataVersion::Current));
        }
        // Clearing the server setting keeps later tests from running against this database.
        store::Database::useServer(std::nullopt);
        QCOMPARE(
            serverScalar(cluster.address(database), QStringLiteral("SELECT VERSION FROM DATABASE_VERSION")).toInt(),
            newer);
    }
};

// The tables, columns, rules and views of both engines, made new or upgraded from the oldest
// version each can be, are the same but for what a server keeps on purpose.
class SchemaDriftTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(PostgresCluster::shared().isRunning(), qPrintable(PostgresCluster::shared().failure()));
        // Both file databases are written into this directory.
        QVERIFY(m_dir.isValid());
    }

    // Builds four databases: a SQLite file made fresh, another written at version one and brought
    // up by prepareFile, a server database made fresh, and another loaded from the version 4
    // fixture and upgraded when a desk connects. Each upgraded database must equal its fresh twin
    // line for line, and the fresh file must equal the fresh server once the server-only lines are
    // removed.
    void bothEnginesHoldTheSameData()
    {
        const QString fresh = m_dir.filePath(QStringLiteral("fresh.db"));
        QString error;
        QVERIFY2(store::Schema::createDatabase(fresh, &error), qPrintable(error));
        const QString upgraded = m_dir.filePath(QStringLiteral("upgraded.db"));
        writeFileOfVersionOne(upgraded);
        store::Schema::prepareFile(upgraded);

        PostgresCluster &cluster = PostgresCluster::shared();
        cluster.recreateDatabase(QStringLiteral("fresh"));
        store::ServerSchema::create(cluster.address(QStringLiteral("fresh")));
        cluster.recreateDatabase(QStringLiteral("upgraded"));
        cluster.runSql(versionFourFixture(), QStringLiteral("upgraded"));
        store::Database::useServer(cluster.address(QStringLiteral("upgraded")));
        // The result is unused: the statement only makes store::Database connect, which is what
        // brings the fixture up to the current version.
        store::Database::exec(QStringLiteral("SELECT 1")); // a desk connects
        store::Database::useServer(std::nullopt);

        const Catalogue file = fileCatalogue(fresh);
        const Catalogue server = serverCatalogue(cluster.address(QStringLiteral("fresh")));
        // Spot checks that the parsers found keys, date rules, view columns and length limits at
        // all, so the equality checks below cannot pass on two catalogues that are equally empty.
        QVERIFY(file.contains(QStringLiteral("emlak.emlak_id #1 integer not null key")));
        QVERIFY(file.contains(QStringLiteral("report.dateremoved #1 date not null")));
        QVERIFY(file.contains(QStringLiteral("estate and customer query.musteri_adres #12 text")));
        QVERIFY(server.contains(QStringLiteral("musteri.isim #2 text <= 15")));

        const Catalogue fileUpgraded = fileCatalogue(upgraded);
        QVERIFY2(file == fileUpgraded, qPrintable(differences(file, fileUpgraded)));
        const Catalogue serverUpgraded = serverCatalogue(cluster.address(QStringLiteral("upgraded")));
        QVERIFY2(server == serverUpgraded, qPrintable(differences(server, serverUpgraded)));
        const Catalogue serverShared = withoutWhatOnlyTheServerHas(server);
        QVERIFY2(file == serverShared, qPrintable(differences(file, serverShared)));
    }

private:
    // Holds the two database files and is removed, with them, when the test object goes.
    QTemporaryDir m_dir;
};

KELVORA_TEST(ServerUpgradeTest)
KELVORA_TEST(SchemaDriftTest)
#include "tst_DataVersions.moc"
