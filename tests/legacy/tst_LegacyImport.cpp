#include "LegacyFixtures.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"

#include "legacy/AccessFile.h"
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

ImportReport importFile(const QString &file, const QString &pictures = QString())
{
    AccessFile source(file, 1252);
    return LegacyImport::run(source, {file, pictures, QLocale(QStringLiteral("en_US"))});
}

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
        const QByteArray before = fileHash(dataFile(file));
        const ImportReport report = importFile(dataFile(file));

        QCOMPARE(
            table(folder, QStringLiteral("SELECT * FROM EMLAK ORDER BY EMLAK_ID")),
            (QStringList{
                QStringLiteral("1|For Rent|15000000|USD|2 bed, near park|12 Oak St|Texas|Austin|texas|austin"),
                QStringLiteral("2|For Sale|3250000000|USD|Sea view|Bağdat Cd. 101|İstanbul|Kadıköy|istanbul|kadikoy"),
                QStringLiteral("3|SATILIK|999999900|USD|Corner lot, \"as is\"|3 Elm Ave|Ohio|Dayton|ohio|dayton"),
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
        for (const auto &[name, rows] : expected) {
            const ImportReport::Table *t = report.find(name);
            QVERIFY2(t, qPrintable(name));
            QCOMPARE(t->read, rows);
            QCOMPARE(t->imported, rows);
        }
        QVERIFY(report.skipped.isEmpty());
        QCOMPARE(report.notes, QStringList{QStringLiteral(
                                   "EMLAK 4: no customer is linked to this estate; it is imported without one")});
        QVERIFY(report.text().contains(report.notes.constFirst()));
        QVERIFY(report.text().contains(QStringLiteral("none copied (no pictures folder was given)")));

        // New rows continue after the old keys.
        QCOMPARE(report.nextEstateKey, 5);
        QCOMPARE(report.nextCustomerKey, 4);
        QCOMPARE(report.nextPictureKey, 4);
        const auto keys = store::Listings::addListing(
            {}, {QStringLiteral("For Rent"), store::Money::fromUnits(1), {}, {}, {}, {}, {}});
        QCOMPARE(keys.estateId, 5);
        QCOMPARE(keys.customerId, 4);
        QCOMPARE(store::PictureRecords::add(5, QStringLiteral("new.jpg")), 4);

        QCOMPARE(fileHash(dataFile(file)), before);
    }

    void refusalsLeaveTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("targetHoldsData");
        QTest::addColumn<QString>("message");
        QTest::newRow("target holds listings")
            << dataFile(QStringLiteral("Kelvora-access2000.mdb")) << true
            << QStringLiteral("already holds data (1 EMLAK, 1 MUSTERI, 1 MUSTERI_EMLAK rows)");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/Kelvora.mdb") << false
                                      << QStringLiteral("Cannot read /nonexistent/Kelvora.mdb.");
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
            writeFile(file, QByteArray("These are not listings.\n").repeated(400));
        }
        if (targetHoldsData)
            folder.addListing();
        const QByteArray before = fileHash(folder.databaseFile());
        const QString failure = failureOf([&] { importFile(file); });
        QVERIFY2(failure.contains(message), qPrintable(failure));
        QCOMPARE(fileHash(folder.databaseFile()), before);
    }

    // A report entry left behind by a closed listing also counts as data: the import would
    // otherwise mix two agencies' report entries.
    void targetWithOnlyReportEntriesIsRefused()
    {
        ProgramFolder folder;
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
        writeFile(old.filePath(QStringLiteral("Pictures/house1.jpg")), "first house");
        writeFile(old.filePath(QStringLiteral("Pictures/HOUSE3.JPG")), "third house");
        writeFile(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1.jpg")), "another agency's picture");

        const ImportReport report = importFile(dataFile(QStringLiteral("Kelvora-access2000.mdb")), old.path());

        QCOMPARE(table(folder, QStringLiteral("SELECT ID, RESIM FROM RESIM ORDER BY ID")),
                 (QStringList{QStringLiteral("1|house1 (2).jpg"), QStringLiteral("2|house2.jpg"),
                              QStringLiteral("3|HOUSE3.JPG")}));
        QFile renamed(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1 (2).jpg")));
        QVERIFY(renamed.open(QIODevice::ReadOnly));
        QCOMPARE(renamed.readAll(), QByteArray("first house"));
        QFile kept(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1.jpg")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("another agency's picture"));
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
        const QString failure =
            failureOf([&] { importFile(dataFile(QStringLiteral("Kelvora-access2000.mdb")), old.path()); });
        QVERIFY2(failure.startsWith(QStringLiteral("There is no Pictures folder in")), qPrintable(failure));
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }

    // A failure after rows were written undoes all of them and takes back the copied pictures.
    void failureWhileWritingUndoesEverything()
    {
        ProgramFolder folder;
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
        QCOMPARE(fileHash(folder.databaseFile()), before);
        QCOMPARE(QDir(folder.picturesFolder()).entryList(QDir::Files), QStringList());
    }

    // Rows the file holds but Kelvora cannot keep are skipped, each with its reason, and rows
    // that depend on them follow.
    void rowsThatCannotBeKeptAreListed()
    {
        ProgramFolder folder;
        MemorySource source = MemorySource::withOldTables();
        const auto text = [](const char *t) { return Field::ofText(QString::fromUtf8(t)); };
        const auto key = [](qint64 k) { return Field::ofInteger(k); };
        source.addRow(QStringLiteral("EMLAK"), {key(1), text("For Rent"), text("1.500,00 TL"), text("TRY")});
        source.addRow(QStringLiteral("EMLAK"), {key(2), text("KIRALIK"), text("cheap"), text("USD")});
        source.addRow(QStringLiteral("EMLAK"), {key(1), text("For Sale"), Field::ofMoney(10000)});
        source.addRow(QStringLiteral("EMLAK"),
                      {key(3), text("For Sale"), Field::ofMoney(-25), {}, {}, {}, {}, text("Sixteen letters!")});
        source.addRow(QStringLiteral("MUSTERI"), {key(1), text("ABCDEFGHIJKLMN😀"), text("Öztürk")});
        source.addRow(QStringLiteral("MUSTERI"), {key(2), text("Maximiliansgrund"), text("Kaya")});
        source.addRow(QStringLiteral("MUSTERI_EMLAK"), {key(1), key(1)});
        source.addRow(QStringLiteral("MUSTERI_EMLAK"), {key(2), key(2)});
        source.addRow(QStringLiteral("MUSTERI_EMLAK"), {key(1), key(2)});
        source.addRow(QStringLiteral("RESIM"), {key(7), key(9), text("closed.jpg")});
        source.addRow(QStringLiteral("RESIM"), {key(8), key(1), text("../../etc/passwd")});
        source.addRow(QStringLiteral("REPORT"), {Field::ofDate(QDate(2004, 2, 29)), text("Gül Sk. 3"), text("For Rent"),
                                                 text("Beşiktaş"), text("İstanbul"), text("1.200,50 TL")});
        source.addRow(QStringLiteral("REPORT"), {Field::null(), text("No date"), text("For Sale")});

        const ImportReport report =
            LegacyImport::run(source, {QStringLiteral("old.mdb"), {}, QLocale(QStringLiteral("tr_TR"))});

        QCOMPARE(table(folder,
                       QStringLiteral("SELECT EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI FROM EMLAK ORDER BY EMLAK_ID")),
                 QStringList{QStringLiteral("1|For Rent|15000000|TRY")});
        QCOMPARE(table(folder, QStringLiteral("SELECT MUSTERI_ID, ISIM, SOYAD FROM MUSTERI")),
                 (QStringList{QStringLiteral("1|ABCDEFGHIJKLMN😀|Öztürk")}));
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM MUSTERI_EMLAK")), QStringList{QStringLiteral("1|1")});
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM RESIM")), QStringList{QStringLiteral("7|9|closed.jpg")});
        QCOMPARE(table(folder, QStringLiteral("SELECT * FROM REPORT")),
                 QStringList{QStringLiteral("2004-02-29|Gül Sk. 3|For Rent|Beşiktaş|İstanbul|12005000")});

        QCOMPARE(
            report.skipped,
            (QStringList{
                QStringLiteral("EMLAK 2: the price \"cheap\" is not an amount (read as tr_TR writes amounts)"),
                QStringLiteral("EMLAK 1: a second row with the same estate number"),
                QStringLiteral("RESIM 8: \"../../etc/passwd\" is not the name of a file in the Pictures folder"),
                QStringLiteral("REPORT row 2: the date \"\" is not a date"),
                QStringLiteral("EMLAK 3: ILCE is 16 characters long, Kelvora keeps at most 15: \"Sixteen letters!\""),
                QStringLiteral("MUSTERI 2: ISIM is 16 characters long, Kelvora keeps at most 15: \"Maximiliansgrund\""),
                QStringLiteral("MUSTERI_EMLAK row 2 (estate 2, customer 2): estate 2 is not imported"),
                QStringLiteral("MUSTERI_EMLAK row 3 (estate 1, customer 2): customer 2 is not imported"),
            }));
        QCOMPARE(report.find(QStringLiteral("EMLAK"))->read, 4);
        QCOMPARE(report.find(QStringLiteral("EMLAK"))->skipped(), 3);
        QCOMPARE(report.find(QStringLiteral("REPORT"))->skipped(), 1);
        QVERIFY(report.notes.contains(QStringLiteral(
            "RESIM 7: estate 9 is not in the old database (a closed listing keeps its pictures); the record is kept")));
        // Keys seen anywhere in the old file are never given to a new row.
        QCOMPARE(report.nextEstateKey, 10);
        QCOMPARE(report.nextCustomerKey, 3);
        QCOMPARE(report.nextPictureKey, 9);
    }

    void priceTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<qint64>("amount");
        QTest::newRow("dollars") << QStringLiteral("$1,500.00") << QStringLiteral("en_US") << true << qint64(15000000);
        QTest::newRow("cents") << QStringLiteral("$1,200.50") << QStringLiteral("en_US") << true << qint64(12005000);
        QTest::newRow("negative") << QStringLiteral("($1,200.50)") << QStringLiteral("en_US") << true
                                  << qint64(-12005000);
        QTest::newRow("TL after") << QStringLiteral("1.500,00 TL") << QStringLiteral("tr_TR") << true
                                  << qint64(15000000);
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
        QTest::newRow("beyond the range")
            << QStringLiteral("$9,999,999,999,999,999.00") << QStringLiteral("en_US") << false << qint64(0);
    }

    void priceTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(bool, readable);
        QFETCH(qint64, amount);
        const auto read = LegacyValues::priceText(text, QLocale(locale));
        if (!readable) {
            QVERIFY2(!read, qPrintable(read ? read->toPlainString() : QString()));
        } else {
            QVERIFY(read);
            QCOMPARE(read->tenThousandths(), amount);
        }
    }

    void dates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::newRow("date value") << int(Field::Kind::Date) << QString() << QStringLiteral("en_US")
                                    << QDate(2003, 3, 14);
        QTest::newRow("ISO text") << int(Field::Kind::Text) << QStringLiteral("2003-03-14 10:00:00")
                                  << QStringLiteral("en_US") << QDate(2003, 3, 14);
        QTest::newRow("US text") << int(Field::Kind::Text) << QStringLiteral("3/14/2003") << QStringLiteral("en_US")
                                 << QDate(2003, 3, 14);
        QTest::newRow("Turkish text") << int(Field::Kind::Text) << QStringLiteral("14.03.2003")
                                      << QStringLiteral("tr_TR") << QDate(2003, 3, 14);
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
        field.date = QDate(2003, 3, 14);
        const auto read = LegacyValues::date(field, QLocale(locale));
        QCOMPARE(read.value_or(QDate()), date);
    }
};

KELVORA_TEST(LegacyImportTest)
#include "tst_LegacyImport.moc"
