/*
 * Runs the program's legacy import against a PostgreSQL database in a shared test cluster and
 * checks the outcome by reading that database through a separate connection. makeServerDatabase
 * recreates the "office" database and has the program build its tables, so each test starts from
 * empty tables. One test runs the import as a command and then adds a listing through the
 * in-process store to see where new keys start. The other drives the import window, which starts
 * the program as a child process. cleanup resets the store's server choice, the runner's program
 * and KELVORA_DATABASE after each test.
 */
#include "ProgramRun.h"
#include "Doubles.h"
#include "LegacyFixtures.h"
#include "PostgresCluster.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "legacy/ImportOldDatabase.h"
#include "legacy/ImportRunner.h"
#include "store/Database.h"
#include "store/Listings.h"
#include "store/PictureRecords.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using legacy::ImportRunner;
using legacyfixtures::dataFile;
using legacyfixtures::fileHash;
using testsupport::PostgresCluster;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// Name of the one database in the shared cluster that both tests recreate, import into and read
// back.
const QString Office = QStringLiteral("office");

using Run = testsupport::ProgramRun;

Run runProgram(const QStringList &arguments)
{
    // Waits up to 120000 ms (two minutes); the tests read only the result's exitCode and output.
    return testsupport::runMerged(QStringLiteral(KELVORA_PROGRAM), arguments, 120000);
}

// Rows of the server database as "a|b|c" texts, read as another program would.
QStringList serverRows(const QString &sql)
{
    // Fixed connection name, so the QSqlDatabase handle must be gone before removeDatabase at the
    // end.
    const QString name = QStringLiteral("import reader");
    QStringList lines;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        PostgresCluster::shared().address(Office).applyTo(db);
        // A failed open or query only warns; the list then comes back short or empty and the
        // caller's QCOMPARE shows the mismatch.
        if (!db.open())
            qWarning() << db.lastError().text();
        QSqlQuery query(db);
        if (!query.exec(sql))
            qWarning() << query.lastError().text();
        while (query.next()) {
            QStringList cells;
            // A NULL cell becomes an empty text here, which is why the queries wrap nullable
            // columns in coalesce, as with listing 4's missing price.
            for (int i = 0; i < query.record().count(); ++i)
                cells.append(query.value(i).toString());
            lines.append(cells.join(QLatin1Char('|')));
        }
        db.close();
    }
    // Called after the block has closed, so no handle still uses the connection when it is
    // removed.
    QSqlDatabase::removeDatabase(name);
    return lines;
}

void makeServerDatabase()
{
    PostgresCluster &cluster = PostgresCluster::shared();
    // The database is dropped and made again empty, then the program's --create-server-database
    // builds its tables in it.
    cluster.recreateDatabase(Office);
    QCOMPARE(runProgram({QStringLiteral("--create-server-database"), cluster.url(Office)}).exitCode, 0);
}

} // namespace

