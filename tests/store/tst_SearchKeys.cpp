/*
 * Tests the folded search keys stored beside the text columns of EMLAK and MUSTERI (IL_KEY,
 * ILCE_KEY, ISIM_KEY, SOYAD_KEY). SearchKeys::fold turns typed text into a key, and searches such
 * as EstateSearch match on it. The slots write in three ways: through the program (Listings,
 * RecordBar, Database::exec), through a second SQLite connection that knows nothing of the fold,
 * and by building an old or newer file from SQL. They then read the keys back with ProgramFolder
 * queries. Database::close between steps makes the next call open the file again, and that opening
 * is when stale or absent keys are filled and old schemas are upgraded. SHA-256 hashes of the
 * file, taken before and after, show whether an opening wrote anything.
 */
#include "ProgramFolder.h"
#include "TestRegistry.h"

#include "shell/RecordBar.h"
#include "store/Database.h"
#include "store/EstateSearch.h"
#include "store/Listings.h"
#include "store/Schema.h"
#include "store/SearchKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace store;
using shell::RecordBar;
using testsupport::ProgramFolder;

namespace {

// Another program writing the file through SQLite alone, without the program's search keys.
class OtherProgram {
public:
    // Opens a connection of its own, under its own name, so its writes reach the file without
    // passing through the program's connection. A failed open is reported as a StoreError, like
    // the program's own errors.
    explicit OtherProgram(const ProgramFolder &folder)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        db.setDatabaseName(folder.databaseFile());
        if (!db.open())
            throw StoreError(db.lastError().text());
    }
    // Drops the named connection. Every query made in exec lives only inside its call, so none is
    // left using the connection at this point.
    ~OtherProgram() { QSqlDatabase::removeDatabase(Name); }
    // Copying is refused because each copy's destructor would remove the same named connection.
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    // Binds the values in order to the ? placeholders and throws on failure. The returned number
    // is the last inserted row id, which the slots use as the new estate's EMLAK_ID.
    qint64 exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(Name));
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw StoreError(query.lastError().text());
        return query.lastInsertId().toLongLong();
    }

private:
    // Set by its default member initializer, so it already holds the name when the constructor
    // body passes it to addDatabase.
    const QString Name = QStringLiteral("other program");
};

// Fingerprints the whole file with SHA-256, so two calls show whether anything at all was written
// in between. A file that cannot be opened gives an empty array.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The estate numbers a search by city lists.
QList<qint64> estatesInCity(const QString &typed)
{
    std::vector<EstateLine> lines;
    // Runs the city search the way a window would and keeps only each line's id, in the order the
    // search returns them.
    EstateSearch::matching(EstateTextField::City, typed).readInto(lines);
    QList<qint64> ids;
    for (const EstateLine &line : lines)
        ids.append(line.id);
    return ids;
}

// Rows of a database at version 1, as the program's first schema made it.
const QString VersionOneRows =
    QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI, IL, ILCE) VALUES ('For Rent', 'İzmir', 'Karşıyaka');"
                   "INSERT INTO EMLAK (EMLAKTIPI, IL, ILCE) VALUES ('For Sale', 'Bayern', 'München');"
                   "INSERT INTO EMLAK (EMLAKTIPI, IL, ILCE) VALUES ('For Sale', NULL, NULL);"
                   "INSERT INTO MUSTERI (ISIM, SOYAD) VALUES ('Işıl', 'Straße');");

} // namespace

// Each slot builds its own ProgramFolder before any store call, so no slot sees another's rows.
class SearchKeysTest : public QObject {
    Q_OBJECT
private slots:
    // Plain ASCII text takes a short way; it must give what the whole fold gives.
    void asciiTextFoldsAsTheWholeFoldDoes()
    {
        // Walks every printable ASCII character, 0x20 to 0x7e. Appending é pushes the text off the
        // ASCII-only way. For 'A', the whole fold of 'Aé' must equal the short fold of 'A'
        // followed by 'e'.
        for (char16_t c = 0x20; c < 0x7f; ++c) {
            const QString ascii(QChar{c});
            QCOMPARE(SearchKeys::fold(ascii + QStringLiteral("é")), SearchKeys::fold(ascii) + QStringLiteral("e"));
        }
    }

