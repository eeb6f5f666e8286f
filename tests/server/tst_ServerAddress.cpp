#include "Doubles.h"
#include "PostgresCluster.h"
#include "TestRegistry.h"

#include "Ui.h"

#include "app/MainForm.h"
#include "records/EditRecord.h"
#include "store/Database.h"
#include "store/Listings.h"
#include "store/ServerAddress.h"
#include "store/ServerSchema.h"
#include "store/ServerWords.h"
#include "store/StoreError.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTest>
#include <optional>

using store::ServerAddress;
using store::ServerWords;
using testsupport::PostgresCluster;

namespace {

// Opens the program's connection to `address`: the message of the failure, or nothing.
std::optional<QString> refusalOfConnecting(const QString &address)
{
    QString error;
    const std::optional<ServerAddress> server = ServerAddress::parse(address, &error);
    if (!server)
        return error;
    store::Database::useServer(server);
    try {
        store::Database::connection();
    } catch (const store::StoreError &failure) {
        return failure.message();
    }
    return std::nullopt;
}

QString firstValue(const QString &sql)
{
    QSqlQuery query = store::Database::exec(sql);
    return query.next() ? query.value(0).toString() : QString();
}

QString withUser(QString url, const QString &user)
{
    return url.replace(QStringLiteral("kelvora@"), user + QLatin1Char('@'));
}

} // namespace