// The import on a desk that keeps its data on a shared server: the rows go into the server
// database, not into the desk's file.
class ServerImportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Fails every test at once with the cluster's own failure text when the server is not
        // running.
        QVERIFY2(PostgresCluster::shared().isRunning(), qPrintable(PostgresCluster::shared().failure()));
    }

    void cleanup()
    {
        // These three settings outlive a test function, so each is reset before the next test
        // runs.
        store::Database::useServer(std::nullopt);
        ImportRunner::setProgram(QString());
        qunsetenv("KELVORA_DATABASE");
    }

    // Keys kept, types and amounts as on a desk, search keys made, picture files as the server's
    // picture rows, new keys after the old ones; a second import is refused.
    void commandImportsIntoTheServer()
    {
        makeServerDatabase();
        ProgramFolder desk;
        // Compared after the import to prove the desk's own database file was not written.
        const QByteArray deskBefore = fileHash(desk.databaseFile());
        QTemporaryDir old;
        // Only house1.jpg is created here, so the server gets one picture file although RESIM
        // names three pictures.
        QVERIFY(QDir(old.path()).mkpath(QStringLiteral("Pictures")));
        {
            QFile picture(old.filePath(QStringLiteral("Pictures/house1.jpg")));
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write("first house");
        }
        // The same arguments are run a second time at the end to check that a repeat import is
        // refused.
        const QStringList import = {
            QStringLiteral("--import-legacy"), dataFile(QStringLiteral("Kelvora-access2000.mdb")),
            QStringLiteral("--database"),      PostgresCluster::shared().url(Office),
            QStringLiteral("--data-folder"),   desk.path(),
            QStringLiteral("--pictures"),      old.path()};
        const Run run = runProgram(import);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.startsWith(QStringLiteral("Imported ")), qPrintable(run.output));

        QCOMPARE(serverRows(QStringLiteral(
                     "SELECT EMLAK_ID, EMLAKTIPI, coalesce(FIYATI::text, 'NULL'), IL_KEY, ILCE_KEY FROM EMLAK "
                     "ORDER BY EMLAK_ID")),
                 (QStringList{QStringLiteral("1|For Rent|15000000|texas|austin"),
                              QStringLiteral("2|For Sale|3250000000|istanbul|kadikoy"),
                              QStringLiteral("3|For Sale|999999900|ohio|dayton"),
                              QStringLiteral("4|For Sale|NULL|ohio|akron")}));
        QCOMPARE(serverRows(QStringLiteral("SELECT MUSTERI_ID, ISIM_KEY, SOYAD_KEY FROM MUSTERI ORDER BY MUSTERI_ID")),
                 (QStringList{QStringLiteral("1|john|smith"), QStringLiteral("2|ayse|yilmaz"),
                              QStringLiteral("3|pat|d'arcy")}));
        QCOMPARE(serverRows(QStringLiteral("SELECT EMLAK_ID, MUSTERI_ID FROM MUSTERI_EMLAK ORDER BY EMLAK_ID")),
                 (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("3|3")}));
        QCOMPARE(serverRows(QStringLiteral("SELECT ID, EMLAK_ID, RESIM FROM RESIM ORDER BY ID")),
                 (QStringList{QStringLiteral("1|1|house1.jpg"), QStringLiteral("2|2|house2.jpg"),
                              QStringLiteral("3|3|house3.jpg")}));
        QCOMPARE(serverRows(QStringLiteral("SELECT DateRemoved, Type, Price FROM REPORT ORDER BY DateRemoved")),
                 (QStringList{QStringLiteral("2003-03-14|For Sale|2500000000"),
                              QStringLiteral("2003-03-20|For Rent|12005000"),
                              QStringLiteral("2004-01-02|For Rent|8000000")}));
        // encode(..., 'escape') shows the stored bytes as text, so they compare with what was
        // written above.
        QCOMPARE(serverRows(QStringLiteral("SELECT NAME, encode(BYTES, 'escape') FROM PICTURE_FILE")),
                 QStringList{QStringLiteral("house1.jpg|first house")});
        QCOMPARE(fileHash(desk.databaseFile()), deskBefore);
        // The picture went to the server's PICTURE_FILE table, not into the desk's Pictures
        // folder.
        QCOMPARE(QDir(desk.picturesFolder()).entryList(QDir::Files), QStringList());

        // Points the in-process store at the server, so the new listing lands beside the imported
        // rows.
        store::Database::useServer(PostgresCluster::shared().address(Office));
        const auto keys = store::Listings::addListing(
            {}, {QStringLiteral("For Rent"), store::Money::fromUnits(1), {}, {}, {}, {}, {}});
        // The imported keys end at listing 4, customer 3 and picture 3, so the next keys are 5, 4
        // and 4.
        QCOMPARE(keys.estateId, 5);
        QCOMPARE(keys.customerId, 4);
        QCOMPARE(store::PictureRecords::add(5, QStringLiteral("new.jpg")), 4);
        // Reset before the second run so the store no longer holds the server address.
        store::Database::useServer(std::nullopt);

        const Run again = runProgram(import);
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.output.contains(QStringLiteral("holds listings already")), qPrintable(again.output));
        // Four imported listings plus the one added above: the refused import wrote no rows.
        QCOMPARE(serverRows(QStringLiteral("SELECT count(*) FROM EMLAK")), QStringList{QStringLiteral("5")});
    }

    // The window of a desk on a server checks and imports through its child process, which
    // keeps its data where the desk does.
    void windowImportsIntoTheServer()
    {
        makeServerDatabase();
        ProgramFolder desk;
        const QByteArray deskBefore = fileHash(desk.databaseFile());
        ServiceDoubles doubles;
        // The server URL goes in KELVORA_DATABASE, and ImportRunner is given the program to start;
        // cleanup undoes both.
        qputenv("KELVORA_DATABASE", PostgresCluster::shared().url(Office).toLocal8Bit());
        ImportRunner::setProgram(QStringLiteral(KELVORA_PROGRAM));
        ImportOldDatabase window;
        KELVORA_REQUIRE_CHILD(QLineEdit, file, window, "txtFile");
        file->setText(dataFile(QStringLiteral("Kelvora-access2007.accdb")));
        // Counts finished signals; each wait below returns once one more arrives, or fails after
        // 60 seconds.
        QSignalSpy finished(&window.runner(), &ImportRunner::finished);
        KELVORA_DO(ui::click(window, "cmdCheck"));
        QVERIFY(finished.wait(60000));
        // The check step alone leaves the server's listings empty.
        QCOMPARE(serverRows(QStringLiteral("SELECT count(*) FROM EMLAK")), QStringList{QStringLiteral("0")});
        KELVORA_DO(ui::click(window, "cmdImport"));
        QVERIFY(finished.wait(60000));
        // No message was recorded by the service doubles during check or import.
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(ui::text(window, "lblStatus"), QStringLiteral("The old database has been imported."));
        QCOMPARE(serverRows(QStringLiteral("SELECT count(*) FROM EMLAK")), QStringList{QStringLiteral("4")});
        QCOMPARE(serverRows(QStringLiteral("SELECT count(*) FROM REPORT")), QStringList{QStringLiteral("3")});
        QCOMPARE(fileHash(desk.databaseFile()), deskBefore);
    }
};

KELVORA_TEST(ServerImportTest)
#include "tst_ServerImport.moc"
