/*
 * Tests the window that closes a sold or rented estate. Each test builds a ProgramFolder with
 * listings, queues the answers to the window's questions in ServiceDoubles, constructs
 * DeleteRecord, and clicks its buttons. It then checks the messages shown and the rows left in
 * EMLAK, MUSTERI_EMLAK, MUSTERI, RESIM and REPORT. Between them the tests cover the three answers,
 * a refused delete that must roll back, an unopenable file, rounding of the archived price per
 * locale, and keys that do not line up across the tables.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "ScatteredKeys.h"
#include "TestRegistry.h"
#include "Ui.h"
#include "shell/ElidedLabel.h"

#include "app/WindowList.h"
#include "closing/DeleteRecord.h"
#include "shell/Regional.h"
#include "shell/Windows.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using shell::Answer;
using shell::Buttons;
using store::Money;
using testsupport::CustomerRow;
using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ScatteredKeys;
using testsupport::ScatteredListing;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// Expected text of the first message of every closing that reaches the question; the tests compare
// it to the first entry the message double recorded.
const QString Question = QStringLiteral("Do you want to add this Real Estate to your monthly report?");

// Everything the closing may touch, as the file holds it. Read once the program has connected:
// on a server it then makes the search keys of the rows the folder wrote.
QList<QList<QVariantList>> allRows(ProgramFolder &folder)
{
    // The returned connection is discarded; the call is made only so that the program has
    // connected before the folder is read.
    store::Database::connection();
    // Returns five lists in the order EMLAK, MUSTERI_EMLAK, MUSTERI, RESIM, REPORT, so callers
    // index them or takeLast() the report. Each query is ordered, so two snapshots compare equal
    // row by row. MUSTERI_EMLAK and REPORT lead with rowid so that the first column of every list
    // is a key.
    return {folder.rows(QStringLiteral("SELECT * FROM EMLAK ORDER BY EMLAK_ID")),
            folder.rows(QStringLiteral("SELECT rowid, * FROM MUSTERI_EMLAK ORDER BY rowid")),
            folder.rows(QStringLiteral("SELECT * FROM MUSTERI ORDER BY MUSTERI_ID")),
            folder.rows(QStringLiteral("SELECT * FROM RESIM ORDER BY ID")),
            folder.rows(QStringLiteral(
                "SELECT rowid, DateRemoved, Address, Type, City, State, Price FROM REPORT ORDER BY rowid"))};
}

// Steps the record bar forward until it shows the estate.
ui::Done stepTo(DeleteRecord &window, qint64 estate)
{
    // Compares the estate number label with the target on each pass, so it stops without clicking
    // if the bar already shows the estate.
    while (ui::text(window, QStringLiteral("lblEmlakNo")) != QString::number(estate)) {
        // A click that fails ends the loop and passes the click's own reason on, instead of
        // spinning forever past the end of the list.
        if (ui::Done stepped = ui::click(window, QStringLiteral("btnNext")); !stepped)
            return ui::Done::failed(QStringLiteral("estate %1 not in the list: %2").arg(estate).arg(stepped.failure()));
    }
    // A default-constructed Done is success.
    return {};
}

} // namespace

// m_regional pins the date for every test of the class, which is why the expected DateRemoved is
// "2005-03-15".
class DeleteRecordTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{QDate(2005, 3, 15)};

private slots:
    void showsTheFirstEstateWithItsPrice()
    {
        ProgramFolder folder;
        // The first listing added is the one the window opens on. Its 15001234 ten-thousandths is
        // 1500.1234, which the label shows at two decimals as $1,500.12.
        const qint64 first = folder.addListing({.type = QStringLiteral("For Rent"),
                                                .address = QStringLiteral("7 Bay Road"),
                                                .state = QStringLiteral("Ohio"),
                                                .city = QStringLiteral("Dayton"),
                                                .price = Money::fromTenThousandths(15001234).toColumn(),
                                                .details = QStringLiteral("Garden")});
        // Left with default fields, so after one step the type label shows "For Sale" and the
        // price $250,000.00.
        folder.addListing({.price = Money::fromUnits(250000).toColumn()});
        // Never shown; the labels are checked straight after construction, so the window fills
        // them before it is displayed.
        DeleteRecord window(nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Sold or Rented Record"));
        QCOMPARE(ui::text(window, "lblEmlakNo"), QString::number(first));
        QCOMPARE(ui::text(window, "lblType"), QStringLiteral("For Rent"));
        QCOMPARE(ui::text(window, "lblAdress"), QStringLiteral("7 Bay Road"));
        QCOMPARE(ui::text(window, "lblState(1)"), QStringLiteral("Ohio"));
        QCOMPARE(ui::text(window, "lblCity(1)"), QStringLiteral("Dayton"));
        QCOMPARE(ui::text(window, "Label10"), QStringLiteral("Garden"));
        QCOMPARE(ui::text(window, "lblPrice"), QStringLiteral("$1,500.12"));
        QVERIFY(!ui::child<QLabel>(window, QStringLiteral("EMLAKLISTESI"))); // the bar is no label
        QCOMPARE(ui::text(window, QStringLiteral("lblCaption")), QStringLiteral("Select Real Estate to delete"));

        // KELVORA_DO fails the test with the Done's reason when the click does not succeed.
        KELVORA_DO(ui::click(window, QStringLiteral("btnNext")));
        QCOMPARE(ui::text(window, "lblPrice"), QStringLiteral("$250,000.00"));
        QCOMPARE(ui::text(window, "lblType"), QStringLiteral("For Sale"));
    }

    void closingFollowsTheAnswer_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QList<QVariantList>>("report");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");

        // The shown texts, and the price as the label shows it ($1,500.12), not the stored 1500.1234.
        const QList<QVariantList> entry{{QStringLiteral("2005-03-15"), QStringLiteral("7 Bay Road"),
                                         QStringLiteral("For Rent"), QStringLiteral("Dayton"), QString(),
                                         qint64(15001200)}};
        // Yes closes the window and writes one REPORT row. The price 15001200 ten-thousandths is
        // the shown $1,500.12, and State is null because the listing was added with an empty
        // state.
        QTest::newRow("yes: archived and removed")
            << Answer::Yes << true << entry
            << QStringLiteral(
                   "The record is successfully added to monthly report and removed from the Real Estate list!")
            << QStringLiteral("Message");
        // No closes the window with a different title, "Record Deleted", and leaves REPORT empty.
        QTest::newRow("no: removed without an entry")
            << Answer::No << true << QList<QVariantList>{}
            << QStringLiteral("The record is successfully deleted from the Real Estate list!")
            << QStringLiteral("Record Deleted");
        // Cancel still shows a second, Ok-only message, but closed is false, so every table must
        // match the snapshot taken before the click.
        QTest::newRow("cancel: nothing written") << Answer::Cancel << false << QList<QVariantList>{}
                                                 << QStringLiteral("Update is canceled!") << QStringLiteral("Message");
    }

    void closingFollowsTheAnswer()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, closed);
        QFETCH(QList<QVariantList>, report);
        QFETCH(QString, message);
        QFETCH(QString, title);

        ProgramFolder folder;
        // The listing the window shows, linked to customer Ann; it is the one closed in the Yes
        // and No rows.
        const qint64 shown = folder.addListing({.type = QStringLiteral("For Rent"),
                                                .address = QStringLiteral("7 Bay Road"),
                                                .state = QString(),
                                                .city = QStringLiteral("Dayton"),
                                                .price = Money::fromTenThousandths(15001234).toColumn()},
                                               {.firstName = QStringLiteral("Ann")});
        // A second listing with customer Bob, which must survive every answer.
        const qint64 other = folder.addListing({}, {.firstName = QStringLiteral("Bob")});
        // A RESIM row plus a real file in the Pictures folder. Both are checked at the end to show
        // that closing touches neither.
        folder.addPictureRecord(shown, QStringLiteral("bay.jpg"));
        QFile picture(QDir(folder.picturesFolder()).filePath(QStringLiteral("bay.jpg")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("picture");
        picture.close();
        // Snapshot taken after every setup write, so the Cancel case compares against exactly what
        // the folder held.
        const auto before = allRows(folder);

        ServiceDoubles doubles;
        // Exactly one answer is queued; the second message is Ok-only and carries no answer to
        // check.
        doubles.messages->answers = {answer};
        DeleteRecord window(nullptr);
        window.show();
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));

        // Two messages in order: the YesNoCancel question, then the Ok outcome whose text and
        // title depend on the answer.
        QCOMPARE(doubles.messages->shown.size(), 2);
        QCOMPARE(doubles.messages->shown[0].text, Question);
        QCOMPARE(doubles.messages->shown[0].title, QStringLiteral("Message"));
        QCOMPARE(doubles.messages->shown[0].buttons, Buttons::YesNoCancel);
        QCOMPARE(doubles.messages->shown[1].text, message);
        QCOMPARE(doubles.messages->shown[1].title, title);
        QCOMPARE(doubles.messages->shown[1].buttons, Buttons::Ok);
        // Checked for every row, Cancel included, so the window hides itself after any answer.
        QVERIFY(!window.isVisible());

        QCOMPARE(folder.rows(QStringLiteral("SELECT DateRemoved, Address, Type, City, State, Price FROM REPORT")),
                 report);
        if (!closed) {
            QCOMPARE(allRows(folder), before);
            return;
        }
        // Only Bob's estate, its link row and Bob remain; Ann goes with her estate.
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID FROM EMLAK")), (QList<QVariantList>{{other}}));
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID FROM MUSTERI_EMLAK")), (QList<QVariantList>{{other}}));
        QCOMPARE(folder.rows(QStringLiteral("SELECT ISIM FROM MUSTERI")),
                 (QList<QVariantList>{{QStringLiteral("Bob")}}));
        // The picture row still points at the removed estate key.
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM")),
                 (QList<QVariantList>{{shown, QStringLiteral("bay.jpg")}}));
        QVERIFY(QFile::exists(picture.fileName()));
    }

    void closesTheEstateTheBarShows()
    {
        ProgramFolder folder;
        const qint64 first = folder.addListing({.address = QStringLiteral("First")});
        folder.addListing({.address = QStringLiteral("Second"), .price = Money::fromUnits(99).toColumn()});
        ServiceDoubles doubles;
        doubles.messages->answers = {Answer::Yes};
        DeleteRecord window(nullptr);
        window.show();
        // Moves the bar to the last listing, so the click must close the shown estate, not the
        // first one.
        KELVORA_DO(ui::click(window, QStringLiteral("btnLast")));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID FROM EMLAK")), (QList<QVariantList>{{first}}));
        QCOMPARE(folder.rows(QStringLiteral("SELECT Address, Price FROM REPORT")),
                 (QList<QVariantList>{{QStringLiteral("Second"), Money::fromUnits(99).tenThousandths()}}));
    }

    // Long values are shown elided with their whole value as the tooltip; the report entry
    // keeps the whole value, not what fits on the screen.
    void longValuesAreElidedAndStoredWhole()
    {
        ProgramFolder folder;
        // 35 and 15 characters are expected to be too wide for their labels, so both must report
        // isElided().
        const QString address(35, u'W');
        const QString state(15, u'W');
        folder.addListing({.address = address, .state = state});
        ServiceDoubles doubles;
        doubles.messages->answers = {Answer::Yes};
        DeleteRecord window(nullptr);
        // Shown and active so the labels have real widths to elide against.
        KELVORA_DO(ui::showActive(window));
        for (const auto &[name, value] : {std::pair{"lblAdress", address}, std::pair{"lblState(1)", state}}) {
            KELVORA_REQUIRE_CHILD(shell::ElidedLabel, label, window, QLatin1String(name));
            QCOMPARE(label->text(), value);
            QVERIFY2(label->isElided(), name);
            // Renders the label before its tooltip is read.
            label->grab();
            QCOMPARE(label->toolTip(), value);
        }
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));
        // REPORT holds all 35 and 15 characters, not the elided text.
        QCOMPARE(folder.rows(QStringLiteral("SELECT Address, State FROM REPORT")),
                 (QList<QVariantList>{{address, state}}));
    }

    // A failure at the last deletion (the customer) undoes the entry and the deletions before it.
    void failureLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("yes") << Answer::Yes;
        QTest::newRow("no") << Answer::No;
    }

    void failureLeavesEverythingAsItWas()
    {
        QFETCH(Answer, answer);
        ProgramFolder folder;
        const qint64 shown = folder.addListing();
        folder.addListing();
        // An existing report entry, so the rollback is also seen to keep rows that were there
        // before.
        folder.addReportEntry(QDate(2005, 1, 2), QStringLiteral("For Sale"), Money::fromUnits(5));
        // Refuses DELETE on MUSTERI, the last of the deletions, so everything written before it
        // must be undone.
        folder.refuseWrites(QStringLiteral("MUSTERI"), QStringLiteral("DELETE"));
        const auto before = allRows(folder);

        ServiceDoubles doubles;
        doubles.messages->answers = {answer};
        DeleteRecord window(nullptr);
        window.show();
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));

        // The question and then the error: no success message follows a failed closing.
        QCOMPARE(doubles.messages->shown.size(), 2);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Error Description: refused"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        // Compared for both Yes and No, so the archive entry and the estate and link deletions are
        // all rolled back.
        QCOMPARE(allRows(folder), before);
        QVERIFY(window.isVisible());
        QCOMPARE(ui::text(window, "lblEmlakNo"), QString::number(shown));

        // Once the refusal is lifted the same window closes the same estate.
        folder.allowWrites(QStringLiteral("MUSTERI"));
        // Refilled because the first click used up the queued answer.
        doubles.messages->answers = {answer};
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));
        QVERIFY(!window.isVisible());
        // The same estate, still shown by the bar, is now gone.
        QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM EMLAK WHERE EMLAK_ID = ?"), {shown}).toInt(), 0);
    }

    // Whatever the answer would have been, a file that cannot be opened is reported before
    // the question, and the window stays open on its estate.
    void unopenableFileIsReportedBeforeTheQuestion()
    {
        KELVORA_FILE_ONLY();
        ProgramFolder folder;
        const qint64 shown = folder.addListing();
        ServiceDoubles doubles;
        doubles.messages->answers = {Answer::Cancel};
        DeleteRecord window(nullptr);
        window.show();
        // Renamed after the window is built, so the window has already loaded its estate when the
        // click finds the file missing.
        QVERIFY(QFile::rename(folder.databaseFile(), folder.databaseFile() + QStringLiteral(".away")));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));

        // Only the error is shown: the question never appears, so the queued Cancel is never used.
        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY2(doubles.messages->last().text.startsWith(QLatin1String("Error Description: ")),
                 qPrintable(doubles.messages->last().text));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QVERIFY(window.isVisible());
        QCOMPARE(ui::text(window, "lblEmlakNo"), QString::number(shown));
    }

    void estateWithoutLinkRowIsClosed()
    {
        ProgramFolder folder;
        // A customer with no link row, which closing an estate must not remove.
        folder.addCustomer({.firstName = QStringLiteral("Nobody's")});
        // An estate with no MUSTERI_EMLAK row; closing it still archives it and removes it.
        folder.addEstate({.address = QStringLiteral("Lone House")});
        ServiceDoubles doubles;
        doubles.messages->answers = {Answer::Yes};
        DeleteRecord window(nullptr);
        window.show();
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));

        // The outcome message, not "Error", so a missing link row is not treated as a failure.
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Message"));
        QVERIFY(!window.isVisible());
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 1);
        QCOMPARE(folder.rows(QStringLiteral("SELECT Address FROM REPORT")),
                 (QList<QVariantList>{{QStringLiteral("Lone House")}}));
    }

    // The program never links two estates to one customer; should a file do so, closing one
    // estate leaves the customer to the other.
    void customerOfAnotherEstateStays()
    {
        ProgramFolder folder;
        const qint64 customer = folder.addCustomer();
        const qint64 first = folder.addEstate();
        const qint64 second = folder.addEstate();
        // Links one customer to both estates by hand, with two link rows in one insert.
        folder.exec(QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?), (?, ?)"),
                    {first, customer, second, customer});
        ServiceDoubles doubles;
        doubles.messages->answers = {Answer::No};
        DeleteRecord window(nullptr);
        // Closes the first estate the window opens on; the window is never shown.
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));
        // Only the second estate's link row is left, and the customer it still points at stays in
        // MUSTERI.
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID, MUSTERI_ID FROM MUSTERI_EMLAK")),
                 (QList<QVariantList>{{second, customer}}));
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 1);
    }

    // The entry keeps the amount the window showed, rounded to the currency's decimals of the
    // user's locale, so a report's rows add up to its totals.
    void reportEntryKeepsTheAmountAsShown_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("stored");
        // 123456789 ten-thousandths is 12345.6789. Two decimals round it to 12345.68 (123456800),
        // and whole yen round it to 12346 (123460000).
        QTest::newRow("dollars: cents") << "en_US" << "$12,345.68" << qint64(123456800);
        QTest::newRow("euros: cents") << "de_DE" << QString::fromUtf8("12.345,68 €") << qint64(123456800);
        QTest::newRow("yen: whole units") << "ja_JP" << QString::fromUtf8("￥12,346") << qint64(123460000);
    }

    void reportEntryKeepsTheAmountAsShown()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        QFETCH(qint64, stored);
        // Overrides the class's regional settings for this test only, so each row formats in its
        // own locale.
        const testsupport::PinnedRegional regional{QLocale(locale)};
        ProgramFolder folder;
        // Three listings: one large amount and two of 1.2345, each shown rounded. Summing the
        // stored rows therefore equals summing the shown amounts, not the raw 2.469 of the two
        // small ones.
        folder.addListing({.price = Money::fromTenThousandths(123456789).toColumn()});
        folder.addListing({.price = Money::fromTenThousandths(12345).toColumn()});
        folder.addListing({.price = Money::fromTenThousandths(12345).toColumn()});
        ServiceDoubles doubles;
        QList<qint64> shownAmounts;
        // A fresh window per closing, each opening on the first remaining estate.
        for (int closing = 0; closing < 3; ++closing) {
            doubles.messages->answers = {Answer::Yes};
            DeleteRecord window(nullptr);
            window.show();
            const QString label = ui::text(window, "lblPrice");
            if (closing == 0)
                QCOMPARE(label, shown);
            // Parses the label back into ten-thousandths; the report rows must equal these
            // exactly.
            shownAmounts.append(shell::Regional::readAmount(label)->tenThousandths());
            KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));
        }

        const auto prices = folder.rows(QStringLiteral("SELECT Price FROM REPORT ORDER BY rowid"));
        QCOMPARE(prices.size(), 3);
        QCOMPARE(prices[0][0].toLongLong(), stored);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(prices[i][0].toLongLong(), shownAmounts[i]);
        // The totals check: the sum of the stored prices equals the sum of what the three windows
        // showed.
        QCOMPARE(folder.scalar(QStringLiteral("SELECT sum(Price) FROM REPORT")).toLongLong(),
                 shownAmounts[0] + shownAmounts[1] + shownAmounts[2]);
    }

    void estateWithoutPriceArchivesNoAmount()
    {
        ProgramFolder folder;
        // A null price shows an empty label and archives a null Price, not zero.
        folder.addListing({.price = QVariant()});
        ServiceDoubles doubles;
        doubles.messages->answers = {Answer::Yes};
        DeleteRecord window(nullptr);
        QCOMPARE(ui::text(window, "lblPrice"), QString());
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
        QVERIFY(folder.scalar(QStringLiteral("SELECT Price FROM REPORT")).isNull());
    }

    void opensFromTheWindowList()
    {
        ProgramFolder folder;
        folder.addListing();
        registerWindows();
        QString opened; // the window is gone once open() returns
        // Replaces the modal run with a capture of the dialog's object name, so open() returns
        // without blocking.
        shell::Windows::setModalRunner([&](QDialog *d) { opened = d->objectName(); });
        QVERIFY(shell::Windows::open(QStringLiteral("DeleteRecord"), nullptr));
        // Restores the default runner and clears the registered windows, so no later test sees
        // this test's setup.
        shell::Windows::setModalRunner({});
        shell::Windows::clear();
        QCOMPARE(opened, QStringLiteral("DeleteRecord"));
    }

    // Keys that do not line up: whichever estate the bar shows, closing it removes that estate,
    // its own link row and its customer, unless the customer still has another estate; every
    // other row stays as it was.
    void closingRemovesTheShownListingByItsOwnKeys_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<qint64>("estate");
        // One row per open listing of ScatteredKeys, once for Yes and once for No.
        for (const auto &[answer, name] : {std::pair{Answer::Yes, "yes"}, std::pair{Answer::No, "no"}}) {
            for (const ScatteredListing &listing : ScatteredKeys::openListings())
                QTest::addRow("%s, estate %lld", name, listing.estate) << answer << listing.estate;
        }
    }

    void closingRemovesTheShownListingByItsOwnKeys()
    {
        QFETCH(Answer, answer);
        QFETCH(qint64, estate);
        ProgramFolder folder;
        const ScatteredKeys keys(folder);
        const ScatteredListing shown = keys.listing(estate);
        // Only the shared customer has another estate, so only then must the customer row survive.
        const bool customerHasAnother = shown.customer == keys.sharedCustomer;
        auto expected = allRows(folder);
        // Reads the first column of a row, which allRows makes EMLAK_ID, the link rowid or
        // MUSTERI_ID depending on the list.
        const auto keyOf = [](const QVariantList &row) { return row.first().toLongLong(); };
        // Builds the expected tables by removing just the shown estate, its own link row by rowid,
        // and its customer unless shared.
        expected[0].removeIf([&](const QVariantList &row) { return keyOf(row) == shown.estate; });
        expected[1].removeIf([&](const QVariantList &row) { return keyOf(row) == shown.linkRow; });
        expected[2].removeIf(
            [&](const QVariantList &row) { return keyOf(row) == shown.customer && !customerHasAnother; });
        // REPORT is split off and checked apart, since a Yes adds a row there instead of removing
        // one.
        const QList<QVariantList> reportBefore = expected.takeLast();

        ServiceDoubles doubles;
        doubles.messages->answers = {answer};
        DeleteRecord window(nullptr);
        window.show();
        KELVORA_DO(stepTo(window, estate));
        // Captured before closing so that the archived price can be formatted back and compared
        // with it.
        const QString shownPrice = ui::text(window, "lblPrice");
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKayitSil")));

        QCOMPARE(doubles.messages->shown.size(), 2);
        // Prints the error text if the closing failed, instead of only a title mismatch.
        QVERIFY2(doubles.messages->last().title != QStringLiteral("Error"), qPrintable(doubles.messages->last().text));
        QVERIFY(!window.isVisible());
        auto after = allRows(folder);
        const QList<QVariantList> reportAfter = after.takeLast();
        QCOMPARE(after, expected);
        // Earlier report rows must be unchanged, whatever the answer.
        QCOMPARE(reportAfter.mid(0, reportBefore.size()), reportBefore);
        if (answer == Answer::No) {
            QCOMPARE(reportAfter.size(), reportBefore.size());
            return;
        }
        QCOMPARE(reportAfter.size(), reportBefore.size() + 1);
        // Skips rowid and DateRemoved to reach the four text columns in the order allRows selects
        // them.
        const QVariantList entry = reportAfter.last().mid(2, 4); // Address, Type, City, State
        QCOMPARE(entry, (QVariantList{shown.estateRow.address, shown.estateRow.type, shown.estateRow.city,
                                      shown.estateRow.state}));
        const auto price = Money::fromColumn(reportAfter.last().last());
        QVERIFY(price.has_value());
        // Formatting the stored amount in the pinned locale gives back the label's text, so the
        // entry holds the shown, rounded amount.
        QCOMPARE(shell::Regional::currencyText(*price), shownPrice);
    }
};

// Registers the test class with the project's runner; the next line registers it a second time
// under the server variant.
KELVORA_TEST(DeleteRecordTest)
KELVORA_TEST_ON_SERVER(DeleteRecordTest)
#include "tst_DeleteRecord.moc"