// What a desk makes of the address of a shared server: the items it passes on to the server
// (TLS among them), the secrets it never shows, and the words it finds for a server that will
// not let it work.
class ServerAddressTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        store::Database::useServer(std::nullopt);
        store::Database::close();
    }

    // However an address is mistyped, the text shown of it holds no secret, and a correct one
    // shows as written.
    void secretsAreNeverShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("correct") << "postgresql://agent@server/office" << "postgresql://agent@server/office";
        QTest::newRow("password after the user")
            << "postgresql://agent:s3cret@server:5433/office" << "postgresql://agent@server:5433/office";
        QTest::newRow("password item") << "postgresql://agent@server/office?sslmode=require&password=s3cret"
                                       << "postgresql://agent@server/office?sslmode=require&";
        QTest::newRow("password item first") << "postgresql://agent@server/office?password=s3cret&sslmode=require"
                                             << "postgresql://agent@server/office?sslmode=require";
        QTest::newRow("mistyped scheme") << "postgresq://agent:s3cret@server/office&password=s3cret"
                                         << "postgresq://agent@server/office&";
        QTest::newRow("one slash") << "postgresql:/agent:s3cret@server/office" << "postgresql:/agent@server/office";
        QTest::newRow("no scheme") << "agent:s3cret@server/office" << "agent@server/office";
        QTest::newRow("percent-encoded item name")
            << "postgresql://agent@server/office?pass%77ord=s3cret" << "postgresql://agent@server/office?";
        QTest::newRow("item name in capitals") << "postgresql://server/office?PASSWORD=s3cret"
                                               << "postgresql://server/office?";
        QTest::newRow("password holding @ / ? and &")
            << "postgresql://agent:s3@c/r?e&t@server/office" << "postgresql://agent@server/office";
        QTest::newRow("item holding &") << "postgresql://server/office?password=s3c&ret&port=5"
                                        << "postgresql://server/office?port=5";
        QTest::newRow("stray characters") << "postgresql:// agent:s3cret @server /office\t?x"
                                          << "postgresql:// agent@server /office\t?x";
        QTest::newRow("connection string") << "host=server password=s3cret dbname=office"
                                           << "host=server dbname=office";
        QTest::newRow("port, and an @ in the query")
            << "postgresql://server:5432/office?user=a@b" << "postgresql://server:5432/office?user=a@b";
        QTest::newRow("key passphrase") << "postgresql://server/office?sslpassword=s3cret"
                                        << "postgresql://server/office?";
    }
    void secretsAreNeverShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(ServerAddress::withoutSecrets(typed), shown);
    }

    // An address the program cannot use is refused naming why, and the refusal shows no secret.
    void unusableAddressesAreRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("told");
        QTest::newRow("mistyped scheme")
            << "postgresq://agent:s3cret@server/office?password=s3cret"
            << "\"postgresq://agent@server/office?\" is no database server address; one looks like "
               "postgresql://user@host/database.";
        QTest::newRow("unknown item") << "postgresql://agent:s3cret@server/office?sslmod=disable"
                                      << "The database server address postgresql://agent@server/office?sslmod=disable "
                                         "has an item \"sslmod\" Kelvora does not know; it knows host, port, user, "
                                         "password, dbname, sslmode, sslrootcert, sslcert, sslkey, connect_timeout, "
                                         "application_name.";
        QTest::newRow("unknown TLS mode") << "postgresql://server/office?sslmode=always"
                                          << "The address item sslmode is \"always\"; it is one of disable, allow, "
                                             "prefer, require, verify-ca, verify-full.";
        QTest::newRow("waiting time no number")
            << "postgresql://server/office?connect_timeout=ten"
            << "The address item connect_timeout is \"ten\"; it is a number of seconds.";
        QTest::newRow("a file name with ;") << "postgresql://server/office?sslrootcert=/a;b"
                                            << "The address item sslrootcert holds a \";\", which cannot be passed "
                                               "to the server.";
    }
    void unusableAddressesAreRefused()
    {
        QFETCH(QString, address);
        QFETCH(QString, told);
        QString error;
        QVERIFY(!ServerAddress::parse(address, &error));
        QCOMPARE(error, told);
    }

    // The address's TLS items reach the client library: verify-full checks the certificate
    // against the root the address names, disable does without TLS, require uses it, and a
    // client certificate logs its user in.
    void tlsItemsAreHonoured_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("refusal"); // a part of the words of a refusal, or empty
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("disable") << "kelvora" << "sslmode=disable" << "" << false;
        QTest::newRow("require") << "kelvora" << "sslmode=require" << "" << true;
        QTest::newRow("verify-full, its root")
            << "kelvora" << "sslmode=verify-full&sslrootcert=ROOT/ca.crt" << "" << true;
        QTest::newRow("verify-full, another root")
            << "kelvora" << "sslmode=verify-full&sslrootcert=ROOT/other-ca.crt"
            << "the server's certificate is not signed by the root certificate the address names" << false;
        QTest::newRow("verify-full, no root file")
            << "kelvora" << "sslmode=verify-full&sslrootcert=/nonexistent/root.crt"
            << "root certificate file \"/nonexistent/root.crt\" does not exist" << false;
        QTest::newRow("client certificate")
            << "certified"
            << "sslmode=verify-ca&sslrootcert=ROOT/ca.crt&sslcert=ROOT/client.crt&sslkey=ROOT/client.key" << "" << true;
        QTest::newRow("no client certificate")
            << "certified" << "sslmode=require&sslcert=/nonexistent/client.crt&sslkey=/nonexistent/client.key"
            << "connection requires a valid client certificate" << false;
    }
    void tlsItemsAreHonoured()
    {
        QFETCH(QString, user);
        QFETCH(QString, items);
        QFETCH(QString, refusal);
        QFETCH(bool, encrypted);
        static PostgresCluster cluster(PostgresCluster::Listening::SocketAndTls);
        QVERIFY2(cluster.isRunning(), qPrintable(cluster.failure()));
        static const bool made = [] {
            cluster.recreateDatabase();
            store::ServerSchema::create(cluster.address());
            cluster.runSql(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO certified"),
                           QStringLiteral("kelvora"));
            return true;
        }();
        QVERIFY(made);
        const QString folder = cluster.tlsFile(QString()).chopped(1);
        const QString address = withUser(cluster.tcpUrl(QString(items).replace(QStringLiteral("ROOT"), folder)), user);

        const std::optional<QString> refused = refusalOfConnecting(address);
        if (!refusal.isEmpty()) {
            QVERIFY(refused);
            QVERIFY2(refused->contains(refusal), qPrintable(*refused));
            QVERIFY2(!refused->contains(QLatin1Char('\n')) && !refused->contains(QLatin1Char('\t')),
                     qPrintable(*refused));
            return;
        }
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
        QCOMPARE(firstValue(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")),
                 encrypted ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(firstValue(QStringLiteral("SELECT current_user")), user);
    }

    // The connection's own items reach the server, quoted as the client library expects.
    void connectionItemsReachTheServer()
    {
        PostgresCluster &cluster = PostgresCluster::shared();
        QVERIFY2(cluster.isRunning(), qPrintable(cluster.failure()));
        cluster.recreateDatabase(QStringLiteral("items"));
        store::ServerSchema::create(cluster.address(QStringLiteral("items")));
        const QString address = cluster.url(QStringLiteral("items"))
                                + QStringLiteral("&application_name=Desk%203%20it's&connect_timeout=7");
        QVERIFY(!refusalOfConnecting(address));
        QCOMPARE(firstValue(QStringLiteral("SHOW application_name")), QStringLiteral("Desk 3 it's"));
        QVERIFY(!refusalOfConnecting(cluster.url(QStringLiteral("items"))));
        QCOMPARE(firstValue(QStringLiteral("SHOW application_name")), QStringLiteral("Kelvora"));
    }

    // A server that will not let the desk work is told in words for its cause.
    void eachCauseHasItsWords()
    {
        PostgresCluster &cluster = PostgresCluster::shared();
        QVERIFY2(cluster.isRunning(), qPrintable(cluster.failure()));
        cluster.recreateDatabase(QStringLiteral("office"));
        store::ServerSchema::create(cluster.address(QStringLiteral("office")));
        static const bool rolesMade = [&] {
            cluster.runSql(QStringLiteral("CREATE ROLE outsider LOGIN"));
            cluster.runSql(QStringLiteral("CREATE ROLE reader LOGIN"));
            return true;
        }();
        QVERIFY(rolesMade);
        cluster.runSql(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"),
                       QStringLiteral("office"));
        const QString office = cluster.url(QStringLiteral("office"));

        const QString outsider = withUser(office, QStringLiteral("outsider"));
        QCOMPARE(refusalOfConnecting(outsider), ServerWords::noRights(outsider));

        QVERIFY(!refusalOfConnecting(office));
        store::Listings::addListing({}, {});
        const QString reader = withUser(office, QStringLiteral("reader"));
        QVERIFY(!refusalOfConnecting(reader));
        try {
            store::Listings::addListing({}, {});
            QFAIL("a role that may only read saved a listing");
        } catch (const store::StoreError &error) {
            QCOMPARE(error.message(), ServerWords::readOnly(reader));
        }
        QVERIFY(!store::Database::inTransaction());
        {
            namespace ui = testsupport::ui;
            testsupport::ServiceDoubles doubles;
            EditRecord window;
            KELVORA_DO(ui::showExposed(window));
            KELVORA_DO(ui::click(window, QStringLiteral("cmdEditEstate")));
            KELVORA_DO(ui::typeInto(window, QStringLiteral("txtEstateAdress"), QStringLiteral("5 Read Only Road")));
            KELVORA_DO(ui::click(window, QStringLiteral("cmdEstateUpdate")));
            QCOMPARE(doubles.messages->shown.size(), 1);
            QCOMPARE(doubles.messages->last().text,
                     QStringLiteral("Error Description: ") + ServerWords::readOnly(reader));
        }

        cluster.recreateDatabase(QStringLiteral("empty"));
        QCOMPARE(refusalOfConnecting(cluster.url(QStringLiteral("empty"))),
                 ServerWords::notSetUp(cluster.url(QStringLiteral("empty"))));

        cluster.recreateDatabase(QStringLiteral("invoices"));
        cluster.runSql(QStringLiteral("CREATE TABLE invoice (id integer); CREATE TABLE report (id integer)"),
                       QStringLiteral("invoices"));
        const QString invoices = cluster.url(QStringLiteral("invoices"));
        QCOMPARE(refusalOfConnecting(invoices), ServerWords::anotherProgram(invoices));
        try {
            store::ServerSchema::create(*ServerAddress::parse(invoices));
            QFAIL("the tables were made beside another program's");
        } catch (const store::StoreError &error) {
            QVERIFY2(error.message().contains(QLatin1String("holds tables of another program")),
                     qPrintable(error.message()));
        }
    }

    // A server that cannot be reached is told in one sentence, naming the address as written.
    void anUnreachableServerIsToldInOneSentence()
    {
        const QString address = QStringLiteral("postgresql://agent:s3cret@localhost:1/office");
        const std::optional<QString> told = refusalOfConnecting(address);
        QCOMPARE(told, ServerWords::unreachable(QStringLiteral("postgresql://agent@localhost:1/office"),
                                                QStringLiteral("Connection refused")));
        QCOMPARE(*told,
                 QStringLiteral("The database server postgresql://agent@localhost:1/office cannot be reached: no "
                                "database server answers there; check that it runs and that the address is right."));
    }

    // The main window of a desk on a server names the server's database, without its password;
    // a desk on its own file shows nothing of the kind.
    void theMainWindowNamesTheServerDatabase()
    {
        testsupport::ServiceDoubles doubles;
        {
            MainForm onFile;
            QVERIFY(!onFile.findChild<QLabel *>(QStringLiteral("lblServerDatabase")));
        }
        const QString address = QStringLiteral("postgresql://agent:s3cret@server/office?sslmode=require");
        store::Database::useServer(ServerAddress::parse(address));
        MainForm onServer;
        const auto *where = onServer.findChild<QLabel *>(QStringLiteral("lblServerDatabase"));
        QVERIFY(where);
        QCOMPARE(where->text(), QStringLiteral("Shared database: postgresql://agent@server/office?sslmode=require"));
        QVERIFY(onServer.windowTitle().startsWith(QStringLiteral("Kelvora ")));
    }
};

KELVORA_TEST(ServerAddressTest)
#include "tst_ServerAddress.moc"
