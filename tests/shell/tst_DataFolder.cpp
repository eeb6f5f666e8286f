// Which folder holds the database and the pictures: a portable program folder, or the
// user's data folder prepared on the first start from the database the program ships.
#include "TestRegistry.h"

#include "shell/DataFolder.h"
#include "shell/Paths.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using shell::DataFolder;

namespace {

// A database file with one estate whose address says where it came from.
void makeDatabase(const QString &path, const QString &address)
{
    // Parent folders are made first because createDatabase needs the file's folder to exist. Any
    // failure stops the whole run with qFatal rather than letting tests go on with a bad fixture.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!store::Schema::createDatabase(path, &error))
        qFatal("cannot make %s: %s", qPrintable(path), qPrintable(error));
    {
        // The inner block ends the connection handle and the query before removeDatabase. This
        // helper and addressIn share the name "datafolder", and each removes it before returning
        // so the other can add it again.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("datafolder"));
        db.setDatabaseName(path);
        // The result of open is not checked; a failure to open shows up as the insert failing
        // below.
        db.open();
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI, ADRES) VALUES ('For Sale', ?)"));
        query.addBindValue(address);
        if (!query.exec())
            qFatal("cannot write %s", qPrintable(path));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("datafolder"));
}

// Opens the file read-only, so looking never writes to it. Returns the first estate's address, or
// an empty string when the file cannot be opened or holds no estate.
QString addressIn(const QString &path)
{
    QString address;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("datafolder"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT ADRES FROM EMLAK"), db);
            if (query.next())
                address = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("datafolder"));
    return address;
}

} // namespace

