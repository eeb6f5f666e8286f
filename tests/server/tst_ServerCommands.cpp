#include "ProgramRun.h"
#include "PostgresCluster.h"
#include "ProgramFolder.h"
#include "ScatteredKeys.h"
#include "TestRegistry.h"

#include "server/ServerChoice.h"
#include "store/DataVersion.h"
#include "store/Database.h"
#include "store/Listings.h"
#include "store/Money.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using testsupport::PostgresCluster;
using testsupport::ProgramFolder;

namespace {

using Run = testsupport::ProgramRun;

Run runProgram(const QStringList &arguments)
{
    return testsupport::runMerged(QStringLiteral(KELVORA_PROGRAM), arguments, 300000);
}

// Reads the server database as another program would; every value as text, so that rows read
// from a file and from the server compare alike.
class ServerReader {
public:
    explicit ServerReader(const store::ServerAddress &address)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
        address.applyTo(db);
        db.open();
    }
    ~ServerReader()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(Name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(Name);
    }
    QList<QStringList> rows(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(Name));
        if (!query.exec(sql))
            qWarning() << query.lastError().text();
        QList<QStringList> result;
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i).toString());
            result.append(row);
        }
        return result;
    }
    QString scalar(const QString &sql) const
    {
        const auto all = rows(sql);
        return all.isEmpty() ? QString() : all.first().value(0);
    }

private:
    static inline const QString Name = QStringLiteral("server reader");
};

QList<QStringList> asText(const QList<QVariantList> &rows)
{
    QList<QStringList> texts;
    for (const QVariantList &row : rows) {
        QStringList text;
        for (const QVariant &value : row)
            text.append(value.toString());
        texts.append(text);
    }
    return texts;
}

// The tables of a desk's file and their columns, from the file's own catalogue, names in
// lower case as the server keeps them.
QMap<QString, QStringList> fileCatalogue(ProgramFolder &desk)
{
    QMap<QString, QStringList> catalogue;
    const auto tables = desk.rows(QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    for (const QVariantList &table : tables) {
        QStringList columns;
        for (const QVariantList &column :
             desk.rows(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table.value(0)}))
            columns.append(column.value(0).toString().toLower());
        catalogue.insert(table.value(0).toString().toLower(), columns);
    }
    return catalogue;
}

QMap<QString, QStringList> serverCatalogue(const ServerReader &server)
{
    QMap<QString, QStringList> catalogue;
    const auto columns = server.rows(QStringLiteral(
        "SELECT C.table_name, C.column_name FROM information_schema.columns C"
        "  JOIN information_schema.tables T ON T.table_schema = C.table_schema AND T.table_name = C.table_name"
        " WHERE C.table_schema = current_schema() AND T.table_type = 'BASE TABLE' ORDER BY C.ordinal_position"));
    for (const QStringList &column : columns)
        catalogue[column.value(0).toLower()].append(column.value(1).toLower());
    return catalogue;
}

template <typename List>
List sorted(List list)
{
    std::sort(list.begin(), list.end());
    return list;
}

bool isEmpty(ProgramFolder &desk, const QString &table, const QString &column)
{
    return desk.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL").arg(table, column)).toLongLong()
           == 0;
}

// Gives every text column that no row of the fixture fills a value, so that a column the copy
// leaves out cannot pass as an empty one; a column of another type must be filled by the
// fixture. The value is its own search key, so that a key column filled before its text is
// right all the same. Returns the first column left empty, if any.
QString fillEveryColumn(ProgramFolder &desk)
{
    const auto columns = desk.rows(
        QStringLiteral("SELECT T.name, C.name, C.type FROM sqlite_schema T, pragma_table_info(T.name) C"
                       " WHERE T.type = 'table' AND T.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY T.name, C.cid"));
    for (const QVariantList &column : columns) {
        const QString table = column.value(0).toString();
        const QString name = column.value(1).toString();
        const bool text = column.value(2).toString().compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0;
        if (text && isEmpty(desk, table, name))
            desk.exec(QStringLiteral("UPDATE %1 SET %2 = 'filled'").arg(table, name));
        if (isEmpty(desk, table, name))
            return table + QLatin1Char('.') + name;
    }
    return QString();
}

} // namespace

// Setting up a server and moving a desk onto it, as an administrator does from the command
// line, against the test run's own PostgreSQL cluster.
class ServerCommandsTest : public QObject {
    Q_OBJECT

