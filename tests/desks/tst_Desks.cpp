/*
 * Tests how Edit Record, the closing window and the picture upload of one desk behave when a
 * second connection changes or closes the listing between this desk's read and its write. Each
 * test builds a ProgramFolder with one or two listings and ServiceDoubles that record shown
 * messages and hold queued answers, then opens the window and makes it read the listing. OtherDesk
 * then writes through its own named connection, and allRows takes a snapshot of every table. Only
 * after that does the test act in the window. A refused action must show one fixed message, leave
 * the snapshot unchanged and leave no transaction open, while an accepted one must keep both
 * desks' writes.
 */
#include "Doubles.h"
#include "ProgramFolder.h"
#include "PostgresCluster.h"
#include "TestEngine.h"

#include "closing/DeleteRecord.h"
#include "pictures/UploadPicture.h"
#include "records/EditRecord.h"
#include "shell/Regional.h"
#include "store/Database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using shell::Answer;
using store::Money;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;

namespace {

// The exact text a refused Update or Close must show, compared character for character, so a
// change of wording in the windows has to be made here too.
const QString Changed = QStringLiteral("This listing was changed at another desk. The window now shows what is stored; "
                                       "make your changes again if they are still needed.");
// Expected for any action on a listing whose EMLAK row another desk has deleted, including a
// second close of the same listing.
const QString Closed =
    QStringLiteral("This listing no longer exists: it was closed at another desk. Nothing was saved.");

// Another desk: its own connection to the same database file, or to the same server database,
// writing as another Kelvora would, between this desk's read of a listing and its write.
class OtherDesk {
public:
    // Opens a second named connection, so its writes commit apart from the connection the windows
    // use: on the server it takes the shared cluster's address, otherwise it opens the folder's
    // database file. A failed open throws, which ends the test instead of letting it pass with no
    // other desk.
    explicit OtherDesk(const ProgramFolder &folder)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            testsupport::onServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), Name);
        if (testsupport::onServer()) {
            testsupport::PostgresCluster::shared().address().applyTo(db);
        } else {
            db.setDatabaseName(folder.databaseFile());
        }
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    // Only drops the named connection; every QSqlDatabase and QSqlQuery made from it here is a
    // local that has already gone by then.
    ~OtherDesk() { QSqlDatabase::removeDatabase(Name); }

    // Runs one statement on the other desk's connection and binds `values` by position in their
    // order. It throws with the statement and the driver's error, so a failed setup cannot be
    // mistaken for a refusal by this desk.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(QSqlDatabase::database(Name));
        // A server prepares no BEGIN or COMMIT: a statement without values runs as it is.
        const bool ran = values.isEmpty() ? query.exec(sql) : query.prepare(sql) && [&] {
            // Reached only when prepare succeeded, because the && skips this lambda otherwise, so
            // no value is bound to a failed statement.
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values.at(i));
            return query.exec();
        }();
        if (!ran)
            throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
    }

    // What closing the listing at that desk does: with a report entry when `archived`.
    void close(qint64 estate, bool archived)
    {
        // Does the whole close as one transaction; SQLite's BEGIN IMMEDIATE takes the write lock
        // at once, so this desk cannot write between the report copy and the deletes.
        const bool server = testsupport::onServer();
        exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
        // The report row copies address, type, city, state and price from the listing, so it must
        // run before the listing is deleted; the date literal differs only because the server
        // needs a typed DATE.
        if (archived)
            exec(QStringLiteral("INSERT INTO REPORT (DateRemoved, Address, Type, City, State, Price) "
                                "SELECT %1, ADRES, EMLAKTIPI, ILCE, IL, FIYATI FROM EMLAK WHERE EMLAK_ID = ?")
                     .arg(server ? QStringLiteral("DATE '2005-03-14'") : QStringLiteral("'2005-03-14'")),
                 {estate});
        // Customers are found only through their link rows, so they are deleted before the links
        // in MUSTERI_EMLAK are.
        exec(QStringLiteral("DELETE FROM MUSTERI WHERE MUSTERI_ID IN "
                            "(SELECT MUSTERI_ID FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?)"),
             {estate});
        exec(QStringLiteral("DELETE FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?"), {estate});
        // The listing row goes last, after every row that refers to it.
        exec(QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID = ?"), {estate});
        exec(QStringLiteral("COMMIT"));
    }

private:
    // One fixed name, so only one OtherDesk may live at a time; adding a connection under the same
    // name would replace the first one.
    inline static const QString Name = QStringLiteral("other desk");
};