    void programWritesKeepTheKeysInTheFile()
    {
        ProgramFolder folder;
        CustomerRecord customer;
        customer.firstName = QStringLiteral("İLKNUR");
        customer.lastName = QStringLiteral("Straße");
        Listings::Estate estate;
        estate.type = QStringLiteral("For Sale");
        estate.state = QStringLiteral("İSTANBUL");
        estate.city = QStringLiteral("Kadıköy");
        // Returns the keys of both new rows, which the key query below selects by.
        const Listings::Keys keys = Listings::addListing(customer, estate);
        // Naming both tables with one key each gives exactly one row, so the whole result can be
        // compared at once.
        const QString keysOf = QStringLiteral("SELECT IL_KEY, ILCE_KEY, ISIM_KEY, SOYAD_KEY FROM EMLAK, MUSTERI "
                                              "WHERE EMLAK_ID = ? AND MUSTERI_ID = ?");
        // Capital İ and dotless ı both fold to i, ß becomes ss and accents are dropped: 'İSTANBUL'
        // gives 'istanbul', 'Kadıköy' gives 'kadikoy'.
        QCOMPARE(folder.rows(keysOf, {keys.estateId, keys.customerId}),
                 (QList<QVariantList>{{"istanbul", "kadikoy", "ilknur", "strasse"}}));

        // Edit Record saves through the estate-and-customer query.
        RecordBar browser(QStringLiteral("datEditRecord"), QString());
        QLineEdit city, lastName;
        browser.bindTextBox(&city, QStringLiteral("ILCE"));
        browser.bindTextBox(&lastName, QStringLiteral("SOYAD"));
        browser.setRecordSource(QStringLiteral("ESTATE AND CUSTOMER QUERY"));
        // Only one listing exists, so after refresh the boxes show it and the save below writes
        // that row.
        browser.refresh();
        city.setText(QStringLiteral("Üsküdar"));
        // A Greek capital name tests folding outside Latin: every Σ, the last one too, becomes σ
        // in the key.
        lastName.setText(QStringLiteral("ΟΔΥΣΣΕΥΣ"));
        Database::begin();
        browser.saveBoundTextBoxes();
        Database::commit();
        // And any other statement through the program's connection.
        Database::exec(QStringLiteral("UPDATE EMLAK SET IL = ? WHERE EMLAK_ID = ?"),
                       {QStringLiteral("Ankara"), keys.estateId});

        // Only the edited ILCE and SOYAD and the directly updated IL have new keys; the first name
        // keeps its earlier one.
        QCOMPARE(folder.rows(keysOf, {keys.estateId, keys.customerId}),
                 (QList<QVariantList>{{"ankara", "uskudar", "ilknur", "οδυσσευσ"}}));
    }

    // Another program's writes succeed without the program's fold; their keys are cleared, found
    // all the same while the program has the file open, and filled when it next opens it.
    void anotherProgramsWritesAreFoundAndKeyedOnTheNextOpening()
    {
        ProgramFolder folder;
        OtherProgram other(folder);
        const QString addEstate = QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI, ILCE) VALUES ('For Sale', ?)");
        // This insert comes before the program has opened the file at all.
        const qint64 first = other.exec(addEstate, {QStringLiteral("Kadıköy")});
        QCOMPARE(estatesInCity(QStringLiteral("KADIKOY")), QList<qint64>{first}); // the program opens the file
        // This row is written while the program already holds the file open.
        const qint64 second = other.exec(addEstate, {QStringLiteral("KADIKÖY")});
        // The other program even writes a key of its own, yet the check below finds both keys
        // NULL, the written 'wrong' included.
        other.exec(QStringLiteral("UPDATE EMLAK SET ILCE = 'kadıköy', ILCE_KEY = 'wrong' WHERE EMLAK_ID = ?"), {first});
        QCOMPARE(folder.rows(QStringLiteral("SELECT ILCE_KEY IS NULL FROM EMLAK ORDER BY EMLAK_ID")),
                 (QList<QVariantList>{{1}, {1}}));

        // Neither row has a key, yet the open program's search still finds both.
        QCOMPARE(estatesInCity(QStringLiteral("Kadikoy")), (QList<qint64>{first, second}));