    // Every row of every table of the file, every column the file's catalogue names, is on the
    // server as it is in the file; the server's tables of the same name have no other columns
    // but the row numbers a file keeps without naming them.
    static void compareEveryTable(ProgramFolder &desk, const ServerReader &server)
    {
        const QMap<QString, QStringList> onServer = serverCatalogue(server);
        const QMap<QString, QStringList> inFile = fileCatalogue(desk);
        QVERIFY(inFile.contains(QStringLiteral("emlak")));
        for (auto table = inFile.cbegin(); table != inFile.cend(); ++table) {
            QVERIFY2(onServer.contains(table.key()), qPrintable(table.key()));
            QStringList columns = table.value();
            const QStringList serverColumns = onServer.value(table.key());
            if (serverColumns.contains(QStringLiteral("rowid")))
                columns.append(QStringLiteral("rowid"));
            QCOMPARE(sorted(serverColumns), sorted(columns));
            const QString sql =
                QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table.key());
            QCOMPARE(sorted(server.rows(sql)), sorted(asText(desk.rows(sql))));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(PostgresCluster::shared().isRunning(), qPrintable(PostgresCluster::shared().failure()));
    }

    void createMakesTheTablesOnceAndRefusesASecondTime()
    {
        PostgresCluster &cluster = PostgresCluster::shared();
        cluster.recreateDatabase(QStringLiteral("office"));
        const Run first =
            runProgram({QStringLiteral("--create-server-database"), cluster.url(QStringLiteral("office"))});
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.output.contains(QLatin1String("Kelvora's tables are made")), qPrintable(first.output));
        const ServerReader reader(cluster.address(QStringLiteral("office")));
        QCOMPARE(reader.scalar(QStringLiteral("SELECT VERSION FROM DATABASE_VERSION")),
                 QString::number(store::DataVersion::Current));
        QCOMPARE(reader.scalar(QStringLiteral("SELECT count(*) FROM pg_views WHERE viewname IN ('KIRALIK EMLAK QUERY', "
                                              "'SATILIK EMLAK QUERY', 'ESTATE AND CUSTOMER QUERY', 'sortbyprice')")),
                 QStringLiteral("4"));