// Everything a window of this desk could write, as the file holds it.
QList<QList<QVariantList>> allRows(ProgramFolder &folder)
{
    // Reads the five tables in a fixed order; the link and report tables have no key column here,
    // so they are ordered by rowid and include it. Two snapshots are equal only when no window
    // wrote anything in between.
    return {folder.rows(QStringLiteral("SELECT * FROM EMLAK ORDER BY EMLAK_ID")),
            folder.rows(QStringLiteral("SELECT rowid, * FROM MUSTERI_EMLAK ORDER BY rowid")),
            folder.rows(QStringLiteral("SELECT * FROM MUSTERI ORDER BY MUSTERI_ID")),
            folder.rows(QStringLiteral("SELECT * FROM RESIM ORDER BY ID")),
            folder.rows(QStringLiteral("SELECT rowid, * FROM REPORT ORDER BY rowid"))};
}

// Finds a child by type and object name and throws instead of returning null, so a renamed control
// fails the test with its name instead of crashing it.
template <class T = QWidget>
T *control(const QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        throw std::runtime_error(("no control " + name).toStdString());
    return found;
}

QString labelText(const QWidget &window, const QString &name)
{
    return control<QLabel>(window, name)->text();
}

// Sends a real left click, so a disabled button ignores it as it would for a user.
void click(const QWidget &window, const QString &name)
{
    QTest::mouseClick(control<QAbstractButton>(window, name), Qt::LeftButton);
}

// Focus and selectAll make the typed text replace what the box held instead of being added to it.
void typeInto(const QWidget &window, const QString &name, const QString &typed)
{
    auto *box = control<QLineEdit>(window, name);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
}

// Shows Edit Record and waits until it is the active window, so focus and key input act on it as
// for a user; throws if it never becomes active.
std::unique_ptr<EditRecord> openEditRecord()
{
    auto window = std::make_unique<EditRecord>();
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        throw std::runtime_error("the window did not become active");
    return window;
}

// One frame of Edit Record: its Edit and Update buttons, the title another desk's change is
// told under (the same in every frame), and a text box of it with the stored value it saves.
struct Frame {
    const char *edit;
    const char *update;
    // The title expected for another desk's change; all three frames give the same one.
    const char *failureTitle;
    const char *box;
    // A query for the stored value the box saves, read with scalar; it has no WHERE and relies on
    // the folder holding just the listing and customer the test added.
    const char *typedColumn;
};
// Object names of each frame's Edit button, Update button and text box; a renamed one shows up as
// a thrown "no control" error.
const Frame EstateFrame{"cmdEditEstate", "cmdEstateUpdate", "Error", "txtEstateAdress", "SELECT ADRES FROM EMLAK"};
const Frame ConditionsFrame{"cmdEditConditions", "cmdConditionsUpdate", "Error", "txtConditionsInfo",
                            "SELECT ACIKLAMA FROM EMLAK"};
const Frame CustomerFrame{"cmdEditCustomer", "cmdCustomerUpdate", "Error", "txtIsim", "SELECT ISIM FROM MUSTERI"};

} // namespace

// Registers Frame with the meta-type system, so a QTest data column can hold it and QFETCH can
// copy it out.
Q_DECLARE_METATYPE(Frame)

