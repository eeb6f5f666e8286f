/*
 * Exercises the store layer end to end. It covers opening the database file and refusing absent,
 * removed or foreign files, and transactions through Database and the Transaction guard. It also
 * covers the engine's refusal of over-long text, broken characters and non-integer money, with
 * StoreError carrying the column and limit. The remaining slots cover the views the windows read,
 * and RecordBar and RowCursor moving over rows and saving the shown row by its key. Each slot
 * builds a ProgramFolder, fills it through helpers such as addEstate, addListing or ScatteredKeys,
 * acts through the program's calls and checks the stored rows with the folder's own queries. The
 * class is registered for a file run and a server run, so engine messages are checked against the
 * active engine's wording.
 */
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "ScatteredKeys.h"
#include "TestEngine.h"
#include "Ui.h"

#include "shell/Paths.h"
#include "shell/RecordBar.h"
#include "store/Database.h"
#include "store/OpeningChecks.h"
#include "shell/ShownPrice.h"
#include "store/PriceLookup.h"
#include "store/RowCursor.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace store;
using shell::RecordBar;
using testsupport::listingRows;
using testsupport::ProgramFolder;
using testsupport::ScatteredKeys;
namespace ui = testsupport::ui;

class StoreTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    void missingDatabaseFailsWithoutCreatingIt()
    {
        // This slot removes or rewrites the database file itself, which only the file run has.
        KELVORA_FILE_ONLY();
        ProgramFolder folder;
        // With the file gone before any program call, the opening itself finds no file.
        QVERIFY(QFile::remove(folder.databaseFile()));
        try {
            // The check must fail with an error rather than create an empty database that would
            // simply answer false.
            OpeningChecks::passes(OpeningCheck::AnyEstate);
            QFAIL("opening a missing database succeeded");
        } catch (const StoreError &error) {
            QVERIFY(!error.message().isEmpty());
        }
        QVERIFY(!QFile::exists(folder.databaseFile()));
    }

    void databaseRemovedAfterOpeningFails()
    {
        KELVORA_FILE_ONLY();
        ProgramFolder folder;
        // The first check opens the connection and answers false only because the new database
        // holds no estates.
        QVERIFY(!OpeningChecks::passes(OpeningCheck::AnyEstate));
        QVERIFY(QFile::remove(folder.databaseFile()));
        // The file is removed under the open connection, yet the next check must still throw, and
        // nothing may put the file back.
        QVERIFY_THROWS_EXCEPTION(StoreError, OpeningChecks::passes(OpeningCheck::AnyEstate));
        QVERIFY(!QFile::exists(folder.databaseFile()));
    }

    void fileThatIsNoDatabaseFails()
    {
        KELVORA_FILE_ONLY();
        ProgramFolder folder;
        QFile file(folder.databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of 'x' are no SQLite database, so the check must throw instead of answering.
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY_THROWS_EXCEPTION(StoreError, OpeningChecks::passes(OpeningCheck::AnyEstate));
    }

    void pathWithUnusualCharactersOpens()
    {
        KELVORA_FILE_ONLY();
        ProgramFolder folder;
        // A non-ASCII letter, a space and a '#' in the folder name show that the path reaches the
        // engine intact.
        const QString odd = folder.path() + QStringLiteral("/Ağ #1 folder");
        QVERIFY(QDir().mkpath(odd + QStringLiteral("/DB")));
        QVERIFY(QFile::copy(folder.databaseFile(), odd + QStringLiteral("/DB/Kelvora.db")));
        shell::Paths::setProgramFolder(odd);
        // The program now points at the copy, and closing the connection opened on the original
        // makes the next call open the copy.
        Database::close();
        QVERIFY(!OpeningChecks::passes(OpeningCheck::AnyEstate));
        Database::exec(QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI) VALUES ('For Rent')"));
        QVERIFY(OpeningChecks::passes(OpeningCheck::ForRent));
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0); // the copy was written, not the original
    }

    void rollbackUndoesWritesOfTwoOperations()
    {
        ProgramFolder folder;
        Database::begin();
        Database::exec(QStringLiteral("INSERT INTO MUSTERI (ISIM) VALUES (?)"), {QStringLiteral("Ann")});
        Database::exec(QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI) VALUES (?)"), {QStringLiteral("For Sale")});
        // Both inserts belong to one pending transaction, so a single rollback must remove both.
        QVERIFY(Database::inTransaction());
        Database::rollbackIfPending();
        QVERIFY(!Database::inTransaction());
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 0);
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
        Database::rollbackIfPending(); // nothing pending: nothing happens
    }

    void transactionGuardRollsBackUnlessCommitted()
    {
        ProgramFolder folder;
        {
            Transaction t;
            Database::exec(QStringLiteral("INSERT INTO MUSTERI (ISIM) VALUES ('Kept')"));
            // Committed inside the block, so the guard's end keeps the row.
            t.commit();
        }
        try {
            Transaction t;
            Database::exec(QStringLiteral("INSERT INTO MUSTERI (ISIM) VALUES ('Gone')"));
            // Sixteen characters are too long for ISIM, so this insert throws. The commit is
            // skipped and the guard's destructor rolls back 'Gone' with it; if it did not, 'Gone'
            // would show in the rows below.
            Database::exec(QStringLiteral("INSERT INTO MUSTERI (ISIM) VALUES (?)"), {QString(16, QLatin1Char('x'))});
            t.commit();
        } catch (const StoreError &) {
        }
        QCOMPARE(folder.rows(QStringLiteral("SELECT ISIM FROM MUSTERI")),
                 QList<QVariantList>{{QStringLiteral("Kept")}});
    }

    void overLongTextIsRefusedWithTheEngineMessage()
    {
        ProgramFolder folder;
        try {
            // Sixteen characters are one past IL's limit of 15, the limit the next slot names.
            Database::exec(QStringLiteral("INSERT INTO EMLAK (IL) VALUES (?)"), {QString(16, QLatin1Char('a'))});
            QFAIL("an over-long state was stored");
        } catch (const StoreError &error) {
            // The file engine and the server word a CHECK failure differently. Requiring the
            // active engine's words shows its message is passed on, not replaced.
            const QLatin1String engineWords = testsupport::onServer() ? QLatin1String("violates check constraint")
                                                                      : QLatin1String("CHECK constraint failed");
            QVERIFY2(error.message().contains(engineWords), qPrintable(error.message()));
        }
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }

    // The refusal names the column and its limit, so a window can tell it in its own words.
    void overLongTextTellsItsColumnAndLimit_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("limit");
        QTest::newRow("state") << "INSERT INTO EMLAK (IL) VALUES (?)" << "IL" << 15;
        QTest::newRow("last name") << "INSERT INTO MUSTERI (SOYAD) VALUES (?)" << "SOYAD" << 15;
        QTest::newRow("customer address") << "INSERT INTO MUSTERI (ADRES) VALUES (?)" << "ADRES" << 35;
    }
    void overLongTextTellsItsColumnAndLimit()
    {
        QFETCH(QString, sql);
        QFETCH(QString, column);
        QFETCH(int, limit);
        ProgramFolder folder;
        try {
            // One character past the limit: 16 for IL and SOYAD, 36 for ADRES.
            Database::exec(sql, {QString(limit + 1, QLatin1Char('a'))});
            QFAIL("an over-long text was stored");
        } catch (const StoreError &error) {
            // tooLong picks the column and its limit out of the refusal, so a caller needs no
            // parsing of its own.
            QVERIFY(error.tooLong().has_value());
            QCOMPARE(error.tooLong()->column, column);
            QCOMPARE(error.tooLong()->limit, limit);
        }
        // A message about anything else gives an empty tooLong.
        QVERIFY(!StoreError(QStringLiteral("no such table: X")).tooLong());
    }

    // Half of a surrogate pair would reach the file as bytes that are no UTF-8: no save binds it.
    void textWithAnIncompleteCharacterIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lone high surrogate") << QStringLiteral("Austin") + QChar(0xD83D);
        QTest::newRow("lone low surrogate") << QChar(0xDE00) + QStringLiteral("Austin");
        QTest::newRow("pair in the wrong order") << QStringLiteral("A") + QChar(0xDE00) + QChar(0xD83D);
    }
    void textWithAnIncompleteCharacterIsRefused()
    {
        QFETCH(QString, text);
        ProgramFolder folder;
        // A lone or misordered surrogate must be refused, and no row may be written.
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 Database::exec(QStringLiteral("INSERT INTO EMLAK (ILCE) VALUES (?)"), {text}));
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
        // A whole four-byte UTF-8 character, built from its bytes, is stored without complaint.
        const QString whole = QString::fromUtf8("Austin \xF0\x9F\x98\x80");
        Database::exec(QStringLiteral("INSERT INTO EMLAK (ILCE) VALUES (?)"), {whole});
        // hexOf gives the engine's own expression for a column's bytes as hex, so the check sees
        // the stored bytes, not a decoded string.
        const QString hexOfCity = QStringLiteral("SELECT %1 FROM EMLAK").arg(folder.hexOf(QStringLiteral("ILCE")));
        // The stored bytes must be exactly the text's UTF-8, compared in uppercase hex as the
        // expression returns it.
        QCOMPARE(folder.scalar(hexOfCity).toString(), QString::fromLatin1(whole.toUtf8().toHex().toUpper()));
    }

    void moneyColumnRefusesDecimalsAndText()
    {
        ProgramFolder folder;
        // A bound text and a literal decimal are both refused, so FIYATI holds only whole numbers
        // however a value arrives.
        QVERIFY_THROWS_EXCEPTION(StoreError, Database::exec(QStringLiteral("INSERT INTO EMLAK (FIYATI) VALUES (?)"),
                                                            {QStringLiteral("12.5 dollars")}));
        QVERIFY_THROWS_EXCEPTION(StoreError, Database::exec(QStringLiteral("INSERT INTO EMLAK (FIYATI) VALUES (2.5)")));
    }

    void apostrophesRoundTrip()
    {
        ProgramFolder folder;
        // Quotes inside and at both ends would break text pasted into SQL. Bound as a value, the
        // name must match in the WHERE and come back unchanged.
        const QString name = QStringLiteral("O'Brien's 'x'");
        Database::exec(QStringLiteral("INSERT INTO MUSTERI (SOYAD) VALUES (?)"), {name});
        QSqlQuery q = Database::exec(QStringLiteral("SELECT SOYAD FROM MUSTERI WHERE SOYAD = ?"), {name});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), name);
    }

    void openingChecks()
    {
        ProgramFolder folder;
        // A new database has no estates, so every check fails until rows are added.
        QVERIFY(!OpeningChecks::passes(OpeningCheck::AnyEstate));
        folder.addEstate({.type = QStringLiteral("For Sale")});
        QVERIFY(OpeningChecks::passes(OpeningCheck::AnyEstate));
        QVERIFY(OpeningChecks::passes(OpeningCheck::ForSale));
        QVERIFY(!OpeningChecks::passes(OpeningCheck::ForRent));
        QVERIFY(!OpeningChecks::passes(OpeningCheck::AnyReportEntry));
        folder.addReportEntry(QDate(2005, 3, 1), QStringLiteral("For Rent"), Money::fromUnits(10));
        // Adding one report entry is enough to turn AnyReportEntry true.
        QVERIFY(OpeningChecks::passes(OpeningCheck::AnyReportEntry));
    }

    void priceLookup()
    {
        ProgramFolder folder;
        const qint64 priced = folder.addEstate({.price = Money::fromUnits(1500).toColumn()});
        const qint64 unpriced = folder.addEstate({.price = QVariant()});
        // priceText gives dollars with thousands separators and cents. It throws both for an
        // estate without a price and for a key with no estate.
        QCOMPARE(shell::ShownPrice::priceText(priced), QStringLiteral("$1,500.00"));
        QVERIFY_THROWS_EXCEPTION(StoreError, shell::ShownPrice::priceText(unpriced));
        QVERIFY_THROWS_EXCEPTION(StoreError, shell::ShownPrice::priceText(qint64(9999)));
        // shownPriceText gives an empty text in both those cases instead of throwing.
        QCOMPARE(shell::ShownPrice::shownPriceText(priced), QStringLiteral("$1,500.00"));
        QCOMPARE(shell::ShownPrice::shownPriceText(unpriced), QString());
        QCOMPARE(shell::ShownPrice::shownPriceText(qint64(9999)), QString());
    }

    void viewsHoldTheirRows()
    {
        ProgramFolder folder;
        folder.addListing({.type = QStringLiteral("For Rent"), .price = Money::fromUnits(900).toColumn()});
        folder.addListing({.type = QStringLiteral("For Sale"), .price = Money::fromUnits(100).toColumn()});
        folder.addEstate({.type = QStringLiteral("For Rent"), .price = Money::fromUnits(50).toColumn()});
        // The For Rent count includes the estate without a customer, while ESTATE AND CUSTOMER
        // QUERY joins only the two listings.
        QCOMPARE(folder.count(QStringLiteral("KIRALIK EMLAK QUERY")), 2);
        QCOMPARE(folder.count(QStringLiteral("SATILIK EMLAK QUERY")), 1);
        QCOMPARE(folder.count(QStringLiteral("ESTATE AND CUSTOMER QUERY")),
                 2); // the estate without a customer is not joined
        // SORTBYPRICE lists the lowest price first: 50 is id 3, 100 is id 2 and 900 is id 1.
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID FROM SORTBYPRICE")), (QList<QVariantList>{{3}, {2}, {1}}));
    }

    void browserMovesAndShowsColumns()
    {
        ProgramFolder folder;
        folder.addEstate({.address = QStringLiteral("First"), .price = Money::fromUnits(1500).toColumn()});
        // The second address holds markup, and this estate has no details text.
        folder.addEstate({.address = QStringLiteral("<b>2</b> Second"), .details = QString()});
        RecordBar browser(QStringLiteral("bar"), QStringLiteral("Caption"));
        QLabel address;
        QLineEdit price;
        browser.bindLabel(&address, QStringLiteral("ADRES"));
        browser.bindTextBox(&price, QStringLiteral("FIYATI"));
        browser.setRecordSource(QStringLiteral("EMLAK"));
        int repositions = 0;
        // Counts each repositioned signal, to show which moves announce themselves.
        connect(&browser, &RecordBar::repositioned, [&] { ++repositions; });
        browser.refresh();
        // refresh moves to the first row and signals once.
        QCOMPARE(repositions, 1);
        QCOMPARE(address.text(), QStringLiteral("First"));
        // The FIYATI box shows the amount as plain units, 1500, not the formatted $1,500.00.
        QCOMPARE(price.text(), QStringLiteral("1500"));
        // Clicking the bar's btnNext moves one row and signals again.
        KELVORA_DO(ui::click(browser, QStringLiteral("btnNext")));
        QCOMPARE(repositions, 2);
        QCOMPARE(address.text(), QStringLiteral("<b>2</b> Second"));
        QCOMPARE(address.textFormat(), Qt::PlainText); // shown as typed, not as markup
        QCOMPARE(browser.value(QStringLiteral("EMLAK_ID")).toLongLong(), 2);
        browser.moveNext(); // past the last row: stays
        QCOMPARE(browser.value(QStringLiteral("EMLAK_ID")).toLongLong(), 2);
        // Staying put past the last row emits no repositioned signal.
        QCOMPARE(repositions, 2);
        browser.moveFirst();
        QCOMPARE(address.text(), QStringLiteral("First"));
    }

    // An estate linked to two customers is two rows of the estate-and-customer query: the
    // cursor steps through both, in the order of the estate and then the customer.
    void cursorStepsThroughRowsSharingTheirFirstKey()
    {
        ProgramFolder folder;
        const qint64 first = folder.addListing();
        const qint64 shared = folder.addListing();
        const qint64 last = folder.addListing();
        const qint64 secondCustomer = folder.addCustomer({.firstName = QStringLiteral("Second")});
        folder.exec(QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)"),
                    {shared, secondCustomer});
        // The listing's own customer is its lowest linked MUSTERI_ID, because secondCustomer is
        // added after all three listings.
        const auto customerOf = [&](qint64 estate) {
            return folder
                .scalar(QStringLiteral("SELECT min(MUSTERI_ID) FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?"), {estate})
                .toLongLong();
        };
        // Expected order is by EMLAK_ID, then by MUSTERI_ID within the shared estate, so the
        // shared estate appears twice with its own customer first.
        const QList<QPair<qint64, qint64>> expected{{first, customerOf(first)},
                                                    {shared, customerOf(shared)},
                                                    {shared, secondCustomer},
                                                    {last, customerOf(last)}};
        // The cursor is given the two columns that together identify a row; EMLAK_ID alone cannot
        // tell the two shared rows apart.
        RowCursor cursor(QStringLiteral("ESTATE AND CUSTOMER QUERY"),
                         {QStringLiteral("EMLAK_ID"), QStringLiteral("MUSTERI_ID")});
        const auto shown = [&] {
            return qMakePair(cursor.value(QStringLiteral("EMLAK_ID")).toLongLong(),
                             cursor.value(QStringLiteral("MUSTERI_ID")).toLongLong());
        };

        QVERIFY(cursor.first());
        QList<QPair<qint64, qint64>> forward{shown()};
        while (cursor.next())
            forward.append(shown());
        QCOMPARE(forward, expected);
        // At the end hasNext is false. Walking back with previous and prepending each row must
        // rebuild the same list.
        QVERIFY(!cursor.hasNext());
        QList<QPair<qint64, qint64>> backward{shown()};
        while (cursor.previous())
            backward.prepend(shown());
        QCOMPARE(backward, expected);
        QVERIFY(!cursor.hasPrevious());
        // last jumps straight to the final row without stepping.
        QVERIFY(cursor.last());
        QCOMPARE(shown(), expected.last());
    }

    void browserWithoutRowsShowsNothing()
    {
        ProgramFolder folder;
        RecordBar browser(QStringLiteral("bar"), QStringLiteral("Caption"));
        QLabel address(QStringLiteral("old"));
        browser.bindLabel(&address, QStringLiteral("ADRES"));
        browser.setRecordSource(QStringLiteral("EMLAK"));
        browser.refresh();
        // With no rows, refresh clears the label from 'old' to empty, and value throws rather than
        // return an empty value.
        QVERIFY(browser.isEmpty());
        QCOMPARE(address.text(), QString());
        QVERIFY_THROWS_EXCEPTION(StoreError, browser.value(QStringLiteral("ADRES")));
    }

    void browserSavesThroughTheEstateAndCustomerQuery()
    {
        ProgramFolder folder;
        folder.addListing();
        // The second listing gets a known address, and moveNext below lands on it after the first
        // listing.
        const qint64 estate = folder.addListing({.address = QStringLiteral("Old road")});
        const qint64 customer =
            folder.scalar(QStringLiteral("SELECT MUSTERI_ID FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?"), {estate})
                .toLongLong();
        RecordBar browser(QStringLiteral("datEditRecord"), QStringLiteral("Choose Real Estate to edit"));
        QLineEdit estateAddress, price, firstName;
        // EMLAK_ADRES is the query's column for the estate's ADRES, kept apart from the customer's
        // ADRES.
        browser.bindTextBox(&estateAddress, QStringLiteral("EMLAK_ADRES"));
        browser.bindTextBox(&price, QStringLiteral("FIYATI"));
        browser.bindTextBox(&firstName, QStringLiteral("ISIM"));
        browser.setRecordSource(QStringLiteral("ESTATE AND CUSTOMER QUERY"));
        browser.refresh();
        browser.moveNext();
        estateAddress.setText(QStringLiteral("New road"));
        // Typed as a formatted price; the save reads it as 2500.50.
        price.setText(QStringLiteral("$2,500.50"));
        firstName.setText(QStringLiteral("Zoë"));

        Database::begin();
        browser.saveBoundTextBoxes();
        Database::commit();

        // 2,500.50 is stored as 25005000, so FIYATI counts ten-thousandths of a unit.
        QCOMPARE(folder.rows(QStringLiteral("SELECT ADRES, FIYATI FROM EMLAK WHERE EMLAK_ID = ?"), {estate}),
                 (QList<QVariantList>{{QStringLiteral("New road"), qint64(25005000)}}));
        QCOMPARE(folder.scalar(QStringLiteral("SELECT ISIM FROM MUSTERI WHERE MUSTERI_ID = ?"), {customer}).toString(),
                 QStringLiteral("Zoë"));
        // The first listing keeps its address, 12 Oak Street, so only the shown row was written.
        QCOMPARE(folder.scalar(QStringLiteral("SELECT ADRES FROM EMLAK WHERE EMLAK_ID = 1")).toString(),
                 QStringLiteral("12 Oak Street"));
        // After the save the browser still shows the saved row, and its box keeps the new text.
        QCOMPARE(browser.value(QStringLiteral("EMLAK_ID")).toLongLong(), estate); // stays on the saved row
        QCOMPARE(estateAddress.text(), QStringLiteral("New road"));
    }

    void browserSaveIsUndoneByRollback()
    {
        ProgramFolder folder;
        folder.addListing();
        RecordBar browser(QStringLiteral("bar"), QString());
        QLineEdit city;
        browser.bindTextBox(&city, QStringLiteral("ILCE"));
        browser.setRecordSource(QStringLiteral("ESTATE AND CUSTOMER QUERY"));
        browser.refresh();
        city.setText(QStringLiteral("Boston"));
        Database::begin();
        browser.saveBoundTextBoxes();
        // Rolling back undoes the save; Austin is the city the listing was made with.
        Database::rollbackIfPending();
        QCOMPARE(folder.scalar(QStringLiteral("SELECT ILCE FROM EMLAK")).toString(), QStringLiteral("Austin"));
        city.clear();
        // Saved with no begin, so the write stands without any commit.
        browser.saveBoundTextBoxes();
        QCOMPARE(folder.rows(QStringLiteral("SELECT ILCE IS NULL, ILCE FROM EMLAK")),
                 (QList<QVariantList>{{0, QString()}})); // an emptied box stores an empty text
    }

    // Keys with gaps, customers numbered apart: the save writes the row the browser shows,
    // found by its key, never by its place in the list.
    void browserSavesTheShownRowByItsKey_data()
    {
        QTest::addColumn<int>("position");
        for (int position = 0; position < 5; ++position)
            QTest::addRow("row %d", position) << position;
    }

    void browserSavesTheShownRowByItsKey()
    {
        QFETCH(int, position);
        ProgramFolder folder;
        // ScatteredKeys fills the folder and records each listing's estate and customer keys in
        // the order the browser shows them.
        const ScatteredKeys keys(folder);
        const testsupport::ScatteredListing shown = keys.listings.at(position);
        RecordBar browser(QStringLiteral("datEditRecord"), QString());
        QLineEdit estateAddress, price, firstName;
        browser.bindTextBox(&estateAddress, QStringLiteral("EMLAK_ADRES"));
        browser.bindTextBox(&price, QStringLiteral("FIYATI"));
        browser.bindTextBox(&firstName, QStringLiteral("ISIM"));
        browser.setRecordSource(QStringLiteral("ESTATE AND CUSTOMER QUERY"));
        browser.refresh();
        // Moving position times from the first row reaches the listing at that index.
        for (int step = 0; step < position; ++step)
            browser.moveNext();
        QCOMPARE(browser.value(QStringLiteral("EMLAK_ID")).toLongLong(), shown.estate);
        // Snapshot of every estate and customer row before the save. The loops below change only
        // the cells the save is meant to write.
        auto expected = listingRows(folder);
        estateAddress.setText(QStringLiteral("Saved Road"));
        firstName.setText(QStringLiteral("Saved"));

        Database::begin();
        browser.saveBoundTextBoxes();
        Database::commit();

        // expected[0] holds the estate rows and expected[1] the customer rows, each row led by its
        // key.
        for (QVariantList &estate : expected[0]) {
            if (estate[0].toLongLong() == shown.estate)
                estate[5] = QStringLiteral("Saved Road"); // ADRES; the price box kept its exact amount
        }
        for (QVariantList &customer : expected[1]) {
            // ISIM is cell 1 of a customer row.
            if (customer[0].toLongLong() == shown.customer)
                customer[1] = QStringLiteral("Saved");
        }
        // Comparing every row shows that no other estate or customer changed, whatever position
        // was shown.
        QCOMPARE(listingRows(folder), expected);
        QCOMPARE(browser.value(QStringLiteral("EMLAK_ID")).toLongLong(), shown.estate);
    }

    // A save that cannot write exactly the shown row fails and writes nothing: the row is no
    // longer stored, or its key now stands for two rows (the estate linked to a second customer).
    void browserSaveOfARowNotStoredOnceFails_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("estate closed meanwhile")
            << "DELETE FROM EMLAK WHERE EMLAK_ID = ?"
            << "This listing no longer exists: it was closed at another desk. Nothing was saved.";
        // Customer 4 is linked to estate 7 as well, so EMLAK_ID 7 now matches two rows of the
        // query.
        QTest::newRow("estate linked twice") << "INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, 4)"
                                             << "Record 7 is stored 2 times; nothing was saved.";
    }

    void browserSaveOfARowNotStoredOnceFails()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        ProgramFolder folder;
        const ScatteredKeys keys(folder);
        // Estate 7 is one of the scattered keys, and indexOf gives how many steps reach it.
        const qint64 shown = 7;
        RecordBar browser(QStringLiteral("datEditRecord"), QString());
        QLineEdit city, firstName;
        browser.bindTextBox(&city, QStringLiteral("ILCE"));
        browser.bindTextBox(&firstName, QStringLiteral("ISIM"));
        browser.setRecordSource(QStringLiteral("ESTATE AND CUSTOMER QUERY"));
        browser.refresh();
        for (int step = 0; step < keys.estateKeys().indexOf(shown); ++step)
            browser.moveNext();
        QCOMPARE(browser.value(QStringLiteral("EMLAK_ID")).toLongLong(), shown);
        // The change happens after refresh, so the browser still shows the row as it was.
        folder.exec(change, {shown});
        const auto before = listingRows(folder);
        city.setText(QStringLiteral("Nowhere"));
        firstName.setText(QStringLiteral("Nobody"));

        // Saves once inside the caller's transaction and once outside. Either way the save must
        // throw the exact message, leave the transaction state as it was and write nothing.
        for (const bool pending : {true, false}) {
            if (pending)
                Database::begin();
            try {
                browser.saveBoundTextBoxes();
                QFAIL("the save reported success");
            } catch (const StoreError &error) {
                QCOMPARE(error.message(), message);
            }
            // A failed save neither ends the caller's transaction nor leaves one of its own open.
            QCOMPARE(Database::inTransaction(), pending);
            Database::rollbackIfPending();
            // Once any pending transaction is rolled back, the rows must equal the snapshot in
            // both passes.
            QCOMPARE(listingRows(folder), before);
        }
    }

    void priceLookupReadsTheEstateOfTheKey()
    {
        ProgramFolder folder;
        const ScatteredKeys keys(folder);
        QStringList prices;
        // Reads each price by estate key, in estateKeys order, so gaps in the keys cannot shift
        // one estate's price onto another.
        for (const qint64 estate : keys.estateKeys())
            prices.append(shell::ShownPrice::priceText(estate));
        QCOMPARE(prices, (QStringList{"$1,500.05", "$900.00", "$250,000.00", "$1,234.57", "$75,000.50"}));
        // Closed estates have no row, so looking up their key throws.
        for (const qint64 closed : keys.closedEstates)
            QVERIFY_THROWS_EXCEPTION(StoreError, shell::ShownPrice::priceText(closed));
    }
};

// Registers the class for the file run; the next line registers it again for the server run, where
// onServer returns true.
KELVORA_TEST(StoreTest)
KELVORA_TEST_ON_SERVER(StoreTest)
#include "tst_Store.moc"
