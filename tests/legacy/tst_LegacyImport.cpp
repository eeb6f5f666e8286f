/*
 * Tests LegacyImport::run directly, inside the test process. It reads either the sample Access
 * files through AccessFile with code page 1252, or rows built in memory through MemorySource. The
 * rows it writes are compared through ProgramFolder's SQL as "a|b|c" texts, along with the
 * ImportReport's counts, notes, skipped rows, outcome and text. Refusals are caught as LegacyError
 * messages, and the database's hash shows that nothing was written. The remaining tests check the
 * parts the import relies on: reading price texts and dates under a locale, finding one amount
 * format from the texts themselves, and reading a type map.
 */
#include "LegacyFixtures.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"

#include "legacy/AccessFile.h"
#include "legacy/AmountFormats.h"
#include "legacy/LegacyImport.h"
#include "legacy/LegacyValues.h"
#include "store/Listings.h"
#include "store/PictureRecords.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace legacy;
using legacyfixtures::dataFile;
using legacyfixtures::fileHash;
using testsupport::ProgramFolder;

namespace {

// Rows as "a|b|c" texts, a NULL as NULL, so that an empty text and no value differ.
QStringList table(ProgramFolder &folder, const QString &sql)
{
    QStringList lines;
    for (const QVariantList &row : folder.rows(sql)) {
        QStringList cells;
        for (const QVariant &v : row)
            cells.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
        lines.append(cells.join(QLatin1Char('|')));
    }
    return lines;
}

// A locale of nullopt leaves the amount format to be found from the file's own texts.
ImportOptions optionsFor(const QString &file, const std::optional<QLocale> &locale)
{
    ImportOptions options;
    options.file = file;
    options.locale = locale;
    return options;
}

// Reads the old file with code page 1252 and en_US amounts. An empty pictures path means no folder
// is given, and the report then says no pictures were copied.
ImportReport importFile(const QString &file, const QString &pictures = QString())
{
    AccessFile source(file, 1252);
    ImportOptions options = optionsFor(file, QLocale(QStringLiteral("en_US")));
    options.picturesFolder = pictures;
    return LegacyImport::run(source, options);
}

// Old rows held in memory, built as a test writes them.
Field text(const char *t)
{
    // The literal is read as UTF-8, so Turkish letters and other characters in the test text
    // arrive as written.
    return Field::ofText(QString::fromUtf8(t));
}

Field key(qint64 k)
{
    return Field::ofInteger(k);
}

// Returns the message of a LegacyError thrown by the call, or an empty text when the call ends
// without one. An empty result therefore means the run did not refuse; other exception types are
// not caught.
QString failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const LegacyError &error) {
        return error.message();
    }
    return QString();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class LegacyImportTest : public QObject {
    Q_OBJECT
private slots:
    void accessFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Access 2000") << QStringLiteral("Kelvora-access2000.mdb") << QStringLiteral("Access 2000-2003");
        QTest::newRow("Access 2007") << QStringLiteral("Kelvora-access2007.accdb") << QStringLiteral("Access 2007");
    }

    // Every value of the old file arrives exactly: amounts, Turkish letters, quotes, empty
    // texts and the missing price; the keys, links and picture records as they were; places
    // and names get their search keys as the program's own writes do.
    void accessFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        ProgramFolder folder;
        // The old file is hashed too, to show the import only reads it.
        const QByteArray before = fileHash(dataFile(file));
        const ImportReport report = importFile(dataFile(file));

        // Prices are stored in ten-thousandths: 3250000000 is 325,000.00, as the window's preview
        // shows. Estate 4 has a NULL price and an empty description. The last two columns are
        // search keys in lower case with Turkish letters folded, so İstanbul gives istanbul and
        // Kadıköy gives kadikoy.
        QCOMPARE(
            table(folder, QStringLiteral("SELECT * FROM EMLAK ORDER BY EMLAK_ID")),
            (QStringList{
                QStringLiteral("1|For Rent|15000000|USD|2 bed, near park|12 Oak St|Texas|Austin|texas|austin"),
                QStringLiteral("2|For Sale|3250000000|USD|Sea view|Bağdat Cd. 101|İstanbul|Kadıköy|istanbul|kadikoy"),
                QStringLiteral("3|For Sale|999999900|USD|Corner lot, \"as is\"|3 Elm Ave|Ohio|Dayton|ohio|dayton"),
                QStringLiteral("4|For Sale|NULL|USD||Unlinked Rd 1|Ohio|Akron|ohio|akron")}));
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM MUSTERI ORDER BY MUSTERI_ID")),
                 (QStringList{QStringLiteral("1|John|Smith|12 Oak St||555-0100|555-0199|john|smith"),
                              QStringLiteral("2|Ayşe|Yılmaz|Bağdat Cd. 101|Daire 4|0216 123 45 67||ayse|yilmaz"),
                              QStringLiteral("3|Pat|D'Arcy|3 Elm Ave||555-0123||pat|d'arcy")}));
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM MUSTERI_EMLAK ORDER BY EMLAK_ID")),
                 (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2"), QStringLiteral("3|3")}));
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM RESIM ORDER BY ID")),
                 (QStringList{QStringLiteral("1|1|house1.jpg"), QStringLiteral("2|2|house2.jpg"),
                              QStringLiteral("3|3|house3.jpg")}));
        // 12005000 is 1,200.50 in ten-thousandths, the same scale as the estate prices.
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM REPORT ORDER BY DateRemoved")),
                 (QStringList{QStringLiteral("2003-03-14|1 Main St|For Sale|Austin|Texas|2500000000"),
                              QStringLiteral("2003-03-20|Gül Sk. 3|For Rent|Beşiktaş|İstanbul|12005000"),
                              QStringLiteral("2004-01-02|9 Pine Rd|For Rent|Dayton|Ohio|8000000")}));
        // The linked view joins each estate with its customer; the unlinked estate is not in it.
        QCOMPARE(table(folder, QStringLiteral("SELECT EMLAK_ID, SOYAD FROM \"ESTATE AND CUSTOMER QUERY\"")),
                 (QStringList{QStringLiteral("1|Smith"), QStringLiteral("2|Yılmaz"), QStringLiteral("3|D'Arcy")}));

        QCOMPARE(report.kind, kind);
        const QList<std::pair<QString, qint64>> expected = {{QStringLiteral("EMLAK"), 4},
                                                            {QStringLiteral("MUSTERI"), 3},
                                                            {QStringLiteral("MUSTERI_EMLAK"), 3},
                                                            {QStringLiteral("RESIM"), 3},
                                                            {QStringLiteral("REPORT"), 3}};
        // For each of the five tables every row read was also imported.
        for (const auto &[name, rows] : expected) {
            const ImportReport::Table *t = report.find(name);
            QVERIFY2(t, qPrintable(name));
            QCOMPARE(t->read, rows);
            QCOMPARE(t->imported, rows);
        }
        QVERIFY(report.skipped.isEmpty());
        QVERIFY(report.readErrors.isEmpty());
        QCOMPARE(report.outcome, ImportReport::Outcome::Imported);
        // The old program's word for an estate for sale becomes the type For Sale shows.
        QCOMPARE(report.types.size(), 3);
        QCOMPARE(report.types.at(2).word, QStringLiteral("SATILIK"));
        QCOMPARE(report.types.at(2).shownAs, QStringLiteral("For Sale"));
        // The only note is the estate with no linked customer, and the report's text includes it.
        QCOMPARE(report.notes, QStringList{QStringLiteral(
                                   "EMLAK 4: no customer is linked to this estate; it is imported without one")});
        QVERIFY(report.text().contains(report.notes.constFirst()));
        QVERIFY(report.text().contains(QStringLiteral("none copied (no pictures folder was given)")));

        // New rows continue after the old keys.
        QCOMPARE(report.nextEstateKey, 5);
        // The old keys run to 4 estates, 3 customers and 3 pictures, so the next keys are 5, 4 and
        // 4.
        QCOMPARE(report.nextCustomerKey, 4);
        QCOMPARE(report.nextPictureKey, 4);
        // A listing and a picture added through the store afterwards get exactly the keys the
        // report named, so new rows never reuse an old key.
        const auto keys = store::Listings::addListing(
            {}, {QStringLiteral("For Rent"), store::Money::fromUnits(1), {}, {}, {}, {}, {}});
        QCOMPARE(keys.estateId, 5);
        QCOMPARE(keys.customerId, 4);
        QCOMPARE(store::PictureRecords::add(5, QStringLiteral("new.jpg")), 4);

        // The old file has the same bytes after the import.
        QCOMPARE(fileHash(dataFile(file)), before);
    }

    void refusalsLeaveTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("targetHoldsData");
        QTest::addColumn<QString>("message");
        // The message counts the rows the target holds in each table; addListing puts one into
        // each of the three listing tables.
        QTest::newRow("target holds listings")
            << dataFile(QStringLiteral("Kelvora-access2000.mdb")) << true
            << QStringLiteral("already holds data (1 EMLAK, 1 MUSTERI, 1 MUSTERI_EMLAK rows)");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/Kelvora.mdb") << false
                                      << QStringLiteral("Cannot read /nonexistent/Kelvora.mdb.");
        // The file "text" is replaced in the test function by a text file written into the data
        // folder.
        QTest::newRow("not an Access file")
            << QStringLiteral("text") << false << QStringLiteral("is not an Access database or it is damaged.");
        QTest::newRow("other tables") << dataFile(QStringLiteral("Other-tables.mdb")) << false
                                      << QStringLiteral(
                                             "the table(s) EMLAK, MUSTERI, MUSTERI_EMLAK, RESIM, REPORT are missing");
    }

    void refusalsLeaveTheDatabaseAsItWas()
    {
        QFETCH(QString, file);
        QFETCH(bool, targetHoldsData);
        QFETCH(QString, message);
        ProgramFolder folder;
        if (file == QLatin1String("text")) {
            file = QDir(folder.path()).filePath(QStringLiteral("notes.mdb"));
            // 400 copies of a 24-byte line make a 9600-byte file that is not an Access database.
            writeFile(file, QByteArray("These are not listings.\n").repeated(400));
        }
        if (targetHoldsData)
            folder.addListing();
        const QByteArray before = fileHash(folder.databaseFile());
        // The report is not kept; only a thrown message counts, and the database must have the
        // same bytes.
        const QString failure = failureOf([&] { importFile(file); });
        QVERIFY2(failure.contains(message), qPrintable(failure));
        QCOMPARE(fileHash(folder.databaseFile()), before);
    }

    // A report entry left behind by a closed listing also counts as data: the import would
    // otherwise mix two agencies' report entries.
    void targetWithOnlyReportEntriesIsRefused()
    {
        ProgramFolder folder;
        // A single report entry with no listing is enough for the target to count as holding data.
        folder.addReportEntry(QDate(2005, 1, 2), QStringLiteral("For Sale"), store::Money::fromUnits(5));
        const QString failure = failureOf([&] { importFile(dataFile(QStringLiteral("Kelvora-access2007.accdb"))); });
        QVERIFY2(failure.contains(QStringLiteral("1 REPORT")), qPrintable(failure));
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }

    // Picture files named by the records are copied with the upload's safe copy: a name taken
    // by a different picture gets a new name and the record follows it; missing files are listed.
    void pictureFilesAreCopiedSafely()
    {
        ProgramFolder folder;
        QTemporaryDir old;
        QVERIFY(QDir(old.path()).mkpath(QStringLiteral("Pictures")));
        // house1.jpg exists in both folders with different content, house2.jpg exists in neither,
        // and the third file is in upper case while its record names house3.jpg.
        writeFile(old.filePath(QStringLiteral("Pictures/house1.jpg")), "first house");
        writeFile(old.filePath(QStringLiteral("Pictures/HOUSE3.JPG")), "third house");
        writeFile(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1.jpg")), "another agency's picture");

        const ImportReport report = importFile(dataFile(QStringLiteral("Kelvora-access2000.mdb")), old.path());

        // Record 1 follows the renamed copy, and record 3 takes the case of the file found, so the
        // name is matched without regard to case.
        QCOMPARE(table(folder, QStringLiteral("SELECT ID, RESIM FROM RESIM ORDER BY ID")),
                 (QStringList{QStringLiteral("1|house1 (2).jpg"), QStringLiteral("2|house2.jpg"),
                              QStringLiteral("3|HOUSE3.JPG")}));
        QFile renamed(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1 (2).jpg")));
        QVERIFY(renamed.open(QIODevice::ReadOnly));
        QCOMPARE(renamed.readAll(), QByteArray("first house"));
        QFile kept(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1.jpg")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("another agency's picture"));
        // Two files were copied, house1 under its new name and HOUSE3.JPG; the missing one is
        // listed with its record and estate.
        QCOMPARE(report.copiedPictures, 2);
        QCOMPARE(report.missingPictures, QStringList{QStringLiteral("house2.jpg (RESIM 2, estate 2)")});
        QCOMPARE(report.renamedPictures.size(), 1);
        QVERIFY(report.renamedPictures.constFirst().contains(QStringLiteral("house1 (2).jpg")));
        QVERIFY(report.text().contains(QStringLiteral("Picture files missing (1):\n  house2.jpg (RESIM 2, estate 2)")));
    }

    void picturesFolderMustHoldPictures()
    {
        ProgramFolder folder;
        QTemporaryDir old;
        // The temporary folder has no Pictures folder inside it, so the import refuses before
        // writing any row.
        const QString failure =
            failureOf([&] { importFile(dataFile(QStringLiteral("Kelvora-access2000.mdb")), old.path()); });
        QVERIFY2(failure.startsWith(QStringLiteral("There is no Pictures folder in")), qPrintable(failure));
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }

    // A failure after rows were written undoes all of them and takes back the copied pictures.
    void failureWhileWritingUndoesEverything()
    {
        ProgramFolder folder;
        // The trigger takes abs of the smallest 64-bit integer, which SQLite refuses as an integer
        // overflow, so every insert into REPORT fails after the other tables' rows have been
        // written.
        folder.exec(QStringLiteral("CREATE TRIGGER broken BEFORE INSERT ON REPORT BEGIN "
                                   "SELECT abs(-9223372036854775807 - 1); END"));
        QTemporaryDir old;
        QVERIFY(QDir(old.path()).mkpath(QStringLiteral("Pictures")));
        writeFile(old.filePath(QStringLiteral("Pictures/house1.jpg")), "first house");
        const QByteArray before = fileHash(folder.databaseFile());

        const QString failure =
            failureOf([&] { importFile(dataFile(QStringLiteral("Kelvora-access2000.mdb")), old.path()); });
        QVERIFY2(failure.startsWith(QStringLiteral("Kelvora's database could not be written: integer overflow")),
                 qPrintable(failure));
        // The database has the same bytes as before and the pictures folder holds no files, so
        // both the rows and the copied picture were taken back.
        QCOMPARE(fileHash(folder.databaseFile()), before);
        QCOMPARE(QDir(folder.picturesFolder()).entryList(QDir::Files), QStringList());
    }

    void rowsThatCannotComeIn_data()
    {
        QTest::addColumn<bool>("skipBadRows");
        QTest::newRow("nothing by default") << false;
        QTest::newRow("the rest when asked") << true;
    }

    // Rows the file holds but Kelvora cannot keep are each listed with its reason, and rows that
    // depend on them follow. By default nothing is written then; asked to, the rest comes in.
    void rowsThatCannotComeIn()
    {
        QFETCH(bool, skipBadRows);
        ProgramFolder folder;
        MemorySource source = MemorySource::withOldTables();
        // Read as tr_TR, "1.500,00 TL" is 1500.00, stored as 15000000; this is the only estate
        // that comes in.
        source.addRow(QStringLiteral("EMLAK"), {key(1), text("For Rent"), text("1.500,00 TL"), text("TRY")});
        source.addRow(QStringLiteral("EMLAK"), {key(2), text("KIRALIK"), text("cheap"), text("USD")});
        source.addRow(QStringLiteral("EMLAK"), {key(1), text("For Sale"), Field::ofMoney(10000)});
        // The empty fields place the sixteen-letter text in the eighth column, ILCE.
        source.addRow(QStringLiteral("EMLAK"),
                      {key(3), text("For Sale"), Field::ofMoney(-25), {}, {}, {}, {}, text("Sixteen letters!")});
        source.addRow(QStringLiteral("EMLAK"), {key(5), text("For Sale"), {}, {}, text("Garbled\u0090text")});
        // The first name is 14 letters and one emoji: 15 characters but 16 UTF-16 units. It comes
        // in, so the limit of 15 counts characters.
        source.addRow(QStringLiteral("MUSTERI"), {key(1), text("ABCDEFGHIJKLMN😀"), text("Öztürk")});
        source.addRow(QStringLiteral("MUSTERI"), {key(2), text("Maximiliansgrund"), text("Kaya")});
        source.addRow(QStringLiteral("MUSTERI_EMLAK"), {key(1), key(1)});
        source.addRow(QStringLiteral("MUSTERI_EMLAK"), {key(2), key(2)});
        // The first key of a link is the estate and the second the customer; rows 2 and 3 depend
        // on estate 2 and customer 2, which are both left out.
        source.addRow(QStringLiteral("MUSTERI_EMLAK"), {key(1), key(2)});
        // Estate 9 is not in the file, yet the record is kept, with a note.
        source.addRow(QStringLiteral("RESIM"), {key(7), key(9), text("closed.jpg")});
        // A name that leaves the Pictures folder is refused as a row that cannot come in.
        source.addRow(QStringLiteral("RESIM"), {key(8), key(1), text("../../etc/passwd")});
        source.addRow(QStringLiteral("REPORT"), {Field::ofDate(QDate(2004, 2, 29)), text("Gül Sk. 3"), text("For Rent"),
                                                 text("Beşiktaş"), text("İstanbul"), text("1.200,50 TL")});
        source.addRow(QStringLiteral("REPORT"), {Field::null(), text("No date"), text("For Sale")});
        const QByteArray before = fileHash(folder.databaseFile());

        ImportOptions options = optionsFor(QStringLiteral("old.mdb"), QLocale(QStringLiteral("tr_TR")));
        options.skipBadRows = skipBadRows;
        const ImportReport report = LegacyImport::run(source, options);

        // The problems are compared as a whole list, so their order is part of the expected
        // result, and it is not the order the rows were added in.
        const QStringList problems = {
            QStringLiteral("EMLAK 1: a second row with the same estate number"),
            QStringLiteral("EMLAK 5: ACIKLAMA holds a character no text is written with (U+0090): "
                           "\"Garbled\u0090text\""),
            QStringLiteral("RESIM 8: \"../../etc/passwd\" is not the name of a file in the Pictures folder"),
            QStringLiteral("EMLAK 2: the price \"cheap\" is not an amount (read as tr_TR writes amounts)"),
            QStringLiteral("REPORT row 2: the date \"\" is not a date"),
            QStringLiteral("EMLAK 3: ILCE is 16 characters long, Kelvora keeps at most 15: \"Sixteen letters!\""),
            QStringLiteral("MUSTERI 2: ISIM is 16 characters long, Kelvora keeps at most 15: \"Maximiliansgrund\""),
            QStringLiteral("MUSTERI_EMLAK row 2 (estate 2, customer 2): estate 2 is not imported"),
            QStringLiteral("MUSTERI_EMLAK row 3 (estate 1, customer 2): customer 2 is not imported"),
        };
        QCOMPARE(report.skipped, problems);
        QCOMPARE(report.find(QStringLiteral("EMLAK"))->read, 5);
        // Of the five estates, four are left out: estate 1's duplicate, 2, 3 and 5.
        QCOMPARE(report.find(QStringLiteral("EMLAK"))->skipped(), 4);
        QCOMPARE(report.find(QStringLiteral("REPORT"))->skipped(), 1);
        // The nine rows are 4 estates, 1 customer, 2 links, 1 picture record and 1 report entry.
        QCOMPARE(report.rowsLeftOut(), 9);
        QVERIFY(report.notes.contains(QStringLiteral(
            "RESIM 7: estate 9 is not in the old database (a closed listing keeps its pictures); the record is kept")));
        // By default the bad rows are only reported: the outcome is Refused, nothing is written,
        // and the text points to --skip-bad-rows.
        if (!skipBadRows) {
            QCOMPARE(report.outcome, ImportReport::Outcome::Refused);
            QCOMPARE(fileHash(folder.databaseFile()), before);
            QVERIFY2(report.text().startsWith(QStringLiteral("Nothing was imported from old.mdb (rows in memory): 9 "
                                                             "of its rows cannot come in as they are.")),
                     qPrintable(report.text()));
            QVERIFY(report.text().contains(QStringLiteral("Rows that cannot come in (9):\n  EMLAK 1: a second row")));
            QVERIFY(report.text().contains(QStringLiteral("import again with --skip-bad-rows")));
            return;
        }
        // With skipBadRows set, only the rows that can come in are written, and each table below
        // holds just one of them.
        QCOMPARE(report.outcome, ImportReport::Outcome::Imported);
        QCOMPARE(table(folder,
                       QStringLiteral("SELECT EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI FROM EMLAK ORDER BY EMLAK_ID")),
                 QStringList{QStringLiteral("1|For Rent|15000000|TRY")});
        QCOMPARE(table(folder, QStringLiteral("SELECT MUSTERI_ID, ISIM, SOYAD FROM MUSTERI")),
                 (QStringList{QStringLiteral("1|ABCDEFGHIJKLMN😀|Öztürk")}));
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM MUSTERI_EMLAK")), QStringList{QStringLiteral("1|1")});
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM RESIM")), QStringList{QStringLiteral("7|9|closed.jpg")});
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM REPORT")),
                 QStringList{QStringLiteral("2004-02-29|Gül Sk. 3|For Rent|Beşiktaş|İstanbul|12005000")});
        // Keys seen anywhere in the old file are never given to a new row.
        QCOMPARE(report.nextEstateKey, 10);
        // Customer keys 1 and 2 give 3; picture key 8 gives 9 although its record was left out;
        // the estate 9 named by RESIM 7 gives 10.
        QCOMPARE(report.nextCustomerKey, 3);
        QCOMPARE(report.nextPictureKey, 9);
    }

    // A key above the number its table's AutoNumber has given was never given: a damaged row.
    // The estate a picture record names may be above it (a closed listing's pictures, the
    // counter set back by compacting the old file): such a record is kept, and new estates are
    // numbered past it.
    void keysAboveTheCounterAreDamaged()
    {
        ProgramFolder folder;
        MemorySource source = MemorySource::withOldTables();
        // The estate table's AutoNumber counter stands at 4, so no estate key above 4 was ever
        // given.
        source.setKeyCounter(QStringLiteral("EMLAK"), QStringLiteral("EMLAK_ID"), 4);
        source.addRow(QStringLiteral("EMLAK"), {key(4), text("For Sale"), Field::ofMoney(10000)});
        source.addRow(QStringLiteral("EMLAK"), {key(1895825408), text("For Sale"), Field::ofMoney(10000)});
        // Picture record 1 names estate 7, above the counter; unlike an estate key, this is kept.
        source.addRow(QStringLiteral("RESIM"), {key(1), key(7), text("closed.jpg")});
        ImportOptions options = optionsFor(QStringLiteral("old.mdb"), QLocale(QStringLiteral("en_US")));
        const ImportReport refused = LegacyImport::run(source, options);
        QCOMPARE(refused.outcome, ImportReport::Outcome::Refused);
        QCOMPARE(refused.skipped,
                 QStringList{QStringLiteral("EMLAK 1895825408: its estate number is above the highest the old "
                                            "database has given (4): the row is damaged")});
        // The refused run wrote nothing, so the same rows can be imported again with the damaged
        // estate left out.
        options.skipBadRows = true;
        const ImportReport rest = LegacyImport::run(source, options);
        QCOMPARE(table(folder, QStringLiteral("SELECT EMLAK_ID FROM EMLAK")), QStringList{QStringLiteral("4")});
        QCOMPARE(table(folder, QStringLiteral("SELECT ID, EMLAK_ID FROM RESIM")), QStringList{QStringLiteral("1|7")});
        // New estates start at 8, past the estate 7 the kept picture record names.
        QCOMPARE(rest.nextEstateKey, 8);
    }

    // A check reads, checks and reports what would come in, and writes nothing.
    void checkWritesNothing()
    {
        const testsupport::PinnedRegional american;
        ProgramFolder folder;
        const QByteArray before = fileHash(folder.databaseFile());
        const QString file = dataFile(QStringLiteral("Kelvora-access2000.mdb"));
        AccessFile source(file, 1252);
        // With no locale given, the amount format is found from the file's texts, and the report
        // names en_US.
        ImportOptions options = optionsFor(file, std::nullopt);
        options.checkOnly = true;
        const ImportReport report = LegacyImport::run(source, options);
        QCOMPARE(report.outcome, ImportReport::Outcome::Checked);
        QCOMPARE(fileHash(folder.databaseFile()), before);
        // A check still counts the four estates as imported, meaning they would come in.
        QCOMPARE(report.find(QStringLiteral("EMLAK"))->imported, 4);
        QVERIFY2(report.amounts.startsWith(QStringLiteral("Amounts written as texts are read as en_US writes them")),
                 qPrintable(report.amounts));
        QCOMPARE(report.firstEstates.size(), 4);
        // A preview line gives the estate number, its type, the price in en_US dollars and the
        // address, district and city.
        QCOMPARE(report.firstEstates.at(2), QStringLiteral("EMLAK 3  For Sale  $99,999.99  3 Elm Ave, Dayton, Ohio"));
        // The report entries run from the first date to the last, as the check found them.
        QCOMPARE(report.firstReportDate, QDate(2003, 3, 14));
        QCOMPARE(report.lastReportDate, QDate(2004, 1, 2));
    }

    void typeWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("typeMap");
        QTest::addColumn<QString>("stored");
        // Matching ignores letter case and Turkish dotted and dotless I, takes words without
        // accents, and trims spaces. A word that is not known stays as it is unless the map names
        // it.
        QTest::newRow("For Rent") << QStringLiteral("For Rent") << QString() << QStringLiteral("For Rent");
        QTest::newRow("for sale, other case") << QStringLiteral("for sale") << QString() << QStringLiteral("For Sale");
        QTest::newRow("KİRALIK") << QStringLiteral("KİRALIK") << QString() << QStringLiteral("For Rent");
        QTest::newRow("KIRALIK") << QStringLiteral("KIRALIK") << QString() << QStringLiteral("For Rent");
        QTest::newRow("Kiralık") << QStringLiteral("Kiralık") << QString() << QStringLiteral("For Rent");
        QTest::newRow("kiralik, no accents") << QStringLiteral(" kiralik ") << QString() << QStringLiteral("For Rent");
        QTest::newRow("SATILIK") << QStringLiteral("SATILIK") << QString() << QStringLiteral("For Sale");
        QTest::newRow("Satılık") << QStringLiteral("Satılık") << QString() << QStringLiteral("For Sale");
        QTest::newRow("another word") << QStringLiteral("DEVREN") << QString() << QStringLiteral("DEVREN");
        // The map is comma-separated WORD=type pairs; the type may be written in any case, and
        // "Devren" matches DEVREN.
        QTest::newRow("mapped word") << QStringLiteral("Devren") << QStringLiteral("DEVREN=For Sale,KİRA=for rent")
                                     << QStringLiteral("For Sale");
    }

    // The old program's type words become the types For Rent and For Sale show, in estates and
    // report entries alike; another word stays as it is and is named as one only Search finds.
    void typeWords()
    {
        QFETCH(QString, word);
        QFETCH(QString, typeMap);
        QFETCH(QString, stored);
        ProgramFolder folder;
        MemorySource source = MemorySource::withOldTables();
        // The same word is used for the estate's type and the report entry's type, so both must be
        // stored alike.
        source.addRow(QStringLiteral("EMLAK"), {key(1), Field::ofText(word), Field::ofMoney(10000)});
        source.addRow(QStringLiteral("REPORT"),
                      {Field::ofDate(QDate(2004, 2, 1)), text("1 Main St"), Field::ofText(word), {}, {}, {}});
        ImportOptions options = optionsFor(QStringLiteral("old.mdb"), QLocale(QStringLiteral("en_US")));
        if (!typeMap.isEmpty())
            QCOMPARE(EstateTypes::readMap(typeMap, options.types), QString());
        const ImportReport report = LegacyImport::run(source, options);
        QCOMPARE(report.outcome, ImportReport::Outcome::Imported);
        QCOMPARE(table(folder, QStringLiteral("SELECT EMLAKTIPI FROM EMLAK")), QStringList{stored});
        QCOMPARE(table(folder, QStringLiteral("SELECT Type FROM REPORT")), QStringList{stored});
        QCOMPARE(report.types.size(), 1);
        QCOMPARE(report.types.constFirst().word, word);
        const bool known = stored == QLatin1String("For Rent") || stored == QLatin1String("For Sale");
        // The report names the shown type only for For Rent and For Sale; for any other word it is
        // left empty.
        QCOMPARE(report.types.constFirst().shownAs, known ? stored : QString());
        const QString searchOnly =
            QStringLiteral("EMLAK 1: its type \"%1\" is neither For Rent nor For Sale; only Search finds it").arg(word);
        // Only a word that is not known gets the note saying Search alone finds it.
        QCOMPARE(report.notes.contains(searchOnly), !known);
    }

    void typeMapRefusals_data()
    {
        QTest::addColumn<QString>("typeMap");
        // Each map is refused with the same text: a word without a type, a type other than the
        // two, and a type without a word.
        QTest::newRow("no type") << QStringLiteral("DEVREN");
        QTest::newRow("another type") << QStringLiteral("DEVREN=For Lease");
        QTest::newRow("no word") << QStringLiteral("=For Sale");
    }

    void typeMapRefusals()
    {
        QFETCH(QString, typeMap);
        EstateTypes types;
        QVERIFY(EstateTypes::readMap(typeMap, types).contains(QStringLiteral("is not WORD=For Rent or WORD=For Sale")));
    }

    void priceTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("amount");
        // Amounts are in ten-thousandths: "$1,200.50" is 1200.50, that is 12005000, and the
        // parentheses make it negative.
        QTest::newRow("dollars") << QStringLiteral("$1,500.00") << QStringLiteral("en_US") << true << qint64(15000000);
        QTest::newRow("cents") << QStringLiteral("$1,200.50") << QStringLiteral("en_US") << true << qint64(12005000);
        QTest::newRow("negative") << QStringLiteral("($1,200.50)") << QStringLiteral("en_US") << true
                                  << qint64(-12005000);
        QTest::newRow("TL after") << QStringLiteral("1.500,00 TL") << QStringLiteral("tr_TR") << true
                                  << qint64(15000000);
        // One decimal digit is allowed: "1.500,5" is 1500.50, with the minus before the lira mark.
        QTest::newRow("TL before, minus")
            << QStringLiteral("-TL 1.500,5") << QStringLiteral("tr_TR") << true << qint64(-15005000);
        QTest::newRow("lira sign") << QStringLiteral("₺1.500,00") << QStringLiteral("tr_TR") << true
                                   << qint64(15000000);
        QTest::newRow("euro") << QStringLiteral("1.500,00 €") << QStringLiteral("de_DE") << true << qint64(15000000);
        QTest::newRow("plain") << QStringLiteral("1500") << QStringLiteral("en_US") << true << qint64(15000000);
        QTest::newRow("Turkish text in en_US")
            << QStringLiteral("1.500,00 TL") << QStringLiteral("en_US") << false << qint64(0);
        QTest::newRow("words") << QStringLiteral("12abc") << QStringLiteral("en_US") << false << qint64(0);
        QTest::newRow("mark only") << QStringLiteral("TL") << QStringLiteral("tr_TR") << false << qint64(0);
        // A value too large for the amount range is refused, not cut down.
        QTest::newRow("beyond the range")
            << QStringLiteral("$9,999,999,999,999,999.00") << QStringLiteral("en_US") << false << qint64(0);
        QTest::newRow("en_US code") << QStringLiteral("USD 2,450,000.50") << QStringLiteral("en_US") << true
                                    << qint64(24500005000);
        // Under en_US the point is the decimal mark, so "1.234" is 1.234 (12340). Under de_DE the
        // same text groups thousands and is 1234 (12340000).
        QTest::newRow("en_US three decimals")
            << QStringLiteral("1.234") << QStringLiteral("en_US") << true << qint64(12340);
        // A group of two digits after a separator is refused, as is a second decimal point.
        QTest::newRow("en_US group of two") << QStringLiteral("1,23") << QStringLiteral("en_US") << false << qint64(0);
        QTest::newRow("en_US two points") << QStringLiteral("1.234.5") << QStringLiteral("en_US") << false << qint64(0);
        // A currency mark the locale does not use is refused: € under en_US, $ under de_DE and
        // tr_TR.
        QTest::newRow("en_US other currency")
            << QStringLiteral("€1,500.00") << QStringLiteral("en_US") << false << qint64(0);
        QTest::newRow("de_DE") << QStringLiteral("1.234,56 €") << QStringLiteral("de_DE") << true << qint64(12345600);
        QTest::newRow("de_DE code") << QStringLiteral("EUR 1.234,56") << QStringLiteral("de_DE") << true
                                    << qint64(12345600);
        QTest::newRow("de_DE thousands") << QStringLiteral("1.234") << QStringLiteral("de_DE") << true
                                         << qint64(12340000);
        QTest::newRow("de_DE point as decimal")
            << QStringLiteral("1.5") << QStringLiteral("de_DE") << false << qint64(0);
        QTest::newRow("de_DE dollars") << QStringLiteral("$1.500,00") << QStringLiteral("de_DE") << false << qint64(0);
        QTest::newRow("tr_TR dollars") << QStringLiteral("$223.73") << QStringLiteral("tr_TR") << false << qint64(0);
        QTest::newRow("tr_TR dollars, no grouping")
            << QStringLiteral("$950.50") << QStringLiteral("tr_TR") << false << qint64(0);
        QTest::newRow("tr_TR code") << QStringLiteral("2.450.000,50 TRY") << QStringLiteral("tr_TR") << true
                                    << qint64(24500005000);
        QTest::newRow("tr_TR YTL") << QStringLiteral("950,50 YTL") << QStringLiteral("tr_TR") << true
                                   << qint64(9505000);
        // Under fr_FR a narrow no-break space or a plain space may group thousands; a point may
        // not.
        QTest::newRow("fr_FR narrow no-break space")
            << QStringLiteral("1\u202F234,56\u00A0€") << QStringLiteral("fr_FR") << true << qint64(12345600);
        QTest::newRow("fr_FR plain space")
            << QStringLiteral("1 234,56 €") << QStringLiteral("fr_FR") << true << qint64(12345600);
        QTest::newRow("fr_FR point") << QStringLiteral("1.234,56 €") << QStringLiteral("fr_FR") << false << qint64(0);
        QTest::newRow("fr_FR group of two")
            << QStringLiteral("12 34,56") << QStringLiteral("fr_FR") << false << qint64(0);
    }

    void priceTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(bool, readable);
        QFETCH(qint64, amount);
        // The reading is an optional amount, and a text that should not read prints what it was
        // read as when it does.
        const auto read = LegacyValues::priceText(text, QLocale(locale));
        if (!readable) {
            QVERIFY2(!read, qPrintable(read ? read->toPlainString() : QString()));
        } else {
            QVERIFY(read);
            QCOMPARE(read->tenThousandths(), amount);
        }
    }

    void amountFormats_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QStringList>("refusal");
        QTest::newRow("dollars, some without grouping")
            << QStringList{QStringLiteral("$2,450,000.50"), QStringLiteral("$223.73"), QStringLiteral("$950.50")}
            << QStringLiteral("en_US") << QStringList();
        QTest::newRow("lira") << QStringList{QStringLiteral("2.450.000,50 TL"), QStringLiteral("950,50 TL")}
                              << QStringLiteral("tr_TR") << QStringList();
        QTest::newRow("euro") << QStringList{QStringLiteral("1.234,56 €"), QStringLiteral("12,50 €")}
                              << QStringLiteral("de_DE") << QStringList();
        QTest::newRow("euro, French") << QStringList{QStringLiteral("1\u202F234,56\u00A0€"), QStringLiteral("12,50 €")}
                                      << QStringLiteral("fr_FR") << QStringList();
        // "1,234.50" reads only as en_US, which settles "1.234" as en_US too.
        QTest::newRow("one text settles another") << QStringList{QStringLiteral("1,234.50"), QStringLiteral("1.234")}
                                                  << QStringLiteral("en_US") << QStringList();
        QTest::newRow("plain numbers") << QStringList{QStringLiteral("1500"), QStringLiteral("250")}
                                       << QStringLiteral("en_US") << QStringList();
        // A text that every candidate reads, but to different values, is refused; the refusal
        // gives each reading and the locales --locale may name, with an example of how each writes
        // amounts.
        QTest::newRow("1.234 is ambiguous")
            << QStringList{QStringLiteral("1.234"), QStringLiteral("500")} << QString()
            << QStringList{QStringLiteral("more than one way"), QStringLiteral("\"1.234\" is 1.234 as en_US"),
                           QStringLiteral("1234 as de_DE"),
                           QStringLiteral("--locale: en_US (1,234,567.89 with $ or USD)"),
                           QStringLiteral("de_DE (1.234.567,89 with € or EUR)")};
        QTest::newRow("1,234 is ambiguous")
            << QStringList{QStringLiteral("1,234")} << QString()
            << QStringList{QStringLiteral("more than one way"), QStringLiteral("\"1,234\" is 1234 as en_US"),
                           QStringLiteral("1.234 as de_DE")};
        // When no format reads every text, the refusal names the closest one, how many texts it
        // reads, and the texts it does not.
        QTest::newRow("no one format")
            << QStringList{QStringLiteral("$1,200.50"), QStringLiteral("$800.00"), QStringLiteral("1.500,00 TL")}
            << QString()
            << QStringList{QStringLiteral("fit no one format"),
                           QStringLiteral("As en_US writes amounts (the closest), these do not read: \"1.500,00 TL\""),
                           QStringLiteral("en_US (1,234,567.89 with $ or USD), which reads 2 of 3")};
    }

    // Without a locale the texts themselves name the format: the one under which every one of
    // them reads; none, or several that read a text differently, is a refusal that names texts
    // and choices.
    void amountFormats()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, found);
        QFETCH(QStringList, refusal);
        const AmountFormats::Finding finding = AmountFormats::find(texts, QLocale::c());
        // No locale is found when the texts are refused, so the name compares as empty.
        QCOMPARE(finding.locale ? finding.locale->name() : QString(), found);
        for (const QString &part : refusal)
            QVERIFY2(finding.refusal.contains(part), qPrintable(finding.refusal));
    }

    // Dollar texts named as Turkish are refused, every one, with the format that reads them
    // all; left to the file, that format is found and every amount comes in exactly.
    void dollarTextsComeInExactly_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("named as tr_TR") << QStringLiteral("tr_TR");
        QTest::newRow("found from the texts") << QString();
    }

    void dollarTextsComeInExactly()
    {
        QFETCH(QString, locale);
        ProgramFolder folder;
        MemorySource source = MemorySource::withOldTables();
        source.addRow(QStringLiteral("EMLAK"), {key(1), text("SATILIK"), text("$2,450,000.50")});
        source.addRow(QStringLiteral("EMLAK"), {key(2), text("KİRALIK"), text("$223.73")});
        source.addRow(QStringLiteral("REPORT"), {Field::ofDate(QDate(2004, 2, 3)), text("Gül Sk. 3"), text("Kiralık"),
                                                 text("Beşiktaş"), text("İstanbul"), text("$950.50")});
        source.addRow(QStringLiteral("REPORT"),
                      {Field::ofDate(QDate(2004, 2, 9)), text("Bağdat Cd. 9"), text("Satılık"), text("Kadıköy"),
                       text("İstanbul"), text("$1,250,000.00")});
        // An empty locale in the row means none is named, and the format is found from the texts.
        const std::optional<QLocale> named = locale.isEmpty() ? std::nullopt : std::optional<QLocale>(QLocale(locale));
        const ImportReport report = LegacyImport::run(source, optionsFor(QStringLiteral("old.mdb"), named));
        if (named) {
            QCOMPARE(report.outcome, ImportReport::Outcome::Refused);
            // Named as tr_TR, all four dollar texts are refused, and the amounts line names en_US
            // as the format that reads them all.
            QCOMPARE(report.skipped.size(), 4);
            QVERIFY(report.skipped.contains(
                QStringLiteral("EMLAK 2: the price \"$223.73\" is not an amount (read as tr_TR writes amounts)")));
            QVERIFY2(report.amounts.contains(QStringLiteral("4 of them do not read so. Every one of them reads as "
                                                            "en_US writes amounts")),
                     qPrintable(report.amounts));
            QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
            return;
        }
        QCOMPARE(report.outcome, ImportReport::Outcome::Imported);
        // Found from the texts, en_US reads "$2,450,000.50" as 24500005000, and the Turkish type
        // words become For Sale and For Rent.
        QCOMPARE(table(folder, QStringLiteral("SELECT EMLAK_ID, EMLAKTIPI, FIYATI FROM EMLAK ORDER BY EMLAK_ID")),
                 (QStringList{QStringLiteral("1|For Sale|24500005000"), QStringLiteral("2|For Rent|2237300")}));
        QCOMPARE(table(folder, QStringLiteral("SELECT DateRemoved, Type, Price FROM REPORT ORDER BY DateRemoved")),
                 (QStringList{QStringLiteral("2004-02-03|For Rent|9505000"),
                              QStringLiteral("2004-02-09|For Sale|12500000000")}));
    }

    // An import without a locale refuses amounts it cannot read one way, and writes nothing.
    void ambiguousAmountsAreRefused()
    {
        ProgramFolder folder;
        MemorySource source = MemorySource::withOldTables();
        source.addRow(QStringLiteral("EMLAK"), {key(1), text("For Sale"), text("1.234")});
        // Without a locale, texts that can be read more than one way end the run with a thrown
        // message, not a Refused report, and no estate is written.
        const QString failure =
            failureOf([&] { LegacyImport::run(source, optionsFor(QStringLiteral("old.mdb"), std::nullopt)); });
        QVERIFY2(failure.contains(QStringLiteral("\"1.234\" is 1.234 as en_US writes amounts")), qPrintable(failure));
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }

    void dates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        // The kind is stored as an int because the table column is an int. A Date field is read
        // from its date value, and a Text field is read as ISO or in the locale's short date
        // format.
        QTest::newRow("date value") << int(Field::Kind::Date) << QString() << QStringLiteral("en_US")
                                    << QDate(2003, 3, 14);
        QTest::newRow("ISO text") << int(Field::Kind::Text) << QStringLiteral("2003-03-14 10:00:00")
                                  << QStringLiteral("en_US") << QDate(2003, 3, 14);
        QTest::newRow("US text") << int(Field::Kind::Text) << QStringLiteral("3/14/2003") << QStringLiteral("en_US")
                                 << QDate(2003, 3, 14);
        QTest::newRow("Turkish text") << int(Field::Kind::Text) << QStringLiteral("14.03.2003")
                                      << QStringLiteral("tr_TR") << QDate(2003, 3, 14);
        // A two-digit year is not read as a date.
        QTest::newRow("two-digit year") << int(Field::Kind::Text) << QStringLiteral("3/14/03")
                                        << QStringLiteral("en_US") << QDate();
        QTest::newRow("no value") << int(Field::Kind::Null) << QString() << QStringLiteral("en_US") << QDate();
    }

    void dates()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        Field field;
        field.kind = Field::Kind(kind);
        field.text = text;
        // Every row sets the date value, so the Text rows must get their date from the text, and
        // the Null row shows that the value is ignored when there is no value.
        field.date = QDate(2003, 3, 14);
        const auto read = LegacyValues::date(field, QLocale(locale));
        QCOMPARE(read.value_or(QDate()), date);
    }
};

KELVORA_TEST(LegacyImportTest)
#include "tst_LegacyImport.moc"