class DesksTest : public QObject {
    Q_OBJECT
private slots:
    // Fixes the locale and today's date, so a price of 2500 units shows as $2,500.00 whatever the
    // machine's settings are.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        shell::Regional::setToday(QDate(2005, 3, 15));
    }
    // Resets the fixed date with a null QDate once every test has run.
    void cleanupTestCase() { shell::Regional::setToday(QDate()); }

    // The other desk saves a change of the listing while this desk edits a frame of it. A
    // change of what the frame shows refuses this desk's Update, which then shows the stored
    // values; a change of another frame is kept beside this desk's Update.
    void updateAfterAnotherDesksChange_data()
    {
        // The first four rows change a column the edited frame shows and expect a refusal; the
        // last two change the same price or phone from another frame and expect both writes to be
        // kept.
        QTest::addColumn<Frame>("frame");
        QTest::addColumn<QString>("otherColumn"); // TABLE.COLUMN the other desk changes
        QTest::addColumn<QVariant>("otherValue");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<bool>("refused");
        // In column form this is what the price label shows as $2,500.00 under the locale set in
        // initTestCase.
        const QVariant price = Money::fromUnits(2500).toColumn();
        const QVariant phone = QStringLiteral("555-0999");
        QTest::newRow("estate, its address changed") << EstateFrame << "EMLAK.ADRES" << QVariant("1 Other Desk Road")
                                                     << "lblEstateAdress" << "1 Other Desk Road" << true;
        QTest::newRow("estate, its type changed")
            << EstateFrame << "EMLAK.EMLAKTIPI" << QVariant("For Rent") << "lblEstateType" << "For Rent" << true;
        QTest::newRow("conditions, the price changed")
            << ConditionsFrame << "EMLAK.FIYATI" << price << "lblConditionsPrice" << "$2,500.00" << true;
        QTest::newRow("customer, a phone changed")
            << CustomerFrame << "MUSTERI.TELEFON1" << phone << "lblPhone1" << "555-0999" << true;
        QTest::newRow("estate, the customer's phone changed")
            << EstateFrame << "MUSTERI.TELEFON1" << phone << "lblPhone1" << "555-0999" << false;
        QTest::newRow("customer, the price changed")
            << CustomerFrame << "EMLAK.FIYATI" << price << "lblConditionsPrice" << "$2,500.00" << false;
    }

    void updateAfterAnotherDesksChange()
    {
        QFETCH(Frame, frame);
        QFETCH(QString, otherColumn);
        QFETCH(QVariant, otherValue);
        QFETCH(QString, label);
        QFETCH(QString, shownAfter);
        QFETCH(bool, refused);
        // Splits "TABLE.COLUMN", e.g. "EMLAK.FIYATI", into "EMLAK" and "FIYATI" for the UPDATE and
        // the check after it.
        const auto [otherTable, otherName] = std::pair{otherColumn.section('.', 0, 0), otherColumn.section('.', 1)};
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        auto window = openEditRecord();
        // Edit and typing come before the other desk's write, so the frame holds values read
        // before the change; a change made before Edit would simply be read.
        click(*window, QLatin1String(frame.edit));
        typeInto(*window, QLatin1String(frame.box), QStringLiteral("Typed"));

        OtherDesk otherDesk(folder);
        // No WHERE, so every row of the table changes, which here is the single listing or its
        // customer.
        otherDesk.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(otherTable, otherName), {otherValue});
        // A refused Update must leave every table exactly as this snapshot holds it.
        const auto otherDesksRows = allRows(folder);
        click(*window, QLatin1String(frame.update));

        // Both outcomes return the window to Display mode; only the label and the messages tell
        // them apart.
        QCOMPARE(window->mode(), EditRecord::Mode::Display);
        QCOMPARE(labelText(*window, label), shownAfter);
        if (refused) {
            QCOMPARE(doubles.messages->shown.size(), 1);
            QCOMPARE(doubles.messages->last().text, Changed);
            QCOMPARE(doubles.messages->last().title, QLatin1String(frame.failureTitle));
            QCOMPARE(allRows(folder), otherDesksRows);
            // A refusal must also end any transaction it began, or the next write on this
            // connection would run inside it.
            QVERIFY(!store::Database::inTransaction());
            return;
        }
        // A kept change shows no message at all; QFAIL prints the one that appeared.
        if (!doubles.messages->isEmpty())
            QFAIL(qPrintable(doubles.messages->last().text));
        // Both writes survive: the text typed at this desk and the other desk's value in another
        // frame.
        QCOMPARE(folder.scalar(QLatin1String(frame.typedColumn)).toString(), QStringLiteral("Typed"));
        QCOMPARE(folder.scalar(QStringLiteral("SELECT %2 FROM %1").arg(otherTable, otherName)), otherValue);
    }

    // The other desk closes the listing this desk shows: this desk's Update, Close or Upload
    // says so, writes nothing (no copied picture either) and shows the next listing, if any.
    void actionOnAListingClosedAtAnotherDesk_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("lastListing");
        // Six actions, each run once with a second listing and once as the only listing, make
        // twelve rows with the same title.
        const char *const actions[] = {"estate update",   "conditions update", "customer update",
                                       "close, archived", "close, removed",    "upload"};
        for (const bool last : {false, true}) {
            for (const char *action : actions) {
                QTest::addRow("%s%s", action, last ? ", the last listing" : "")
                    << action << "Error" << last; // one title for another desk's change
            }
        }
    }

    void actionOnAListingClosedAtAnotherDesk()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        QFETCH(bool, lastListing);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 shown = folder.addListing();
        // The second listing's key is the number the window should show after the refusal; with no
        // second listing an empty label is expected.
        const QString next = lastListing ? QString() : QString::number(folder.addListing());
        // A real 40 by 30 PNG in its own temporary folder gives Upload a file to copy; the
        // pictures folder must still be empty at the end.
        QTemporaryDir source;
        const QString picture = source.filePath(QStringLiteral("house1.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));

        std::unique_ptr<QDialog> window;
        std::function<void()> act;
        // Each branch opens its window and builds `act`, the single step taken after the other
        // desk closes the listing, so every window has read the listing first.
        if (action.endsWith(QLatin1String("update"))) {
            auto edit = openEditRecord();
            const Frame frame = action.startsWith(QLatin1String("estate"))       ? EstateFrame
                                : action.startsWith(QLatin1String("conditions")) ? ConditionsFrame
                                                                                 : CustomerFrame;
            click(*edit, QLatin1String(frame.edit));
            typeInto(*edit, QLatin1String(frame.box), QStringLiteral("Typed"));
            // Takes the raw pointer, because `window` takes ownership on the next line and
            // outlives act().
            act = [frame, w = edit.get()] { click(*w, QLatin1String(frame.update)); };
            window = std::move(edit);
        } else if (action.startsWith(QLatin1String("close"))) {
            // The close window asks whether to archive; Yes is queued for an archived close and No
            // for a removal.
            doubles.messages->answers = {action.endsWith(QLatin1String("archived")) ? Answer::Yes : Answer::No};
            window = std::make_unique<DeleteRecord>(nullptr);
            act = [w = window.get()] { click(*w, QStringLiteral("cmdKayitSil")); };
        } else {
            auto upload = std::make_unique<UploadPicture>(nullptr);
            upload->chooseFile(picture);
            // The preview is read off the window's thread; the user sees it before Save.
            const auto *preview = upload->findChild<QLabel *>(QStringLiteral("imgSmall"));
            QVERIFY(preview);
            // Waits up to 30 seconds for the preview to leave its loading text, so Save does not
            // run before the background read is done.
            QVERIFY(QTest::qWaitFor([preview] { return preview->text() != QStringLiteral("Loading…"); }, 30000));
            act = [w = upload.get()] { w->save(); };
            window = std::move(upload);
        }
        // Every window must show the listing about to be closed before the other desk acts.
        QCOMPARE(labelText(*window, QStringLiteral("lblEmlakNo")), QString::number(shown));

        // Closes without a report entry; the temporary OtherDesk is destroyed at the end of this
        // statement, which frees its connection name.
        OtherDesk(folder).close(shown, false);
        const auto otherDesksRows = allRows(folder);
        act();

        QCOMPARE(doubles.messages->last().text, Closed);
        QCOMPARE(doubles.messages->last().title, title);
        QCOMPARE(allRows(folder), otherDesksRows);
        // A refused Upload must not have copied the chosen picture.
        QVERIFY(QDir(folder.picturesFolder()).isEmpty());
        QVERIFY(!store::Database::inTransaction());
        // Rejected is the result of a dialog that was never accepted, so this shows the window did
        // not close itself.
        QCOMPARE(window->result(), int(QDialog::Rejected)); // still open
        // After the refusal the window moves on to the next listing, or shows an empty number when
        // there was none.
        QCOMPARE(labelText(*window, QStringLiteral("lblEmlakNo")), next);
    }

    // The other desk changes what Sold or Rented shows of the listing before this desk closes
    // it: the closing is refused as an Update is (the report entry would keep a price or an
    // address no longer stored), and the window shows the stored listing.
    void closingAListingChangedAtAnotherDeskIsRefused_data()
    {
        QTest::addColumn<bool>("archived");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shownAfter");
        const QVariant price = Money::fromUnits(2500).toColumn();
        for (const bool archived : {true, false}) {
            const char *closing = archived ? "archived" : "removed";
            QTest::addRow("%s, the price changed", closing)
                << archived << "FIYATI" << price << "lblPrice" << "$2,500.00";
            QTest::addRow("%s, the address changed", closing)
                << archived << "ADRES" << QVariant("1 Other Desk Road") << "lblAdress" << "1 Other Desk Road";
        }
    }

    void closingAListingChangedAtAnotherDeskIsRefused()
    {
        QFETCH(bool, archived);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, label);
        QFETCH(QString, shownAfter);
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        // Queued before the click, which asks whether to archive.
        doubles.messages->answers = {archived ? Answer::Yes : Answer::No};
        // Built before the other desk's change, so the values it shows are the old ones.
        DeleteRecord window(nullptr);

        // No WHERE: with one listing in the folder this changes that listing's price or address.
        OtherDesk(folder).exec(QStringLiteral("UPDATE EMLAK SET %1 = ?").arg(column), {value});
        const auto otherDesksRows = allRows(folder);
        click(window, QStringLiteral("cmdKayitSil"));

        QCOMPARE(doubles.messages->last().text, Changed);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(allRows(folder), otherDesksRows);
        QVERIFY(!store::Database::inTransaction());
        QCOMPARE(window.result(), int(QDialog::Rejected)); // still open
        // The label now shows the stored value, e.g. $2,500.00 for a price of 2500 units.
        QCOMPARE(labelText(window, label), shownAfter);
    }

    // Both desks close the same listing for the monthly report: one report entry, the first desk's.
    void closingTwiceMakesOneReportEntry()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        doubles.messages->answers = {Answer::Yes};
        DeleteRecord window(nullptr);

        // The other desk archives first and writes the only report row.
        OtherDesk(folder).close(estate, true);
        const auto otherDesksReport = folder.rows(QStringLiteral("SELECT * FROM REPORT"));
        QCOMPARE(otherDesksReport.size(), 1);
        // This desk's archive then finds the listing gone and must add no second report row.
        click(window, QStringLiteral("cmdKayitSil"));

        QCOMPARE(doubles.messages->last().text, Closed);
        QCOMPARE(folder.rows(QStringLiteral("SELECT * FROM REPORT")), otherDesksReport);
        // The listing stays deleted, as the other desk left it.
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }
};

// Registered through both macros; the server one is the only place onServer() can decide which
// branches OtherDesk takes.
KELVORA_TEST(DesksTest)
KELVORA_TEST_ON_SERVER(DesksTest)
#include "tst_Desks.moc"