        // Closing makes the next search open the file again, and that opening fills both keys.
        Database::close();
        // The typed 'kadıköy', the stored 'Kadıköy' and 'KADIKÖY' all fold to 'kadikoy'.
        QCOMPARE(estatesInCity(QStringLiteral("kadıköy")), (QList<qint64>{first, second}));
        QCOMPARE(folder.rows(QStringLiteral("SELECT ILCE_KEY FROM EMLAK ORDER BY EMLAK_ID")),
                 (QList<QVariantList>{{"kadikoy"}, {"kadikoy"}}));
    }

    // Keys made by another version of the Unicode folding (an older ICU) are made anew.
    void keysOfAnotherFoldingAreMadeAnewOnOpening()
    {
        ProgramFolder folder;
        const qint64 estate = folder.addEstate({.city = QStringLiteral("Kadıköy")});
        QCOMPARE(estatesInCity(QStringLiteral("Kadikoy")), QList<qint64>{estate});
        Database::close();
        // With the file closed, the key is spoiled and the stored folding name is set to one this
        // program does not produce.
        folder.exec(QStringLiteral("UPDATE EMLAK SET ILCE_KEY = 'kadiköy'"));
        folder.exec(QStringLiteral("UPDATE SEARCH_KEY_FOLDING SET FOLDING = 'ICU 1.0 Unicode 1.0'"));

        // Reopening finds a folding name unlike its own and remakes the keys, and the search finds
        // the estate again.
        QCOMPARE(estatesInCity(QStringLiteral("KADIKOY")), QList<qint64>{estate});

        QCOMPARE(folder.scalar(QStringLiteral("SELECT ILCE_KEY FROM EMLAK")).toString(), QStringLiteral("kadikoy"));
        // The stored name now starts with 'ICU ' and differs from the old one, without tying the
        // test to a particular library version.
        QCOMPARE(folder.rows(QStringLiteral("SELECT FOLDING LIKE 'ICU %' AND FOLDING != 'ICU 1.0 Unicode 1.0' "
                                            "FROM SEARCH_KEY_FOLDING")),
                 QList<QVariantList>{{1}});
    }

    void olderDatabaseIsBroughtUpToDateOnFirstOpening()
    {
        // The file starts as the first schema step plus VersionOneRows: two estates with state and
        // city, one with both NULL, and one customer.
        ProgramFolder folder(ProgramFolder::MadeBySql{Schema::stepText(1) + VersionOneRows});

        // This first search opens and upgrades the file. 'MUNCHEN' matches 'München', the second
        // row inserted, so id 2.
        QCOMPARE(estatesInCity(QStringLiteral("MUNCHEN")), QList<qint64>{2});

        QCOMPARE(folder.scalar(QStringLiteral("PRAGMA user_version")).toInt(), DataVersion::Current);
        // coalesce shows NULL keys as 'none': the estate without texts keeps NULL keys rather than
        // gaining keys of empty text.
        QCOMPARE(folder.rows(QStringLiteral("SELECT coalesce(IL_KEY, 'none'), coalesce(ILCE_KEY, 'none') FROM EMLAK "
                                            "ORDER BY EMLAK_ID")),
                 (QList<QVariantList>{{"izmir", "karsiyaka"}, {"bayern", "munchen"}, {"none", "none"}}));
        // 'Işıl' folds to 'isil' and 'Straße' to 'strasse'.
        QCOMPARE(folder.rows(QStringLiteral("SELECT ISIM_KEY, SOYAD_KEY FROM MUSTERI")),
                 (QList<QVariantList>{{"isil", "strasse"}}));
        // Searches use the keys' indexes.
        QCOMPARE(folder
                     .scalar(QStringLiteral("SELECT group_concat(name) FROM pragma_index_xinfo('EMLAK_CITY') "
                                            "WHERE key"))
                     .toString(),
                 QStringLiteral("ILCE_KEY"));
        // The hash is taken with the file closed after the upgrade, then again after a second
        // opening and search. Equal hashes mean the second opening found nothing to upgrade or
        // key.
        Database::close();
        const QByteArray upgraded = contentOf(folder.databaseFile());
        QCOMPARE(estatesInCity(QStringLiteral("karsiyaka")), QList<qint64>{1});
        QCOMPARE(contentOf(folder.databaseFile()), upgraded); // a second opening writes nothing
    }

    void failedUpgradeLeavesTheFileAsItWas()
    {
        // A name the upgrade means to use is taken, so its last steps fail.
        ProgramFolder folder(ProgramFolder::MadeBySql{
            Schema::stepText(1) + VersionOneRows
            + QStringLiteral("CREATE TRIGGER MUSTERI_LASTNAME_CHANGED AFTER DELETE ON REPORT BEGIN SELECT 1; END;")});
        // Hash of the version 1 file before the program has ever opened it.
        const QByteArray before = contentOf(folder.databaseFile());

        // The upgrade runs on this first opening. Its clash with the existing trigger name reaches
        // the caller of the search as a StoreError.
        QVERIFY_THROWS_EXCEPTION(StoreError, estatesInCity(QStringLiteral("München")));

        Database::close();
        // The same hash and a user_version still at 1 show the upgrade's earlier steps were undone
        // too, not only its failing step.
        QCOMPARE(contentOf(folder.databaseFile()), before);
        QCOMPARE(folder.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    }

    void newerDatabaseIsRefusedBeforeAnythingIsWritten()
    {
        ProgramFolder folder;
        // Marks the file one version past the highest the program reads, then adds a row so the
        // file has content to guard.
        folder.exec(QStringLiteral("PRAGMA user_version = %1").arg(DataVersion::Current + 1));
        folder.addEstate();
        // Hash after setup; the refused write must leave the file byte for byte as it is.
        const QByteArray before = contentOf(folder.databaseFile());
        try {
            // This first program statement opens the file, and the file must be refused before the
            // insert can run.
            Database::exec(QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI) VALUES ('For Rent')"));
            QFAIL("a database of a newer version was written");
        } catch (const StoreError &error) {
            // The message names the file's version, Current + 1, and the highest version readable,
            // Current.
            QCOMPARE(error.message(),
                     QStringLiteral("This database was written by a newer version of Kelvora (database version %1); "
                                    "this program reads database versions up to %2. Nothing was changed.")
                         .arg(DataVersion::Current + 1)
                         .arg(DataVersion::Current));
        }
        QCOMPARE(contentOf(folder.databaseFile()), before);
    }
};

KELVORA_TEST(SearchKeysTest)
#include "tst_SearchKeys.moc"