// Each test lays out a program folder, a user folder and a shipped database under one temporary
// directory. It then calls DataFolder::choose on those paths and checks what was chosen, made or
// reported.
class DataFolderTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_places.programFolder = m_dir.filePath(QStringLiteral("usr/bin"));
        m_places.userFolder = m_dir.filePath(QStringLiteral("home/.local/share/Kelvora"));
        m_places.shippedDatabase = m_dir.filePath(QStringLiteral("usr/share/kelvora/DB/Kelvora.db"));
        QVERIFY(QDir().mkpath(m_places.programFolder));
        // The shipped database carries the address "shipped", so a copy of it can be told apart
        // from any other database.
        makeDatabase(m_places.shippedDatabase, QStringLiteral("shipped"));
    }

    void cleanup()
    {
        // The database connection is closed and the program-folder override is reset so the next
        // test starts unconfigured. The temporary directory is emptied and made again, so m_dir
        // keeps pointing at an existing folder.
        store::Database::close();
        shell::Paths::setProgramFolder(QString());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void programFolderWithItsOwnDatabaseIsUsedAsItIs()
    {
        // A database already in the program folder makes the program portable, and the user folder
        // is not even created.
        makeDatabase(shell::Paths::databaseFileIn(m_places.programFolder), QStringLiteral("portable"));
        const DataFolder::Choice choice = DataFolder::choose(m_places);
        QCOMPARE(choice.folder, m_places.programFolder);
        QVERIFY(choice.portable);
        QVERIFY(choice.error.isEmpty());
        QVERIFY(!QFileInfo::exists(m_places.userFolder));
    }

    void firstStartCopiesTheShippedDatabaseIntoTheUsersFolder()
    {
        const DataFolder::Choice choice = DataFolder::choose(m_places);
        QVERIFY2(choice.error.isEmpty(), qPrintable(choice.error));
        QCOMPARE(choice.folder, m_places.userFolder);
        QVERIFY(choice.preparedNow);
        QVERIFY(!choice.portable);
        const QString database = shell::Paths::databaseFileIn(m_places.userFolder);
        // The pictures folder is made as well. The listing of the user folder's parent, hidden
        // entries included, shows no temporary or partly copied entry left next to it.
        QCOMPARE(addressIn(database), QStringLiteral("shipped")); // a copy, not a database of its own
        QVERIFY(QFileInfo(database).isWritable());
        QVERIFY(QFileInfo(shell::Paths::picturesFolderIn(m_places.userFolder)).isDir());
        // Only the prepared folder is left beside it, nothing half-made.
        QCOMPARE(QDir(QFileInfo(m_places.userFolder).absolutePath())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("Kelvora")});

        // Opening the copy through the program's own store, not just through addressIn, shows the
        // copy is usable as the data folder.
        shell::Paths::setDataFolder(choice.folder);
        QVERIFY(store::Database::hasRows(QStringLiteral("SELECT 1 FROM EMLAK WHERE ADRES = 'shipped'")));
    }

    void laterStartsKeepTheUsersData()
    {
        // The first call prepares the user folder. Its database is then replaced by another, and
        // the second call must keep it, reporting nothing prepared.
        DataFolder::choose(m_places);
        const QString database = shell::Paths::databaseFileIn(m_places.userFolder);
        QVERIFY(QFile::remove(database));
        makeDatabase(database, QStringLiteral("typed by the user"));

        const DataFolder::Choice choice = DataFolder::choose(m_places);
        QCOMPARE(choice.folder, m_places.userFolder);
        QVERIFY(!choice.preparedNow);
        QVERIFY(choice.error.isEmpty());
        QCOMPARE(addressIn(database), QStringLiteral("typed by the user"));
    }

    void deletedDatabaseIsReportedNotRemade()
    {
        // Once the user folder exists, a deleted database is not copied again. Opening the store
        // throws StoreError instead of making an empty database, and the file is still absent
        // afterwards.
        DataFolder::choose(m_places);
        const QString database = shell::Paths::databaseFileIn(m_places.userFolder);
        QVERIFY(QFile::remove(database));

        const DataFolder::Choice choice = DataFolder::choose(m_places);
        QCOMPARE(choice.folder, m_places.userFolder);
        QVERIFY(!choice.preparedNow);
        QVERIFY(!QFileInfo::exists(database));

        shell::Paths::setDataFolder(choice.folder);
        QVERIFY_THROWS_EXCEPTION(store::StoreError, store::Database::connection());
        QVERIFY(!QFileInfo::exists(database));
    }

    void missingShippedDatabaseIsReportedAndTriedAgainNextTime()
    {
        // The error names the missing file, and the user folder is not created. Because of that,
        // the next start tries again and, once the shipped file is back, prepares the folder.
        QVERIFY(QFile::remove(m_places.shippedDatabase));
        const DataFolder::Choice choice = DataFolder::choose(m_places);
        QVERIFY(!choice.preparedNow);
        QVERIFY2(choice.error.contains(m_places.shippedDatabase), qPrintable(choice.error));
        QVERIFY(!QFileInfo::exists(m_places.userFolder));

        makeDatabase(m_places.shippedDatabase, QStringLiteral("shipped"));
        const DataFolder::Choice later = DataFolder::choose(m_places);
        QVERIFY2(later.preparedNow, qPrintable(later.error));
        QCOMPARE(addressIn(shell::Paths::databaseFileIn(m_places.userFolder)), QStringLiteral("shipped"));
    }

    // A program folder with a DB folder is a portable copy: what is wrong with its database is
    // told, naming the file or folder and the cause; the user's folder is neither used nor made.
    void portableCopyWithoutAUsableDatabaseIsReportedNotReplaced_data()
    {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QString>("told");
        // In the told strings, %1 stands for the database path and %2 for the DB folder path. Both
        // are substituted below with replace, not arg.
        QTest::newRow("database missing") << "missing" << "is missing: the folder %2 holds no Kelvora.db";
        QTest::newRow("read-only database") << "read-only" << "%1 cannot be written: the file is read-only";
        QTest::newRow("a file named DB") << "file" << "%2 is a file where the folder DB should be";
    }

    void portableCopyWithoutAUsableDatabaseIsReportedNotReplaced()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, told);
        // The user folder already holds a database marked "the user's", so it can be checked as
        // untouched afterwards.
        makeDatabase(shell::Paths::databaseFileIn(m_places.userFolder), QStringLiteral("the user's"));
        const QString dbFolder = QDir(m_places.programFolder).filePath(QStringLiteral("DB"));
        const QString database = shell::Paths::databaseFileIn(m_places.programFolder);
        // In the "file" row, a plain file named DB takes the place of the folder. The other rows
        // make the folder, and the read-only row also puts in a database that only its owner may
        // read.
        if (arrange == QLatin1String("file")) {
            QFile file(dbFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(dbFolder));
        }
        if (arrange == QLatin1String("read-only")) {
            makeDatabase(database, QStringLiteral("portable"));
            QVERIFY(QFile::setPermissions(database, QFileDevice::ReadOwner));
            if (QFileInfo(database).isWritable())
                QSKIP("the test runs as a user who may write any file");
        }
        // The program folder's entries are listed before choose and compared after it, which shows
        // choose created nothing there.
        const QStringList before = QDir(m_places.programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const DataFolder::Choice choice = DataFolder::choose(m_places);

        QCOMPARE(choice.folder, m_places.programFolder);
        QVERIFY(choice.portable);
        const QString expected = told.replace(QStringLiteral("%1"), database).replace(QStringLiteral("%2"), dbFolder);
        QVERIFY2(choice.error.contains(expected), qPrintable(choice.error));
        QCOMPARE(QDir(m_places.programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(addressIn(shell::Paths::databaseFileIn(m_places.userFolder)), QStringLiteral("the user's"));
        // Only in the missing row is the store opened; it must throw and must not create the
        // database file.
        if (arrange == QLatin1String("missing")) {
            shell::Paths::setDataFolder(choice.folder);
            QVERIFY_THROWS_EXCEPTION(store::StoreError, store::Database::connection());
            QVERIFY(!QFileInfo::exists(database));
        }
    }

    void userFolderThatIsAFileIsReported()
    {
        // The user folder's path is made an empty file. The error must name that path and say it
        // is a file.
        QVERIFY(QDir().mkpath(QFileInfo(m_places.userFolder).absolutePath()));
        QFile file(m_places.userFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const DataFolder::Choice choice = DataFolder::choose(m_places);
        QVERIFY2(choice.error.contains(m_places.userFolder) && choice.error.contains(QStringLiteral("is a file")),
                 qPrintable(choice.error));
    }

private:
    // Recreated by cleanup after each test, and removed when the test object is destroyed.
    QTemporaryDir m_dir;
    DataFolder::Places m_places;
};

KELVORA_TEST(DataFolderTest)
#include "tst_DataFolder.moc"