        const Run second =
            runProgram({QStringLiteral("--create-server-database"), cluster.url(QStringLiteral("office"))});
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.output.contains(QLatin1String("holds Kelvora's tables already; nothing was changed")),
                 qPrintable(second.output));
    }

    // A refusal tells why in the program's words, and never shows a password given in the address.
    void badAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("told");
        QTest::newRow("another kind of address")
            << "mysql://kelvora@localhost/office" << "is no database server address";
        QTest::newRow("no database named") << "postgresql://kelvora@localhost" << "names no database";
        QTest::newRow("mistyped scheme, with passwords")
            << "postgresq://kelvora:s3cret@localhost/office?sslmode=require&password=s3cret"
            << "\"postgresq://kelvora@localhost/office?sslmode=require&\" is no database server address";
        QTest::newRow("stray characters, with a password")
            << "postgresql://kelvora:s3cret@local host/office" << "is no database server address";
        QTest::newRow("percent-encoded password item")
            << "postgresql://kelvora@localhost/office?pass%77ord=s3cret&sslmod=off" << "sslmod";
        QTest::newRow("no such database, with a password")
            << PostgresCluster::shared()
                   .url(QStringLiteral("nosuchdb"))
                   .replace(QStringLiteral("kelvora@"), QStringLiteral("kelvora:s3cret@"))
            << "cannot be reached";
    }
    void badAddressesAreRefused()
    {
        QFETCH(QString, address);
        QFETCH(QString, told);
        const Run run = runProgram({QStringLiteral("--create-server-database"), address});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(told), qPrintable(run.output));
        QVERIFY2(!run.output.contains(QLatin1String("s3cret")), qPrintable(run.output));
    }

    // The desk's rows keep their keys, its picture files come along byte for byte, the search
    // keys are made, and the server's next keys follow the copied ones.
    void copyMovesADeskOntoTheServer()
    {
        PostgresCluster &cluster = PostgresCluster::shared();
        cluster.recreateDatabase(QStringLiteral("office"));
        QCOMPARE(
            runProgram({QStringLiteral("--create-server-database"), cluster.url(QStringLiteral("office"))}).exitCode,
            0);

        ProgramFolder desk;
        const testsupport::ScatteredKeys keys(desk);
        desk.addListing();
        desk.addReportEntry(QDate(2026, 3, 4), QStringLiteral("For Sale"),
                            store::Money::fromTenThousandths(12345678901));
        desk.addProspect();
        const QByteArray pictureBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\x7f');
        const QByteArray logoBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x01');
        desk.setAgency(QStringLiteral("Bosphorus Homes"), logoBytes);
        QFile picture(QDir(desk.picturesFolder()).filePath(QStringLiteral("house 1.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write(pictureBytes);
        picture.close();
        const QString unfilled = fillEveryColumn(desk);
        QVERIFY2(unfilled.isEmpty(), qPrintable(QStringLiteral("No row of the fixture fills ") + unfilled));
        store::Database::close();

        const Run copy = runProgram({QStringLiteral("--copy-to"), cluster.url(QStringLiteral("office")),
                                     QStringLiteral("--data-folder"), desk.path()});
        QCOMPARE(copy.exitCode, 0);
        QVERIFY2(copy.output.contains(QLatin1String("and 1 picture files")), qPrintable(copy.output));

        const ServerReader server(cluster.address(QStringLiteral("office")));
        compareEveryTable(desk, server);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(
            server.scalar(QStringLiteral("SELECT encode(BYTES, 'hex') FROM PICTURE_FILE WHERE NAME = 'house 1.png'")),
            QString::fromLatin1(pictureBytes.toHex()));
        QCOMPARE(server.scalar(QStringLiteral("SELECT encode(LOGO, 'hex') FROM AGENCY WHERE AGENCY_ID = 1")),
                 QString::fromLatin1(logoBytes.toHex()));
        QCOMPARE(server.scalar(QStringLiteral("SELECT count(*) FROM EMLAK WHERE IL_KEY IS NULL OR ILCE_KEY IS NULL")),
                 QStringLiteral("0"));

        store::Database::useServer(cluster.address(QStringLiteral("office")));
        const store::Listings::Keys added = store::Listings::addListing({}, {});
        store::Database::useServer(std::nullopt);
        // After the highest key the file ever gave, which a key deleted there may exceed.
        QCOMPARE(
            QString::number(added.estateId),
            QString::number(
                desk.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'EMLAK'")).toLongLong() + 1));

        const Run again = runProgram({QStringLiteral("--copy-to"), cluster.url(QStringLiteral("office")),
                                      QStringLiteral("--data-folder"), desk.path()});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.output.contains(QLatin1String("holds listings already; nothing was copied")),
                 qPrintable(again.output));
        QCOMPARE(server.scalar(QStringLiteral("SELECT count(*) FROM PICTURE_FILE")), QStringLiteral("1"));
    }

    // A listing closed on the desk before the copy took its key out of the table, but its
    // picture records keep it: the server gives new listings keys after the highest key the
    // file ever gave, never a closed listing's, so a new listing shows no one else's pictures.
    void copyKeepsTheKeysTheFileGaveBefore()
    {
        PostgresCluster &cluster = PostgresCluster::shared();
        cluster.recreateDatabase(QStringLiteral("office"));
        QCOMPARE(
            runProgram({QStringLiteral("--create-server-database"), cluster.url(QStringLiteral("office"))}).exitCode,
            0);
        ProgramFolder desk;
        desk.addListing();
        const qint64 closed = desk.addListing();
        desk.addPictureRecord(closed, QStringLiteral("house.png"));
        const qint64 closedCustomer =
            desk.scalar(QStringLiteral("SELECT MUSTERI_ID FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?"), {closed})
                .toLongLong();
        desk.exec(QStringLiteral("DELETE FROM MUSTERI WHERE MUSTERI_ID = ?"), {closedCustomer});
        desk.exec(QStringLiteral("DELETE FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?"), {closed});
        desk.exec(QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID = ?"), {closed});
        store::Database::close();

        const Run copy = runProgram({QStringLiteral("--copy-to"), cluster.url(QStringLiteral("office")),
                                     QStringLiteral("--data-folder"), desk.path()});
        QCOMPARE(copy.exitCode, 0);

        store::Database::useServer(cluster.address(QStringLiteral("office")));
        const store::Listings::Keys added = store::Listings::addListing({}, {});
        store::Database::useServer(std::nullopt);
        QCOMPARE(added.estateId, closed + 1);
        QCOMPARE(added.customerId, closedCustomer + 1);
        const ServerReader server(cluster.address(QStringLiteral("office")));
        QCOMPARE(server.scalar(QStringLiteral("SELECT count(*) FROM RESIM WHERE EMLAK_ID = %1").arg(added.estateId)),
                 QStringLiteral("0"));
    }

    // The command line names the server before the environment, the environment before the settings.
    void theNamedServerComesFromTheCommandLineTheEnvironmentOrTheSettings()
    {
        QTemporaryDir settingsFolder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora"))
            .setValue(server::ServerChoice::settingsKey(), QStringLiteral("postgresql://a@settings/db"));
        qputenv("KELVORA_DATABASE", "postgresql://a@environment/db");
        const QString notGiven; // no --database on the command line
        QCOMPARE(server::ServerChoice::namedAddress(QStringLiteral("postgresql://a@line/db")),
                 QStringLiteral("postgresql://a@line/db"));
        QCOMPARE(server::ServerChoice::namedAddress(notGiven), QStringLiteral("postgresql://a@environment/db"));
        qunsetenv("KELVORA_DATABASE");
        QCOMPARE(server::ServerChoice::namedAddress(notGiven), QStringLiteral("postgresql://a@settings/db"));

        QCOMPARE(server::ServerChoice::apply(QStringLiteral("http://x/y")),
                 QStringLiteral("\"http://x/y\" is no database server address; one looks like "
                                "postgresql://user@host/database."));
        QVERIFY(!store::Database::onServer());
        QSettings(QStringLiteral("Kelvora"), QStringLiteral("Kelvora")).remove(server::ServerChoice::settingsKey());
        QVERIFY(server::ServerChoice::namedAddress(notGiven).isEmpty());
    }
};

KELVORA_TEST(ServerCommandsTest)
#include "tst_ServerCommands.moc"
