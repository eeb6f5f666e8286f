/*
 * Drives the real estate program's windows the way a random user would under Qt Test, and after
 * every step compares what windows, message boxes, the database and the pictures folder hold
 * against a UserModel of what the user did. Session::run seeds one Dice per step from the run's
 * seed, lets step() roll an action, and each action opens its window, types and clicks through the
 * ui helpers, answers modal dialogs through a modal runner, and updates the model. Any StepFailed
 * or std::exception ends the run with a Fault holding the seed, the step number and every step's
 * log line. On a server database an OtherDesk connection changes, closes or adds listings behind
 * the program's back. shrink replays a fault with steps left out to find a shorter run that still
 * fails the same way.
 */
#include "RandomUser.h"

#include "Doubles.h"
#include "PinnedRegional.h"
#include "PostgresCluster.h"
#include "ProgramFolder.h"
#include "Typing.h"
#include "Ui.h"
#include "UserModel.h"

#include "app/MainForm.h"
#include "app/WindowList.h"
#include "browse/ListingBrowser.h"
#include "closing/DeleteRecord.h"
#include "pictures/RemovePicture.h"
#include "pictures/UploadPicture.h"
#include "records/EditRecord.h"
#include "records/NewRecord.h"
#include "report/MonthlyReport.h"
#include "search/SearchRecords.h"
#include "shell/FileDialogs.h"
#include "shell/Regional.h"
#include "shell/Windows.h"
#include "store/Database.h"
#include "store/SearchKeys.h"
#include "TestEngine.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextBoundaryFinder>
#include <QTreeView>
#include <algorithm>
#include <limits>
#include <memory>

using store::Money;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace randomuser {

namespace {

// Type names as the program shows and stores them; the model's listing.type is always one of these
// two, and each window's option index is mapped onto them.
const QString ForRent = QStringLiteral("For Rent");
const QString ForSale = QStringLiteral("For Sale");
// Title of the program's warning boxes, expected after refused entries in New Record, Edit Record
// and Remove Picture.
const QString Warning = QStringLiteral("Warning!");
// Error text expected when a window saves over a listing another desk changed after the window
// read it; the edit and closing steps expect it under the title Error.
const QString ChangedAtAnotherDesk = QStringLiteral(
    "This listing was changed at another desk. The window now shows what is stored; make your changes again if "
    "they are still needed.");
// Error text expected when the listing a window still shows was deleted at another desk before the
// window saved.
const QString ClosedAtAnotherDesk =
    QStringLiteral("This listing no longer exists: it was closed at another desk. Nothing was saved.");

// A step that found the program wrong ends the run with this.
struct StepFailed {
    // Becomes the Fault's text; shrink compares its first 24 characters to tell one failure from
    // another.
    QString what;
};

// Throws rather than returns, so a helper deep inside a step can end the whole step; Session::run
// catches it and files the fault with the step's log so far.
[[noreturn]] void fail(const QString &what)
{
    throw StepFailed{what};
}

// Turns a failed ui action into a step failure carrying the helper's own explanation.
void require(const ui::Done &done)
{
    if (!done)
        fail(done.failure());
}

// Looks up a child widget of type T by object name; a missing control ends the step with a message
// naming the window, the name and the Qt class wanted, so callers use the pointer without a null
// check.
template <class T>
T *control(const QWidget &window, const QString &name)
{
    T *found = ui::child<T>(window, name);
    if (!found)
        fail(ui::noChild(window, name, T::staticMetaObject.className()));
    return found;
}

// Compares what a widget shows with the model's text; `what` names the window and field so a
// failure points straight at it.
void same(const QString &what, const QString &shown, const QString &expected)
{
    if (shown != expected)
        fail(QStringLiteral("%1 shows \"%2\", expected \"%3\"").arg(what, shown, expected));
}

// An amount as en_US writes it in its currency format: $1,234.50.
QString dollars(Money amount)
{
    // Rounds to whole cents first; the units are then split into groups of three from the right.
    // Example: 1234567.50 gives cents 123456750, units "1234567", commas inserted at positions 4
    // then 1, and the result "$1,234,567.50".
    const qint64 cents = amount.roundedToDecimals(2);
    QString units = QString::number(cents / 100);
    for (int i = int(units.size()) - 3; i > 0; i -= 3)
        units.insert(i, QLatin1Char(','));
    // The cents are padded to two digits, so 3 cents give ".03".
    return QStringLiteral("$%1.%2").arg(units).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// The Money type's own plain form: used where a number is compared or written rather than a
// currency text, as in the database check and the exported file.
QString plain(Money amount)
{
    return amount.toPlainString();
}

// ---- texts a user types -----------------------------------------------------------------

const QStringList Words{
    QStringLiteral("Oak"),     QStringLiteral("Elm"),    QStringLiteral("Maple"),   QStringLiteral("Street"),
    QStringLiteral("Road"),    QStringLiteral("Austin"), QStringLiteral("Dallas"),  QStringLiteral("Texas"),
    QStringLiteral("Ohio"),    QStringLiteral("John"),   QStringLiteral("Mary"),    QStringLiteral("Smith"),
    QStringLiteral("12"),      QStringLiteral("4B"),     QStringLiteral("O'Brien"), QStringLiteral("İstanbul"),
    QStringLiteral("Kadıköy"), QStringLiteral("Straße"), QStringLiteral("Ørsted"),  QStringLiteral("Łódź"),
    QStringLiteral("Ζωή"),     QStringLiteral("東京"),   QStringLiteral("Åsa"),     QStringLiteral("Çağrı"),
    QStringLiteral("ığdır"),   QStringLiteral("🏠"),     QStringLiteral("🇹🇷"),      QStringLiteral("José"),
    QStringLiteral("Ñandú"),   QStringLiteral("%_"),     QStringLiteral("\"x\""),   QStringLiteral("Δ-7")};

// Counts Unicode code points, not UTF-16 units: an emoji outside the basic plane is one character
// here but two QChars. Every box limit and the last-name rule in this file are weighed in this
// unit.
int characters(const QString &text)
{
    return int(text.toUcs4().size());
}

// The text as a box of `limit` characters takes it pasted: whole graphemes while they fit.
QString fitted(const QString &text, int limit)
{
    // Walks grapheme boundaries and keeps a grapheme only while the code points so far still fit,
    // so a flag or an accented cluster is never split. Example: "Oak 🇹🇷" with limit 4 keeps O, a,
    // k and the space (4); the flag's 2 code points would make 6, so the result is "Oak ".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    int kept = 0;
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        const int end = int(graphemes.position());
        const int size = characters(text.mid(start, end - start));
        if (count + size > limit)
            break;
        count += size;
        kept = end;
        start = end;
    }
    // `kept` is a UTF-16 position, the end of the last whole grapheme that fit; when the first
    // grapheme alone is too long the result is empty.
    return text.left(kept);
}

// Every random choice of a step goes through one Dice seeded from the run's own Dice, so a step
// repeats the same draws from its seed alone.
class Dice {
public:
    explicit Dice(quint64 seed)
        : m_rng(seed)
    {}
    // A uniform draw in 0..n-1; zero or a negative n gives 0 without drawing at all.
    int below(int n) { return n <= 0 ? 0 : int(m_rng.bounded(n)); }
    // True for `percent` of the hundred outcomes: chance(30) holds when the draw is 0..29.
    bool chance(int percent) { return below(100) < percent; }
    // Draws one item uniformly; the list must not be empty, since at() is called with index 0
    // then.
    template <class T>
    const T &pick(const QList<T> &items)
    {
        return items.at(below(int(items.size())));
    }
    // A fresh 64-bit value; Session::run uses it to seed each step's own Dice.
    quint64 next() { return m_rng.generate64(); }

    // Words up to `limit` characters; empty now and then.
    QString text(int limit)
    {
        // One text in twenty is empty, to exercise empty boxes and empty search keywords.
        if (chance(5))
            return {};
        // Aims at a length of 1..limit and makes eight tries to add a word without passing it; a
        // word that would pass it is skipped, never cut. Example: wanted 10 adds "Oak" (3), then
        // "Oak Elm" (7), then skips "Oak Elm Road" (12).
        const int wanted = 1 + below(limit);
        QString text;
        for (int tries = 0; tries < 8; ++tries) {
            const QString word = pick(Words);
            const QString longer = text.isEmpty() ? word : text + QLatin1Char(' ') + word;
            if (characters(longer) > wanted)
                continue;
            text = longer;
        }
        // If every word drawn was longer than `wanted`, the single letter keeps the text nonempty
        // and within any limit of at least 1.
        return text.isEmpty() ? QStringLiteral("A") : text;
    }
    // A text longer than `limit`.
    QString tooLong(int limit)
    {
        // Adds words until the code-point count passes the limit, so the result is always at least
        // one character too long and ends on a whole word.
        QString text = pick(Words);
        while (characters(text) <= limit)
            text += QLatin1Char(' ') + pick(Words);
        return text;
    }
    Money price()
    {
        // Three sizes: one price in ten is below 100 units, half of the rest below five million,
        // the others a multiple of 1000 below one billion; the second chance is drawn only when
        // the first fails.
        const qint64 units = chance(10) ? below(100) : chance(50) ? below(5000000) : qint64(below(1000000)) * 1000;
        // Half the prices are whole units; the rest carry 0..99 cents.
        const qint64 cents = chance(50) ? 0 : below(100);
        // Each cent is 100 ten-thousandths, so 12 units and 5 cents become 12 × Money::Scale +
        // 500.
        return Money::fromTenThousandths(units * Money::Scale + cents * 100);
    }
    // The price as a user may type it in en_US.
    QString priceText(Money amount)
    {
        // Four ways of typing the same amount: the plain number, the currency text without its
        // dollar sign but with group commas, the full currency text, and the plain number with
        // spaces around it. New Record expects each to come back as the same currency text.
        switch (below(4)) {
        case 0:
            return plain(amount);
        case 1:
            return dollars(amount).mid(1);
        case 2:
            return dollars(amount);
        default:
            return QStringLiteral(" %1 ").arg(plain(amount));
        }
    }

private:
    // Seeded once in the constructor; every later draw follows from that seed alone.
    QRandomGenerator64 m_rng;
};

// ---- the session ------------------------------------------------------------------------

// Types `text` into the box as a user does: the box emptied, then one key per character;
// a text beyond the box's limit is pasted, as it mostly arrives.
void typeText(QWidget &window, const QString &name, const QString &text, bool paste = false)
{
    // Select-all and Delete empty the box through key events, so the program's own key handling
    // sees the clearing as it would from a user.
    auto *box = control<QLineEdit>(window, name);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // A paste hands the box the whole text in one call; typed text goes in one key per character.
    if (paste)
        testsupport::pasteText(box, text);
    else
        testsupport::typeCharacters(box, text);
}

// Declared ahead because newKey uses the QVariant form before either is defined further down.
QString describeRows(const QList<QVariantList> &rows);
QString describeRows(const QList<QStringList> &rows);

// One expected message box, text first and title second, as the initializer lists given to
// expectMessages write them.
struct Shown {
    QString text;
    QString title;
};

// Another desk: a connection of its own to the same server database, writing as another
// Kelvora does (search keys included: a desk never leaves them cleared on a server).
class OtherDesk {
public:
    // Opens its own named PostgreSQL connection to the shared test cluster; a failed open throws
    // std::runtime_error with the driver's error text, so the Session is never built without it.
    OtherDesk()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
        testsupport::PostgresCluster::shared().address().applyTo(db);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
    }
    // The constructor's QSqlDatabase handle and every query of exec are gone by now, so removing
    // the named connection leaves no handle on it.
    ~OtherDesk() { QSqlDatabase::removeDatabase(Name); }
    OtherDesk(const OtherDesk &) = delete;
    OtherDesk &operator=(const OtherDesk &) = delete;

    // Runs one statement on this desk's connection and gives the first column of the first row, or
    // an invalid QVariant when no row comes back; values bind by position to the ? marks.
    QVariant exec(const QString &sql, const QVariantList &values = {})
    {
        QVariant first;
        {
            // The query lives in its own block so it is destroyed before the function returns,
            // leaving no open query on the connection between statements.
            QSqlQuery query(QSqlDatabase::database(Name));
            // The server prepares no BEGIN or COMMIT: a statement without values runs as it is.
            const bool ran = values.isEmpty() ? query.exec(sql) : query.prepare(sql) && [&] {
                for (int i = 0; i < values.size(); ++i)
                    query.bindValue(i, values.at(i));
                return query.exec();
            }();
            // A failure throws std::runtime_error with the statement and the server's error text,
            // which Session::run files as the step's fault.
            if (!ran)
                throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
            if (query.next())
                first = query.value(0);
        }
        return first;
    }

private:
    // The connection name under which Qt's SQL layer keeps this desk's connection apart from the
    // program's own.
    inline static const QString Name = QStringLiteral("random user's other desk");
};

class Session {
public:
    // Pins the regional settings to US English and to the same date m_today starts at, so currency
    // texts and report dates agree with the model's.
    explicit Session(const Settings &settings)
        : m_settings(settings)
        , m_regional(QLocale(QLocale::English, QLocale::UnitedStates), QDate(2024, 1, 15))
        , m_today(2024, 1, 15)
    {
        registerWindows(); // the windows other windows open by name
        // Only a server database can be shared by two desks, so the other desk exists only then;
        // each call that reaches m_otherDesk sits behind an onServer() check.
        if (testsupport::onServer())
            m_otherDesk = std::make_unique<OtherDesk>();
    }
    // The windows registered by name in the constructor are cleared when the session ends.
    ~Session() { shell::Windows::clear(); }

    Tally run();

private:
    void step(Dice &dice);
    void log(const QString &line);

    // steps
    void newRecord(Dice &dice);
    void newRecordRefused(Dice &dice);
    void browse(Dice &dice);
    void editRecord(Dice &dice);
    void closeListing(Dice &dice);
    void search(Dice &dice);
    void monthlyReport(Dice &dice);
    void dayPasses(Dice &dice);
    void uploadPicture(Dice &dice);
    void removePicture(Dice &dice);
    void backUpNow(Dice &dice);
    void restore(Dice &dice);
    void exportList(Dice &dice);
    // Another desk on the same server database, between this desk's steps or while one of its
    // windows shows a listing.
    void otherDesk(Dice &dice);
    // What the other desk did to a listing a window of this desk shows; the error that window must
    // then show depends on it.
    enum class DeskAction { Change, Close };
    DeskAction otherDeskActsOn(qint64 estateId, Dice &dice);
    void otherDeskChanges(qint64 estateId, Dice &dice);
    void otherDeskCloses(qint64 estateId, bool archived);
    void otherDeskAdds(Dice &dice);

    // helpers
    Customer typeCustomer(QWidget &window, Dice &dice, bool lastNameUnlimited = false);
    Customer pickCustomer(QWidget &window, const QString &button, Dice &dice);
    // Moves a window's record bar to an estate; `label` names the field that shows the current
    // key.
    void stepTo(QWidget &window, qint64 estateId, const QString &label = QStringLiteral("lblEmlakNo"));
    void expectMessages(const QList<Shown> &expected);
    qint64 newKey(const QString &column, qint64 last);
    QList<QStringList> listRows(QTreeView *list);
    QStringList searchRow(const Listing &listing);
    void clickHeader(QTreeView *list, int section);

    // checks
    void checkDatabase();
    void checkInvariants();
    void checkPictures();
    void count() { ++m_tally.checks; }

    // Held by reference: the caller's Settings must outlive the session.
    const Settings &m_settings;
    // The program's folder and database under test; the checks query it directly and restore
    // reopens it.
    ProgramFolder m_folder;
    // Test doubles of the program's services; their message recorder holds each box shown and the
    // answers the next questions get.
    ServiceDoubles m_doubles;
    testsupport::PinnedRegional m_regional;
    // The date the model stamps on closings, kept equal to the program's today by dayPasses.
    QDate m_today;
    // What the user has done so far, as the program should hold it; every check compares against
    // it.
    UserModel m_model;
    // Counts steps and checks, and carries the fault, if any, that ended the run.
    Tally m_tally;
    // The log line of each finished step, prefixed by its number; a Fault carries the whole list.
    QStringList m_steps;
    // Log of the running step, built by log() and filed in m_steps once the step ends.
    QString m_current;
    QTemporaryDir m_sources;                        // the user's own picture files, to upload; backups and exports
    QList<std::pair<QString, UserModel>> m_backups; // each backup made, with what it holds
    std::unique_ptr<OtherDesk> m_otherDesk;
};

void Session::log(const QString &line)
{
    // Parts of a step's log are joined with semicolons, so one line tells the whole step.
    m_current += (m_current.isEmpty() ? QString() : QStringLiteral("; ")) + line;
}

Tally Session::run()
{
    // The run stops at maxSteps when that is zero or more, or when the time budget runs out,
    // whichever comes first.
    QElapsedTimer clock;
    clock.start();
    Dice runDice(m_settings.seed);
    for (int number = 1;; ++number) {
        if (m_settings.maxSteps >= 0 && number > m_settings.maxSteps)
            break;
        if (clock.elapsed() >= m_settings.milliseconds)
            break;
        // The step's Dice is drawn before a skipped step is passed over, so each step number keeps
        // its own seed whether or not earlier steps are skipped; shrink's replays rely on that.
        Dice dice(runDice.next());
        // A skipped step is neither run, counted nor logged.
        if (m_settings.skipped.contains(number))
            continue;
        // Each step starts with no log and no recorded or pending messages, so nothing left from
        // an earlier step can satisfy this one's expectations.
        m_current.clear();
        m_doubles.messages->shown.clear();
        m_doubles.messages->answers.clear();
        try {
            // After the step's own expectations, the database, the link rows and the pictures are
            // checked against the model, so a step that left the files wrong fails under its own
            // number.
            step(dice);
            checkDatabase();
            checkInvariants();
            checkPictures();
        } catch (const StepFailed &failed) {
            m_steps.append(QStringLiteral("%1: %2").arg(number).arg(m_current));
            m_tally.fault = Fault{m_settings.seed, number, failed.what, m_steps};
        } catch (const std::exception &error) {
            m_steps.append(QStringLiteral("%1: %2").arg(number).arg(m_current));
            m_tally.fault = Fault{m_settings.seed, number, QString::fromUtf8(error.what()), m_steps};
        }
        // A runner left set by a failed step would otherwise answer a dialog of the next step.
        shell::Windows::setModalRunner({});
        ++m_tally.steps;
        // The first fault ends the run; its step is counted above but its log line lives only
        // inside the Fault.
        if (m_tally.fault)
            break;
        m_steps.append(QStringLiteral("%1: %2").arg(number).arg(m_current));
        if (m_settings.log)
            m_settings.log(m_steps.constLast());
    }
    return m_tally;
}

void Session::step(Dice &dice)
{
    // A roll of 0..99 picks the action: 22 new records, 8 refused ones, 14 browses, 16 edits, 10
    // closings, 14 searches, 4 reports, 5 uploads, 2 removals and 2 days passing. With no listing
    // yet a new record is always made.
    const int roll = dice.below(100);
    const bool empty = m_model.listings.isEmpty();
    if (empty || roll < 22)
        return newRecord(dice);
    if (roll < 30)
        return newRecordRefused(dice);
    if (roll < 44)
        return browse(dice);
    if (roll < 60)
        return editRecord(dice);
    if (roll < 70)
        return closeListing(dice);
    if (roll < 84)
        return search(dice);
    if (roll < 88)
        return monthlyReport(dice);
    if (roll < 93)
        return uploadPicture(dice);
    if (roll < 95)
        return removePicture(dice);
    if (roll < 97)
        return dayPasses(dice);
    // On a server roll 97 lets another desk act and 98..99 export; locally 97 backs up, 98
    // restores and 99 exports.
    if (testsupport::onServer())
        return roll < 98 ? otherDesk(dice) : exportList(dice); // a desk on the server backs up nothing of its own
    if (roll < 98)
        return backUpNow(dice);
    if (roll < 99)
        return restore(dice);
    return exportList(dice);
}

// Compares titles and texts in the order shown; an empty list demands that no box was shown. The
// recorded messages are cleared on success, so the next expectation sees only what comes after.
void Session::expectMessages(const QList<Shown> &expected)
{
    const QList<testsupport::ShownMessage> &shown = m_doubles.messages->shown;
    QStringList got;
    for (const auto &message : shown)
        got.append(QStringLiteral("[%1] %2").arg(message.title, message.text));
    QStringList wanted;
    for (const Shown &message : expected)
        wanted.append(QStringLiteral("[%1] %2").arg(message.title, message.text));
    if (got != wanted)
        fail(QStringLiteral("messages shown: %1; expected: %2")
                 .arg(got.join(QStringLiteral(" | ")), wanted.join(QStringLiteral(" | "))));
    count();
    m_doubles.messages->shown.clear();
}

// ---- New Record ---------------------------------------------------------------------------

// The key the database gave the listing just added: above every key given before (a server
// may leave gaps, as a refused save uses up a key of its sequence).
qint64 Session::newKey(const QString &column, qint64 last)
{
    // Only EMLAK_ID selects EMLAK; any other column is looked up in MUSTERI.
    const QString table = column == QStringLiteral("EMLAK_ID") ? QStringLiteral("EMLAK") : QStringLiteral("MUSTERI");
    // The greatest key stored is taken as the new row's, which holds as long as keys only grow.
    const qint64 key = m_folder.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table)).toLongLong();
    // A key not above the last one given means the new row reused or lost a key; the message lists
    // the table's rows to show which.
    if (key <= last)
        fail(QStringLiteral("the new row of %1 has the key %2, not above the last given %3 (%1 holds %4)")
                 .arg(table)
                 .arg(key)
                 .arg(last)
                 .arg(describeRows(m_folder.rows(QStringLiteral("SELECT * FROM %1").arg(table)))));
    return key;
}

// A text as typed and as the box keeps it; `paste` marks a text entered in one paste.
struct TypedText {
    QString typed;
    QString kept;
    bool paste = false;
};

TypedText typedWithin(Dice &dice, int limit)
{
    // Eight texts in a hundred are too long and pasted, and the model keeps only what fits the
    // box; otherwise the typed text fits and is kept whole.
    if (dice.chance(8)) {
        const QString text = dice.tooLong(limit);
        return {text, fitted(text, limit), true};
    }
    const QString text = dice.text(limit);
    return {text, text, false};
}

// New Record's last name box has no limit of its own: the database refuses a name too long.
Customer Session::typeCustomer(QWidget &window, Dice &dice, bool lastNameUnlimited)
{
    Customer customer;
    // Each box with the model field it fills and its limit in characters.
    const std::pair<const char *, std::pair<QString *, int>> boxes[] = {
        {"txtIsim", {&customer.firstName, 15}},  {"txtSoyad", {&customer.lastName, 15}},
        {"txtAdres", {&customer.address, 35}},   {"txtAdres2", {&customer.address2, 35}},
        {"txtTelefon1", {&customer.phone1, 15}}, {"txtTelefon2", {&customer.phone2, 15}}};
    for (const auto &[name, field] : boxes) {
        const TypedText text = typedWithin(dice, field.second);
        typeText(window, QString::fromLatin1(name), text.typed, text.paste);
        // With lastNameUnlimited the last name is recorded as typed, overflow included, so New
        // Record can tell a name the database must refuse; every other field keeps only what fits
        // its box.
        const bool unlimited = lastNameUnlimited && field.first == &customer.lastName;
        *field.first = unlimited ? text.typed : text.kept;
    }
    return customer;
}

// Opens the customer picker with `button` and double-clicks one of its lines; gives the
// customer it names as the model knows it.
Customer Session::pickCustomer(QWidget &window, const QString &button, Dice &dice)
{
    QString failure;
    qint64 picked = 0;
    // The runner stands in for the picker's modal loop; it records a failure instead of throwing,
    // and the step fails on it once the click has returned.
    shell::Windows::setModalRunner([&](QDialog *picker) {
        picker->show();
        auto *list = ui::child<QTreeView>(*picker, QStringLiteral("lstCustomerList"));
        if (!list) {
            failure = ui::noChild(*picker, QStringLiteral("lstCustomerList"), "QTreeView");
            return;
        }
        const int lines = list->model()->rowCount();
        if (lines == 0) {
            failure = QStringLiteral("the customer picker lists nobody");
            return;
        }
        // The first column of a picker line is read as the customer's key.
        const QModelIndex line = list->model()->index(dice.below(lines), 0);
        picked = line.data().toLongLong();
        list->scrollTo(line);
        const QRect rect = list->visualRect(line);
        // A single click selects the line before the double-click, as a user's would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        if (picker->isVisible())
            failure = QStringLiteral("the customer picker did not close on a double-click");
    });
    require(ui::click(window, button));
    // Cleared at once so a later dialog of the same window is not answered by this runner.
    shell::Windows::setModalRunner({});
    if (!failure.isEmpty())
        fail(failure);
    // Each listing carries its own customer, so the listing with the picked key gives the customer
    // the model expects the picker to hand over.
    for (const Listing &listing : std::as_const(m_model.listings)) {
        if (listing.customerId == picked) {
            log(QStringLiteral("picked customer %1").arg(picked));
            return listing.customer;
        }
    }
    fail(QStringLiteral("the customer picker offers customer %1, whom the model does not know").arg(picked));
}

void Session::newRecord(Dice &dice)
{
    // Each window is created for the step and destroyed with it by the unique_ptr, also when the
    // step fails.
    auto window = std::make_unique<NewRecord>(nullptr);
    require(ui::showExposed(*window));
    Listing listing;
    // Once any listing exists, a quarter of new records reuse a customer picked from the list
    // instead of typing one.
    if (!m_model.listings.isEmpty() && dice.chance(25)) {
        listing.customer = pickCustomer(*window, QStringLiteral("cmdShowCustomers"), dice);
    } else {
        listing.customer = typeCustomer(*window, dice, true);
    }
    listing.type = dice.chance(50) ? ForRent : ForSale;
    // In New Record option 0 is For Rent and 1 For Sale.
    require(ui::click(*window, QStringLiteral("optEmlakTipi(%1)").arg(listing.type == ForRent ? 0 : 1)));
    const TypedText address = typedWithin(dice, 35);
    const TypedText state = typedWithin(dice, 15);
    const TypedText city = typedWithin(dice, 15);
    const TypedText details = typedWithin(dice, 35);
    listing.price = dice.price();
    const QString priceText = dice.priceText(listing.price);
    typeText(*window, QStringLiteral("txtEmlakAdres"), address.typed, address.paste);
    typeText(*window, QStringLiteral("txtEmlakSehir"), state.typed, state.paste);
    typeText(*window, QStringLiteral("txtEmlakIlce"), city.typed, city.paste);
    typeText(*window, QStringLiteral("txtMiktar"), priceText);
    // Typing the details last moves focus off the price box, whose reformatted text is checked
    // next.
    typeText(*window, QStringLiteral("txtAciklama"), details.typed, details.paste);
    listing.address = address.kept;
    listing.state = state.kept;
    listing.city = city.kept;
    listing.details = details.kept;
    // Leaving the price box must turn any of the four typed forms into the en_US currency text.
    same(QStringLiteral("NewRecord's price box after leaving it"), ui::text(*window, QStringLiteral("txtMiktar")),
         dollars(listing.price));
    require(ui::clickToolbar(*window, QStringLiteral("Save")));
    // Only the last name can exceed its limit here, since it was kept as typed; a name over 15
    // code points must be refused with the database's message while the window stays open.
    if (characters(listing.customer.lastName) > 15) {
        log(QStringLiteral("New Record refused: last name \"%1\" too long").arg(listing.customer.lastName));
        expectMessages(
            {{QStringLiteral("Error Description: Lastname : at most 15 characters"), QStringLiteral("Error")}});
        if (!window->isVisible())
            fail(QStringLiteral("New Record closed after the database refused the entries"));
        require(ui::clickToolbar(*window, QStringLiteral("Close")));
        expectMessages({});
        return;
    }
    // The model takes the keys the database gave, each checked to be above the last one given
    // before.
    const Listing &added = m_model.add(listing, newKey(QStringLiteral("EMLAK_ID"), m_model.lastEstateId),
                                       newKey(QStringLiteral("MUSTERI_ID"), m_model.lastCustomerId));
    log(QStringLiteral("New Record %1 %2 \"%3\" price \"%4\"")
            .arg(added.estateId)
            .arg(listing.type, listing.address, priceText));
    expectMessages(
        {{QStringLiteral("Real Estate and Customer Informations are saved!"), QStringLiteral("Record Saved")}});
    // A saved record closes New Record.
    if (window->isVisible())
        fail(QStringLiteral("New Record stays open after saving"));
}

void Session::newRecordRefused(Dice &dice)
{
    auto window = std::make_unique<NewRecord>(nullptr);
    require(ui::showExposed(*window));
    typeCustomer(*window, dice, true);
    // Each refused entry lacks the type, has a bad price, or both; with the type chosen the price
    // is always bad, so something is always refused.
    const bool typeChosen = dice.chance(60);
    if (typeChosen)
        require(ui::click(*window, QStringLiteral("optEmlakTipi(%1)").arg(dice.below(2))));
    const QStringList badPrices{
        QString(),           QStringLiteral("abc"), QStringLiteral("1.2.3"), QStringLiteral("12,34"),
        QStringLiteral("$"), QStringLiteral("1e5x")};
    const bool priceBad = !typeChosen ? dice.chance(50) : true;
    // A good price is typed plainly, so the missing type is then the only fault in the entries.
    const QString priceText = priceBad ? dice.pick(badPrices) : plain(dice.price());
    typeText(*window, QStringLiteral("txtEmlakAdres"), dice.text(35));
    typeText(*window, QStringLiteral("txtMiktar"), priceText);
    typeText(*window, QStringLiteral("txtAciklama"), dice.text(35));
    require(ui::clickToolbar(*window, QStringLiteral("Save")));
    log(QStringLiteral("New Record refused (type %1, price \"%2\")").arg(typeChosen ? "chosen" : "missing", priceText));
    // A missing type is told before a bad price, so one warning is expected either way.
    if (!typeChosen)
        expectMessages({{QStringLiteral("Please select the Real Estate type!"), Warning}});
    else
        expectMessages({{QStringLiteral("Please enter the price as a numeric value!"), Warning}});
    if (!window->isVisible())
        fail(QStringLiteral("New Record closed after refusing the entries"));
    require(ui::clickToolbar(*window, QStringLiteral("Close")));
    expectMessages({});
}

// ---- browsing ---------------------------------------------------------------------------

// Steps the window's record bar to the estate: first, then Next until its key shows.
void Session::stepTo(QWidget &window, qint64 estateId, const QString &label)
{
    // At the first estate already, First is disabled.
    if (control<QAbstractButton>(window, QStringLiteral("btnFirst"))->isEnabled())
        require(ui::click(window, QStringLiteral("btnFirst")));
    // Next is clicked until the key label shows the estate; more moves than there are listings
    // means Next cannot reach it.
    for (int moves = 0; ui::text(window, label) != QString::number(estateId); ++moves) {
        if (moves > m_model.listings.size())
            fail(QStringLiteral("estate %1 is not reached by Next in %2").arg(estateId).arg(ui::nameOf(&window)));
        require(ui::click(window, QStringLiteral("btnNext")));
    }
}

void Session::browse(Dice &dice)
{
    // Half the browses open the For Rent browser, half For Sale; the model's keys of that type
    // give the order the record bar must follow.
    const QString type = dice.chance(50) ? ForRent : ForSale;
    const QList<qint64> ids = m_model.estatesOfType(type);
    if (ids.isEmpty()) {
        log(QStringLiteral("no estate %1 to browse").arg(type));
        return;
    }
    // The browser for the type, owned here and destroyed when the step ends, also after a failure.
    std::unique_ptr<QDialog> window(type == ForRent ? static_cast<QDialog *>(ListingBrowser::forRent(nullptr))
                                                    : static_cast<QDialog *>(ListingBrowser::forSale(nullptr)));
    require(ui::showExposed(*window));
    // The record bar begins at the first estate and steps through them in key order.
    int at = 0;
    // One to six moves, each position checked, the starting one included.
    const int moves = 1 + dice.below(6);
    QStringList path;
    for (int move = 0; move <= moves; ++move) {
        // `at` indexes ids, the keys of this type in order.
        const Listing &listing = *m_model.find(ids.at(at));
        const QString where = QStringLiteral("%1 browser at estate %2").arg(type).arg(listing.estateId);
        same(where + QStringLiteral(" lblEmlakNo"), ui::text(*window, QStringLiteral("lblEmlakNo")),
             QString::number(listing.estateId));
        same(where + QStringLiteral(" address"), ui::text(*window, QStringLiteral("Label2")), listing.address);
        same(where + QStringLiteral(" state"), ui::text(*window, QStringLiteral("Label4")), listing.state);
        same(where + QStringLiteral(" city"), ui::text(*window, QStringLiteral("Label6")), listing.city);
        same(where + QStringLiteral(" price"), ui::text(*window, QStringLiteral("Label8")), dollars(listing.price));
        same(where + QStringLiteral(" details"), ui::text(*window, QStringLiteral("Label10")), listing.details);
        count();
        // On a server one position in twenty has the other desk close this very listing; the card
        // button must then tell so instead of opening the card, and the browse ends there.
        if (testsupport::onServer() && dice.chance(5)) {
            // The other desk closes the listing shown here; its customer card tells so.
            otherDeskCloses(listing.estateId, dice.chance(50));
            bool opened = false;
            // This runner only notes that a card opened, which must not happen.
            shell::Windows::setModalRunner([&](QDialog *card) {
                opened = true;
                card->close();
            });
            require(ui::click(*window, QStringLiteral("cmdMusteriBilgileri")));
            shell::Windows::setModalRunner({});
            if (opened)
                fail(QStringLiteral("the customer card of estate %1, closed at another desk, opened").arg(ids.at(at)));
            log(QStringLiteral("browse %1: %2, card of a listing closed at another desk")
                    .arg(type, path.join(QLatin1Char(' '))));
            expectMessages({{QStringLiteral("This listing no longer exists: it was closed at another desk."),
                             QStringLiteral("Information")}});
            window->close();
            return;
        }
        // Three positions in ten open the customer card; its six labels must show the listing's
        // customer, and the first mismatch is kept for the failure.
        if (dice.chance(30)) {
            QString failure;
            bool opened = false;
            shell::Windows::setModalRunner([&](QDialog *card) {
                opened = true;
                card->show();
                const Customer &c = listing.customer;
                const std::pair<const char *, const QString *> labels[] = {
                    {"lblIsim", &c.firstName},  {"lblSoyad", &c.lastName},  {"lblAdres", &c.address},
                    {"lblAdres2", &c.address2}, {"lblTelefon1", &c.phone1}, {"lblTelefon2", &c.phone2}};
                for (const auto &[name, value] : labels) {
                    const QString shown = ui::text(*card, QString::fromLatin1(name));
                    if (shown != *value && failure.isEmpty())
                        failure = QStringLiteral("the customer card of estate %1 shows %2 \"%3\", expected \"%4\"")
                                      .arg(listing.estateId)
                                      .arg(QString::fromLatin1(name), shown, *value);
                }
                card->close();
            });
            require(ui::click(*window, QStringLiteral("cmdMusteriBilgileri")));
            shell::Windows::setModalRunner({});
            if (!opened)
                fail(QStringLiteral("the customer card of estate %1 did not open").arg(listing.estateId));
            if (!failure.isEmpty())
                fail(failure);
            path.append(QStringLiteral("card"));
            count();
        }
        // Fifteen positions in a hundred open the picture viewer, whose list must equal the
        // model's pictures of the estate in order.
        if (dice.chance(15)) {
            QStringList listed;
            bool opened = false;
            shell::Windows::setModalRunner([&](QDialog *viewer) {
                opened = true;
                viewer->show();
                if (auto *pictures = ui::child<QListWidget>(*viewer, QStringLiteral("lstResim"))) {
                    for (int row = 0; row < pictures->count(); ++row)
                        listed.append(pictures->item(row)->text());
                }
                viewer->close();
            });
            require(ui::click(*window, QStringLiteral("cmdResim")));
            shell::Windows::setModalRunner({});
            const QStringList expected = m_model.picturesOf(listing.estateId);
            if (!opened)
                fail(QStringLiteral("the pictures of estate %1 did not open").arg(listing.estateId));
            if (listed != expected)
                fail(QStringLiteral("the pictures of estate %1 list %2; expected %3")
                         .arg(listing.estateId)
                         .arg(listed.join(QLatin1Char(',')), expected.join(QLatin1Char(','))));
            path.append(QStringLiteral("pictures"));
            count();
        }
        // The last position is checked but not left.
        if (move == moves)
            break;
        const int choice = dice.below(4);
        const QString buttons[] = {QStringLiteral("btnFirst"), QStringLiteral("btnPrevious"), QStringLiteral("btnNext"),
                                   QStringLiteral("btnLast")};
        auto *button = control<QAbstractButton>(*window, buttons[choice]);
        // A disabled button is accepted only at the edge it points to: First and Previous at index
        // 0, Next and Last at the last index; that move is then spent without moving and the same
        // listing is checked again.
        if (!button->isEnabled()) {
            const bool atEdge = (choice < 2 && at == 0) || (choice >= 2 && at == ids.size() - 1);
            if (!atEdge)
                fail(QStringLiteral("%1 is disabled at estate %2").arg(buttons[choice]).arg(ids.at(at)));
            continue;
        }
        require(ui::click(*window, buttons[choice]));
        path.append(buttons[choice]);
        // Follows the click as the record bar should: First and Last jump to the ends, Previous
        // and Next move one and stop there. Example: with 3 ids at index 1, Next gives 2 and
        // Previous gives 0.
        at = choice == 0   ? 0
             : choice == 1 ? std::max(0, at - 1)
             : choice == 2 ? std::min(int(ids.size()) - 1, at + 1)
                           : int(ids.size()) - 1;
    }
    log(QStringLiteral("browse %1: %2").arg(type, path.join(QLatin1Char(' '))));
    window->close();
    expectMessages({});
}

// ---- Edit Record ------------------------------------------------------------------------

void Session::editRecord(Dice &dice)
{
    // `listing` refers into the model, so the updates below change what the checks compare with.
    const QList<qint64> ids = m_model.estateIds();
    const qint64 estateId = dice.pick(ids);
    Listing &listing = m_model.listings[estateId];
    auto window = std::make_unique<EditRecord>(nullptr);
    require(ui::showExposed(*window));
    stepTo(*window, estateId);
    same(QStringLiteral("Edit Record's price"), ui::text(*window, QStringLiteral("lblConditionsPrice")),
         dollars(listing.price));
    same(QStringLiteral("Edit Record's address"), ui::text(*window, QStringLiteral("lblEstateAdress")),
         listing.address);
    same(QStringLiteral("Edit Record's first name"), ui::text(*window, QStringLiteral("lblName")),
         listing.customer.firstName);
    count();
    const bool cancel = dice.chance(20);
    // On a server three edits in ten have the other desk act on the estate after the window read
    // it and just before Update.
    const bool interferes = testsupport::onServer() && dice.chance(30);
    switch (dice.below(3)) {
    case 0: {
        require(ui::click(*window, QStringLiteral("cmdEditEstate")));
        const TypedText address = typedWithin(dice, 35);
        const TypedText state = typedWithin(dice, 15);
        const TypedText city = typedWithin(dice, 15);
        const QString type = dice.chance(50) ? ForRent : ForSale;
        typeText(*window, QStringLiteral("txtEstateAdress"), address.typed, address.paste);
        typeText(*window, QStringLiteral("txtEstateState"), state.typed, state.paste);
        typeText(*window, QStringLiteral("txtEstateCity"), city.typed, city.paste);
        // Here option 0 is For Sale and 1 For Rent, the other way round from New Record.
        require(ui::click(*window, QStringLiteral("optEstateType(%1)").arg(type == ForSale ? 0 : 1)));
        // Checks the option took the click, so a later type mismatch is not blamed on the update.
        if (!control<QRadioButton>(*window, QStringLiteral("optEstateType(%1)").arg(type == ForSale ? 0 : 1))
                 ->isChecked())
            fail(QStringLiteral("the type option did not take the click"));
        // Backing out leaves the model unchanged, and the labels checked below must show it so.
        if (cancel) {
            require(ui::click(*window, QStringLiteral("cmdEstateCancel")));
        } else if (interferes) {
            // The other desk's action changes or closes the model's listing; the window's update
            // must then be refused with the matching error, and nothing typed here is kept.
            const DeskAction action = otherDeskActsOn(estateId, dice);
            require(ui::click(*window, QStringLiteral("cmdEstateUpdate")));
            expectMessages(
                {{action == DeskAction::Close ? ClosedAtAnotherDesk : ChangedAtAnotherDesk, QStringLiteral("Error")}});
            log(QStringLiteral("Edit Record %1: estate update refused").arg(estateId));
            window->close();
            return;
        } else {
            require(ui::click(*window, QStringLiteral("cmdEstateUpdate")));
            listing.address = address.kept;
            listing.state = state.kept;
            listing.city = city.kept;
            listing.type = type;
        }
        log(QStringLiteral("Edit Record %1: estate %2 (%3 \"%4\")")
                .arg(estateId)
                .arg(cancel ? "backed out" : "updated", type, address.typed));
        expectMessages({});
        // After an update or a back-out the read-only labels must show the model's address and
        // type.
        same(QStringLiteral("Edit Record's address after the update"),
             ui::text(*window, QStringLiteral("lblEstateAdress")), listing.address);
        same(QStringLiteral("Edit Record's type after the update"), ui::text(*window, QStringLiteral("lblEstateType")),
             listing.type);
        break;
    }
    case 1: {
        require(ui::click(*window, QStringLiteral("cmdEditConditions")));
        const Money price = dice.price();
        // One conditions edit in ten types x1, which the program must refuse as a price.
        const QString priceText = dice.chance(10) ? QStringLiteral("x1") : dice.priceText(price);
        const TypedText details = typedWithin(dice, 35);
        typeText(*window, QStringLiteral("txtConditionsPrice"), priceText);
        typeText(*window, QStringLiteral("txtConditionsInfo"), details.typed, details.paste);
        const bool refused = priceText == QStringLiteral("x1");
        if (cancel) {
            require(ui::click(*window, QStringLiteral("cmdConditionsCancel")));
            expectMessages({});
        } else if (interferes && !refused) {
            const DeskAction action = otherDeskActsOn(estateId, dice);
            require(ui::click(*window, QStringLiteral("cmdConditionsUpdate")));
            expectMessages(
                {{action == DeskAction::Close ? ClosedAtAnotherDesk : ChangedAtAnotherDesk, QStringLiteral("Error")}});
            log(QStringLiteral("Edit Record %1: conditions update refused").arg(estateId));
            window->close();
            return;
        } else {
            require(ui::click(*window, QStringLiteral("cmdConditionsUpdate")));
            if (refused) {
                expectMessages({{QStringLiteral("Please enter the price as a numeric value!"), Warning}});
                require(ui::click(*window, QStringLiteral("cmdConditionsCancel")));
            } else {
                expectMessages({});
                listing.price = price;
                listing.details = details.kept;
                // A saved conditions edit sets the currency to USD in the model, whatever it held
                // before.
                listing.currency = QStringLiteral("USD");
            }
        }
        log(QStringLiteral("Edit Record %1: conditions %2 (price \"%3\")")
                .arg(estateId)
                .arg(cancel    ? "backed out"
                     : refused ? "refused"
                               : "updated",
                     priceText));
        // The price label shows the new price after an update and the old one after a back-out or
        // a refusal.
        same(QStringLiteral("Edit Record's price after the update"),
             ui::text(*window, QStringLiteral("lblConditionsPrice")), dollars(listing.price));
        break;
    }
    default: {
        require(ui::click(*window, QStringLiteral("cmdEditCustomer")));
        // Three customer edits in ten pick an existing customer; the others type one whose last
        // name is kept only as far as its box holds.
        Customer customer = dice.chance(30) ? pickCustomer(*window, QStringLiteral("cmdCustomerList"), dice)
                                            : typeCustomer(*window, dice);
        if (cancel) {
            require(ui::click(*window, QStringLiteral("cmdCustomerCancel")));
        } else if (interferes) {
            // A change of the estate leaves its customer to this desk; a closing takes both.
            const DeskAction action = otherDeskActsOn(estateId, dice);
            require(ui::click(*window, QStringLiteral("cmdCustomerUpdate")));
            if (action == DeskAction::Close) {
                expectMessages({{ClosedAtAnotherDesk, QStringLiteral("Error")}});
                log(QStringLiteral("Edit Record %1: customer update refused").arg(estateId));
                window->close();
                return;
            }
            // The other desk's change of address and price lets the customer update through, so
            // the model takes the new customer.
            m_model.listings[estateId].customer = customer;
            log(QStringLiteral("Edit Record %1: customer updated (\"%2\")").arg(estateId).arg(customer.firstName));
            expectMessages({});
            window->close();
            return;
        } else {
            require(ui::click(*window, QStringLiteral("cmdCustomerUpdate")));
            listing.customer = customer;
        }
        log(QStringLiteral("Edit Record %1: customer %2 (\"%3\")")
                .arg(estateId)
                .arg(cancel ? "backed out" : "updated", customer.firstName));
        expectMessages({});
        same(QStringLiteral("Edit Record's first name after the update"), ui::text(*window, QStringLiteral("lblName")),
             listing.customer.firstName);
        break;
    }
    }
    // Closing the window must show no message.
    window->close();
    expectMessages({});
}

// ---- Sold or Rented ---------------------------------------------------------------------

void Session::closeListing(Dice &dice)
{
    // A copy of the listing as the window reads it, taken before any other desk acts.
    const qint64 estateId = dice.pick(m_model.estateIds());
    const Listing listing = *m_model.find(estateId);
    auto window = std::make_unique<DeleteRecord>(nullptr);
    require(ui::showExposed(*window));
    stepTo(*window, estateId);
    same(QStringLiteral("Sold or Rented's price"), ui::text(*window, QStringLiteral("lblPrice")),
         dollars(listing.price));
    same(QStringLiteral("Sold or Rented's type"), ui::text(*window, QStringLiteral("lblType")), listing.type);
    count();
    // Six answers in ten are Yes, archiving for the report; two are No, deleting; two are Cancel.
    const int answer = dice.below(10);
    const shell::Answer given = answer < 6   ? shell::Answer::Yes
                                : answer < 8 ? shell::Answer::No
                                             : shell::Answer::Cancel;
    // The question box gets this answer from the message double.
    m_doubles.messages->answers = {given};
    const bool interferes = testsupport::onServer() && dice.chance(30);
    // The other desk acts before Delete is clicked, after the window read the listing.
    const DeskAction action = interferes ? otherDeskActsOn(estateId, dice) : DeskAction::Change;
    require(ui::click(*window, QStringLiteral("cmdKayitSil")));
    const Shown question{QStringLiteral("Do you want to add this Real Estate to your monthly report?"),
                         QStringLiteral("Message")};
    // After Cancel nothing is saved, so the stale view causes no error; with Yes or No the closing
    // is refused after the question, and the window stays open.
    if (interferes && given != shell::Answer::Cancel) {
        // What the window showed is no longer what is stored: nothing is closed.
        expectMessages(
            {question,
             {action == DeskAction::Close ? ClosedAtAnotherDesk : ChangedAtAnotherDesk, QStringLiteral("Error")}});
        log(QStringLiteral("Sold or Rented %1 refused").arg(estateId));
        if (!window->isVisible())
            fail(QStringLiteral("Sold or Rented closed after a refused closing"));
        window->close();
        return;
    }
    if (given == shell::Answer::Yes) {
        // Archives at today's date with the price rounded to cents: roundedToDecimals(2) gives
        // cents and × 100 turns them back into ten-thousandths, so 1234.50 becomes 123450 cents
        // and then 12345000.
        m_model.close(estateId, m_today, true, Money::fromTenThousandths(listing.price.roundedToDecimals(2) * 100));
        expectMessages(
            {question,
             {QStringLiteral(
                  "The record is successfully added to monthly report and removed from the Real Estate list!"),
              QStringLiteral("Message")}});
    } else if (given == shell::Answer::No) {
        m_model.close(estateId, m_today, false, {});
        expectMessages({question,
                        {QStringLiteral("The record is successfully deleted from the Real Estate list!"),
                         QStringLiteral("Record Deleted")}});
    } else {
        expectMessages({question, {QStringLiteral("Update is canceled!"), QStringLiteral("Message")}});
    }
    log(QStringLiteral("Sold or Rented %1: %2")
            .arg(estateId)
            .arg(given == shell::Answer::Yes  ? "archived"
                 : given == shell::Answer::No ? "deleted"
                                              : "cancelled"));
    // Every answer that reaches here closes the window.
    if (window->isVisible())
        fail(QStringLiteral("Sold or Rented stays open after the answer"));
}

// ---- Search ------------------------------------------------------------------------------

QList<QStringList> Session::listRows(QTreeView *list)
{
    // Fetches every batch first, so rows a lazy model has not loaded yet are compared too; seven
    // columns, as the search list shows them.
    QAbstractItemModel *model = list->model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    QList<QStringList> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < 7; ++column)
            cells.append(model->index(row, column).data().toString());
        rows.append(cells);
    }
    return rows;
}

QStringList Session::searchRow(const Listing &listing)
{
    // The seven cells a search row must show, in column order, the price as en_US currency text.
    return {QString::number(listing.estateId),
            listing.type,
            listing.address,
            listing.state,
            listing.city,
            dollars(listing.price),
            listing.currency};
}

void Session::clickHeader(QTreeView *list, int section)
{
    QHeaderView *header = list->header();
    // The middle of the section in header viewport coordinates, so the click lands on that header.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Flattens rows for a failure message: cells joined by | and rows by " / ".
QString describeRows(const QList<QVariantList> &rows)
{
    QStringList lines;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells.append(value.toString());
        lines.append(cells.join(QLatin1Char('|')));
    }
    return lines.join(QStringLiteral(" / "));
}

QString describeRows(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &row : rows)
        lines.append(row.join(QLatin1Char('|')));
    return lines.join(QStringLiteral(" / "));
}

void Session::search(Dice &dice)
{
    // Criteria 0..4 search by key, state, city, first name or last name; 5 and 6 list all, and 6
    // then clicks a header.
    SearchRecords window(nullptr);
    require(ui::showExposed(window));
    auto *list = control<QTreeView>(window, QStringLiteral("lstRecords"));
    QList<Listing> expected;
    QString what;
    const int criterion = dice.below(7);
    if (criterion >= 5) {
        require(ui::click(window, QStringLiteral("cmdListAll")));
        // A header other than ID or PRICE sorts by text, an order the model does not keep; only
        // the set of rows is compared then.
        if (criterion == 6 && dice.chance(30)) {
            // Any other header sorts the rows shown by its text: the same rows, in another order.
            const int header = dice.pick(QList<int>{1, 2, 3, 4, 6});
            clickHeader(list, header);
            what = QStringLiteral("list all, then header %1").arg(header);
            expected = m_model.listings.values();
        } else if (criterion == 6) {
            // ID order is the model's own order, and PRICE is modelled with a stable sort, so
            // listings of the same price stay in key order.
            const int header = dice.chance(50) ? 0 : 5;
            clickHeader(list, header);
            what = header == 0 ? QStringLiteral("list all, then ID header")
                               : QStringLiteral("list all, then PRICE header");
            expected = m_model.listings.values();
            if (header == 5)
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const Listing &a, const Listing &b) { return a.price < b.price; });
        } else {
            what = QStringLiteral("list all");
            expected = m_model.listings.values();
        }
    } else {
        const Listing &target = *m_model.find(dice.pick(m_model.estateIds()));
        QString keyword;
        // The matchers capture keyword by reference, so a keyword changed in case below is the one
        // compared.
        std::function<bool(const Listing &)> matches;
        // Both sides go through the program's search-key fold, so the other letter case tried
        // below must still match.
        const auto folded = [](const QString &text) { return store::SearchKeys::fold(text); };
        switch (criterion) {
        case 0:
            keyword = QString::number(target.estateId);
            matches = [&](const Listing &l) { return l.estateId == target.estateId; };
            break;
        case 1:
            keyword = target.state;
            matches = [&](const Listing &l) { return folded(l.state) == folded(keyword); };
            break;
        case 2:
            keyword = target.city;
            matches = [&](const Listing &l) { return folded(l.city) == folded(keyword); };
            break;
        case 3:
            keyword = target.customer.firstName;
            matches = [&](const Listing &l) { return folded(l.customer.firstName) == folded(keyword); };
            break;
        default:
            keyword = target.customer.lastName;
            matches = [&](const Listing &l) { return folded(l.customer.lastName) == folded(keyword); };
            break;
        }
        // An empty keyword is not searched; the step ends with nothing checked.
        if (keyword.isEmpty()) {
            log(QStringLiteral("search %1 skipped: empty keyword").arg(criterion));
            return;
        }
        if (dice.chance(30) && criterion > 0) {
            // In other letter case, as long as it still fits the box ("ß" becomes "SS").
            const QString otherCase = dice.chance(50) ? keyword.toUpper() : keyword.toLower();
            // A case change can grow a text: "Straße" upper-cased is "STRASSE", 7 characters; a
            // result over the keyword box's 15 is not used.
            if (characters(otherCase) <= 15)
                keyword = otherCase;
        }
        // The criterion's option is chosen first, then its own keyword box, txtKeyword(n), is
        // typed.
        require(ui::click(window, QStringLiteral("Option1(%1)").arg(criterion)));
        typeText(window, QStringLiteral("txtKeyword(%1)").arg(criterion), keyword);
        require(ui::click(window, QStringLiteral("cmdSearch")));
        for (const Listing &listing : std::as_const(m_model.listings)) {
            if (matches(listing))
                expected.append(listing);
        }
        what = QStringLiteral("search %1 \"%2\"").arg(criterion).arg(keyword);
    }
    log(what);
    QList<QStringList> wanted;
    for (const Listing &listing : std::as_const(expected))
        wanted.append(searchRow(listing));
    const QList<QStringList> shown = listRows(list);
    QList<QStringList> shownSorted = shown;
    QList<QStringList> wantedSorted = wanted;
    // Only list all in key order and the ID and PRICE header sorts have a modelled order; other
    // results are compared after sorting both sides.
    const bool ordered = what.endsWith(QStringLiteral("ID header")) || what.endsWith(QStringLiteral("PRICE header"))
                         || what == QStringLiteral("list all");
    if (!ordered) {
        std::sort(shownSorted.begin(), shownSorted.end());
        std::sort(wantedSorted.begin(), wantedSorted.end());
    }
    if (shownSorted != wantedSorted)
        fail(QStringLiteral("%1 lists %2; expected %3").arg(what, describeRows(shown), describeRows(wanted)));
    count();
    // An empty list-all is told with an information box; a search that finds nothing must show
    // none.
    if (wanted.isEmpty() && !what.startsWith(QStringLiteral("search")))
        expectMessages({{QStringLiteral("No current records found!"), QStringLiteral("Information")}});
    else
        expectMessages({});
}

// ---- Monthly report ---------------------------------------------------------------------

const QStringList MonthNames{QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                             QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                             QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                             QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};

// Finds a combo item by its trimmed text; -1 when absent, which leaves the combo with no current
// item and fails the step below.
int comboIndexOf(QComboBox *box, const QString &text)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).trimmed() == text)
            return i;
    }
    return -1;
}

void Session::monthlyReport(Dice &dice)
{
    // Without an archived entry there is no year to choose.
    if (m_model.report.isEmpty()) {
        log(QStringLiteral("no report entries yet"));
        return;
    }
    MonthlyReport window(nullptr);
    require(ui::showExposed(window));
    auto *years = control<QComboBox>(window, QStringLiteral("cmbYear"));
    auto *months = control<QComboBox>(window, QStringLiteral("cmbMonth"));
    QStringList offered;
    for (int i = 0; i < years->count(); ++i)
        offered.append(years->itemText(i));
    QStringList expectedYears;
    for (int year : m_model.reportYears())
        expectedYears.append(QString::number(year));
    // Every year of the model's entries must be offered; further years in the list are allowed.
    for (const QString &year : expectedYears) {
        if (!offered.contains(year))
            fail(QStringLiteral("the year list %1 lacks %2").arg(offered.join(QLatin1Char(',')), year));
    }
    const ReportEntry &entry = dice.pick(m_model.report);
    // Four choices in five use the picked entry's year and month, so most reports have rows; the
    // others try another report year or any month.
    const int year = dice.chance(80) ? entry.date.year() : dice.pick(m_model.reportYears());
    const int month = dice.chance(80) ? entry.date.month() : 1 + dice.below(12);
    months->setCurrentIndex(comboIndexOf(months, MonthNames.at(month - 1)));
    years->setCurrentIndex(comboIndexOf(years, QString::number(year)));
    if (months->currentIndex() < 0 || years->currentIndex() < 0)
        fail(QStringLiteral("month %1 or year %2 cannot be chosen").arg(month).arg(year));
    // Entries of the chosen month by type, as the report page must total and list them.
    const QList<ReportEntry> rented = m_model.entriesOf(year, month, ForRent);
    const QList<ReportEntry> sold = m_model.entriesOf(year, month, ForSale);
    store::MoneyTotal rentedTotal, soldTotal;
    QStringList rentedPrices, soldPrices;
    for (const ReportEntry &e : rented) {
        rentedTotal += e.price;
        rentedPrices.append(dollars(e.price));
    }
    for (const ReportEntry &e : sold) {
        soldTotal += e.price;
        soldPrices.append(dollars(e.price));
    }
    QString failure;
    bool opened = false;
    shell::Windows::setModalRunner([&](QDialog *page) {
        opened = true;
        page->show();
        // Turns the running total back into Money so it prints like any price.
        auto totalOf = [](store::MoneyTotal total) {
            return dollars(Money::fromTenThousandths(qint64(total.tenThousandths())));
        };
        // A section with no entry in the year from the month on leaves its total empty; the
        // rented total then shows zero and the summary is the sold total alone, or empty.
        const bool rentedShown = m_model.anyInYearFrom(ForRent, year, month);
        const bool soldShown = m_model.anyInYearFrom(ForSale, year, month);
        const QString summary = soldShown     ? totalOf(rentedShown ? rentedTotal + soldTotal : soldTotal)
                                : rentedShown ? totalOf(rentedTotal)
                                              : QString();
        // The rented prices are expected after a leading line break, one per line; the runner runs
        // once per report click, so the prefix is added once.
        rentedPrices.prepend(QString());
        const std::pair<const char *, QString> shown[] = {
            {"lblRentedTotal", rentedShown ? totalOf(rentedTotal) : dollars(Money())},
            {"lblSoldTotal", soldShown ? totalOf(soldTotal) : QString()},
            {"lblSummaryTotal", summary},
            {"lblPrice", rentedShown ? rentedPrices.join(QLatin1Char('\n')) : QString()},
        };
        // The first differing label is kept for the failure; the page is closed either way.
        for (const auto &[name, value] : shown) {
            const QString text = ui::text(*page, QString::fromLatin1(name));
            if (text != value && failure.isEmpty())
                failure = QStringLiteral("the report of %1/%2 shows %3 \"%4\", expected \"%5\"")
                              .arg(month)
                              .arg(year)
                              .arg(QString::fromLatin1(name), text, value);
        }
        page->close();
    });
    // The report page opens modally, and the runner above checks it before the click returns.
    require(ui::click(window, QStringLiteral("cmdCreateReport")));
    shell::Windows::setModalRunner({});
    log(QStringLiteral("monthly report %1/%2: %3 rented, %4 sold")
            .arg(month)
            .arg(year)
            .arg(rented.size())
            .arg(sold.size()));
    if (!failure.isEmpty())
        fail(failure);
    // No page and a message means the month was empty and told so; that box is dropped unchecked.
    if (!opened && !m_doubles.messages->shown.isEmpty())
        m_doubles.messages->shown.clear(); // an empty month is told; its words are the report tests' to check
    else if (!opened)
        fail(QStringLiteral("the report page of %1/%2 did not open").arg(month).arg(year));
    count();
    expectMessages({});
}

void Session::dayPasses(Dice &dice)
{
    // Most jumps are 1..20 days; one in five is 1..400, carrying closings into later months and
    // years. Example: a hit chance with a draw of 399 moves today 400 days on.
    m_today = m_today.addDays(1 + dice.below(dice.chance(20) ? 400 : 20));
    // The program's today follows the model's, so closings are dated alike on both sides.
    shell::Regional::setToday(m_today);
    log(QStringLiteral("today is %1").arg(m_today.toString(Qt::ISODate)));
}

// ---- pictures ---------------------------------------------------------------------------

const QStringList PictureNames{QStringLiteral("house.png"), QStringLiteral("O'Brien garden.png"),
                               QStringLiteral("ev İç 🏠.png"), QStringLiteral("back (2).png")};

// A small picture in one of three colours: the same name may come with the same or another content.
QByteArray pictureContent(int variant)
{
    // The width, 8, 9 or 10, and the colour both follow the variant, so the three contents differ
    // as bytes.
    static const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue};
    QImage image(8 + variant, 6, QImage::Format_RGB32);
    image.fill(colours[variant]);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG bytes made in memory; they become the source file and the content the model expects the
    // program to keep.
    image.save(&buffer, "PNG");
    return bytes;
}

void Session::uploadPicture(Dice &dice)
{
    const qint64 estateId = dice.pick(m_model.estateIds());
    const QString name = dice.pick(PictureNames);
    const int variant = dice.below(3);
    const QByteArray content = pictureContent(variant);
    // Each variant has its own folder, so the same file name can be uploaded with different
    // content.
    const QString folder = m_sources.filePath(QString::number(variant));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    // A source file that cannot be written throws, ending the step as a fault of the setup, not of
    // the program.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
        throw std::runtime_error("cannot write a picture to upload");
    file.close();

    auto window = std::make_unique<UploadPicture>(nullptr);
    require(ui::showExposed(*window));
    stepTo(*window, estateId);
    window->chooseFile(path);
    require(ui::click(*window, QStringLiteral("cmdKaydet")));
    // Runs the event loop for up to 30 seconds until the save reports; a save that tells nothing
    // fails the step.
    if (!QTest::qWaitFor([&] { return !m_doubles.messages->shown.isEmpty(); }, 30000))
        fail(QStringLiteral("Upload Picture told nothing after Save"));
    // The model names the stored file from the name and content before this upload is recorded, so
    // it weighs only the files kept until now.
    const QString kept = m_model.keptName(name, content);
    m_model.pictureFiles.insert(kept, content);
    m_model.pictures.append({estateId, kept});
    log(QStringLiteral("Upload Picture \"%1\" (colour %2) for %3, kept as \"%4\"")
            .arg(name)
            .arg(variant)
            .arg(estateId)
            .arg(kept));
    // UploadPicture::savedText gives the expected text for the chosen name and the kept one.
    expectMessages({{UploadPicture::savedText(name, kept), QStringLiteral("Picture Saved")}});
    if (window->isVisible())
        fail(QStringLiteral("Upload Picture stays open after saving"));
}

void Session::removePicture(Dice &dice)
{
    const qint64 estateId = dice.pick(m_model.estateIds());
    auto window = std::make_unique<RemovePicture>(nullptr);
    require(ui::showExposed(*window));
    stepTo(*window, estateId);
    auto *list = control<QListWidget>(*window, QStringLiteral("lstRemovePicture"));
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown.append(list->item(row)->text());
    const QStringList expected = m_model.picturesOf(estateId);
    // The list must hold the estate's picture names in the model's order.
    if (shown != expected)
        fail(QStringLiteral("Remove Picture lists %1 for estate %2; expected %3")
                 .arg(shown.join(QLatin1Char(',')))
                 .arg(estateId)
                 .arg(expected.join(QLatin1Char(','))));
    count();
    // With no picture, or one time in ten, Remove is clicked with nothing selected and must only
    // warn.
    if (expected.isEmpty() || dice.chance(10)) {
        require(ui::click(*window, QStringLiteral("cmdRemove")));
        log(QStringLiteral("Remove Picture of %1 with nothing selected").arg(estateId));
        expectMessages({{QStringLiteral("Please select a picture!"), Warning}});
        window->close();
        return;
    }
    const int row = dice.below(int(expected.size()));
    const QString name = expected.at(row);
    list->scrollToItem(list->item(row));
    // Selects the row with a real mouse click in the viewport, after scrolling it into view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    require(ui::click(*window, QStringLiteral("cmdRemove")));
    // Removes only the first record of that estate with that name, so a name uploaded twice leaves
    // the other record; the kept file stays in pictureFiles, and checkPictures expects it still in
    // the folder.
    for (qsizetype i = 0; i < m_model.pictures.size(); ++i) {
        if (m_model.pictures.at(i).estateId == estateId && m_model.pictures.at(i).name == name) {
            m_model.pictures.removeAt(i);
            break;
        }
    }
    log(QStringLiteral("Remove Picture \"%1\" of %2").arg(name).arg(estateId));
    expectMessages({{QStringLiteral("Picture is successfully removed!"), QStringLiteral("Success")}});
    QStringList after;
    for (int r = 0; r < list->count(); ++r)
        after.append(list->item(r)->text());
    // The window must refresh its list right after the removal.
    if (after != m_model.picturesOf(estateId))
        fail(QStringLiteral("after the removal Remove Picture lists %1; expected %2")
                 .arg(after.join(QLatin1Char(',')), m_model.picturesOf(estateId).join(QLatin1Char(','))));
    window->close();
}

// ---- Tools: backup, restore, export ------------------------------------------------------

// Answers the file question of the program with `file` while it lives.
struct ChosenFile {
    // Every file question, whatever its purpose, gets `file` until the object is destroyed; the
    // callers scope it to the menu click, so the chooser is cleared before the checks.
    explicit ChosenFile(const QString &file)
    {
        shell::FileDialogs::setChooser(
            [file](shell::FileDialogs::Purpose, const QString &, const QString &, const QString &) { return file; });
    }
    ~ChosenFile() { shell::FileDialogs::setChooser({}); }
};

// The counts a backup reports. Customers equal estates because each listing carries its own
// customer, which checkDatabase demands of MUSTERI.
QString counts(const UserModel &model)
{
    return QStringLiteral("Estates: %1\nCustomers: %2\nPictures: %3\nSold or rented records: %4")
        .arg(model.listings.size())
        .arg(model.listings.size())
        .arg(model.pictures.size())
        .arg(model.report.size());
}

void Session::backUpNow(Dice &)
{
    // Numbered by the backups made so far, so each backup gets its own archive in the session's
    // temporary folder.
    const QString archive = m_sources.filePath(QStringLiteral("backup %1.zip").arg(m_backups.size() + 1));
    MainForm window;
    {
        ChosenFile chosen(archive);
        require(ui::chooseMenuItem(window, QStringLiteral("mnuBackUpNow")));
    }
    log(QStringLiteral("Back Up Now to %1").arg(QFileInfo(archive).fileName()));
    const auto &shown = m_doubles.messages->shown;
    // Exactly one box: its title, its opening words, and the four counts of the model as it
    // stands.
    if (shown.size() != 1 || shown.first().title != QStringLiteral("Back Up Now")
        || !shown.first().text.startsWith(QStringLiteral("The backup is saved and checked:"))
        || !shown.first().text.contains(counts(m_model)))
        fail(QStringLiteral("Back Up Now told \"%1\"; expected the counts %2")
                 .arg(shown.isEmpty() ? QString() : shown.first().text, counts(m_model)));
    m_doubles.messages->shown.clear();
    // A copy of the model is kept with the archive: the state a restore of it must bring back.
    m_backups.append({archive, m_model});
    count();
}

void Session::restore(Dice &dice)
{
    // With nothing to restore, the step backs up instead.
    if (m_backups.isEmpty())
        return backUpNow(dice);
    const auto &[archive, held] = m_backups.at(dice.below(int(m_backups.size())));
    MainForm window;
    // The Ok answers the restore's question, whose text carries the archive's counts.
    m_doubles.messages->answers = {shell::Answer::Ok};
    {
        ChosenFile chosen(archive);
        require(ui::chooseMenuItem(window, QStringLiteral("mnuRestore")));
    }
    log(QStringLiteral("Restore %1").arg(QFileInfo(archive).fileName()));
    const auto &shown = m_doubles.messages->shown;
    // Two boxes: the question with the held counts, then the confirmation.
    if (shown.size() != 2 || !shown.at(0).text.contains(counts(held))
        || shown.at(1).text != QStringLiteral("The backup is restored."))
        fail(QStringLiteral("Restore told %1; expected the counts %2, then that it is restored")
                 .arg(shown.isEmpty() ? QString() : shown.first().text + QStringLiteral(" | ") + shown.last().text,
                      counts(held)));
    m_doubles.messages->shown.clear();
    const qint64 lastEstate = m_model.lastEstateId;
    const qint64 lastCustomer = m_model.lastCustomerId;
    // The model becomes what the archive held; listings, pictures and report entries made since
    // must be gone from the database too.
    m_model = held;
    // Keys the restored file never gave may be given again; the model follows the file.
    Q_UNUSED(lastEstate);
    Q_UNUSED(lastCustomer);
    // The folder's connection is reopened so the checks read the restored database.
    m_folder.reopen();
    count();
}

// Quotes a field as CSV does: a field holding a quote, comma, CR or LF is wrapped in quotes with
// its quotes doubled. A field starting with =, +, -, @, tab or CR first gets a leading apostrophe.
// Example: -5 becomes '-5, and "x" becomes """x""".
QString csvField(QString text)
{
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(QLatin1Char('\''));
    if (!text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void Session::exportList(Dice &)
{
    // The same file name every time; each export must leave exactly the expected bytes in it.
    const QString file = m_sources.filePath(QStringLiteral("estates.csv"));
    MainForm window;
    {
        ChosenFile chosen(file);
        require(ui::chooseMenuItem(window, QStringLiteral("mnuExportList")));
    }
    log(QStringLiteral("Export List"));
    expectMessages({{QStringLiteral("%1 estates are exported to\n%2").arg(m_model.listings.size()).arg(file),
                     QStringLiteral("Export List")}});
    // Header first, then one line per listing in the model's key order.
    QStringList lines{QStringLiteral("ID,TYPE,ADDRESS,STATE,CITY,PRICE,CURRENCY,DETAILS,FIRST NAME,LAST NAME,"
                                     "CUSTOMER ADDRESS,ADDRESS 2,PHONE 1,PHONE 2")};
    for (const Listing &l : std::as_const(m_model.listings)) {
        const Customer &c = l.customer;
        QStringList fields{QString::number(l.estateId),
                           l.type,
                           l.address,
                           l.state,
                           l.city,
                           plain(l.price),
                           l.currency,
                           l.details,
                           c.firstName,
                           c.lastName,
                           c.address,
                           c.address2,
                           c.phone1,
                           c.phone2};
        for (QString &field : fields)
            field = csvField(field);
        // The key and price are set back to their plain forms, so those two columns never get the
        // quoting or the prefix.
        fields[0] = QString::number(l.estateId);
        fields[5] = plain(l.price);
        lines.append(fields.join(QLatin1Char(',')));
    }
    // The expected file starts with the three bytes given, then the lines in UTF-8, each ended by
    // CR LF.
    const QByteArray expected =
        QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Export List wrote no file %1").arg(file));
    const QByteArray bytes = written.readAll();
    if (bytes != expected)
        fail(QStringLiteral("Export List wrote\n%1\nexpected\n%2")
                 .arg(QString::fromUtf8(bytes), QString::fromUtf8(expected)));
    count();
}

// ---- another desk -------------------------------------------------------------------------

void Session::otherDesk(Dice &dice)
{
    // One time in three, or whenever there is no listing, the other desk adds one; otherwise it
    // changes or closes a random listing.
    const int roll = dice.below(3);
    if (roll == 0 || m_model.listings.isEmpty())
        return otherDeskAdds(dice);
    otherDeskActsOn(dice.pick(m_model.estateIds()), dice);
}

Session::DeskAction Session::otherDeskActsOn(qint64 estateId, Dice &dice)
{
    // Half the actions change the estate; the other half close it, seven in ten of those for the
    // report.
    if (dice.chance(50)) {
        otherDeskChanges(estateId, dice);
        return DeskAction::Change;
    }
    otherDeskCloses(estateId, dice.chance(70));
    return DeskAction::Close;
}

// The other desk changes the estate's address and price (both differ from what is stored).
void Session::otherDeskChanges(qint64 estateId, Dice &dice)
{
    Listing &listing = m_model.listings[estateId];
    // At most 34 characters, so an appended ! still fits 35.
    QString address = dice.text(34);
    if (address == listing.address)
        address += QStringLiteral("!");
    Money price = dice.price();
    // A price equal to the stored one is raised by 100 ten-thousandths, one cent, so the change
    // always shows.
    if (price == listing.price)
        price = Money::fromTenThousandths(price.tenThousandths() + 100);
    m_otherDesk->exec(QStringLiteral("UPDATE EMLAK SET ADRES = ?, FIYATI = ? WHERE EMLAK_ID = ?"),
                      {address, price.toColumn(), estateId});
    // The model follows what the other desk stored.
    listing.address = address;
    listing.price = price;
    log(QStringLiteral("other desk changes %1 to \"%2\" %3").arg(estateId).arg(address, dollars(price)));
}

// The other desk closes the listing as Sold or Rented does there.
void Session::otherDeskCloses(qint64 estateId, bool archived)
{
    const bool server = testsupport::onServer();
    // The server's and SQLite's ways of opening a transaction; the report row and all deletes
    // commit together.
    m_otherDesk->exec(server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    // The report row is copied from EMLAK before the estate is deleted; on a server the date text
    // is cast to a date.
    if (archived)
        m_otherDesk->exec(QStringLiteral("INSERT INTO REPORT (DateRemoved, Address, Type, City, State, Price) "
                                         "SELECT %1, ADRES, EMLAKTIPI, ILCE, IL, FIYATI FROM EMLAK WHERE EMLAK_ID = ?")
                              .arg(server ? QStringLiteral("CAST(? AS DATE)") : QStringLiteral("?")),
                          {m_today.toString(Qt::ISODate), estateId});
    // Customers are found through the link rows, so they are deleted before the links; the estate
    // goes last.
    m_otherDesk->exec(QStringLiteral("DELETE FROM MUSTERI WHERE MUSTERI_ID IN "
                                     "(SELECT MUSTERI_ID FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?)"),
                      {estateId});
    m_otherDesk->exec(QStringLiteral("DELETE FROM MUSTERI_EMLAK WHERE EMLAK_ID = ?"), {estateId});
    m_otherDesk->exec(QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID = ?"), {estateId});
    m_otherDesk->exec(QStringLiteral("COMMIT"));
    // The model archives at today's date with the listing's stored price, read before the model
    // drops the listing.
    m_model.close(estateId, m_today, archived, m_model.listings.value(estateId).price);
    log(QStringLiteral("other desk closes %1%2").arg(estateId).arg(archived ? " for the report" : ""));
}

void Session::otherDeskAdds(Dice &dice)
{
    // Every field is drawn within its box limit; the currency keeps the Listing default.
    Listing listing;
    listing.type = dice.chance(50) ? ForRent : ForSale;
    listing.address = dice.text(35);
    listing.state = dice.text(15);
    listing.city = dice.text(15);
    listing.details = dice.text(35);
    listing.price = dice.price();
    listing.customer = {dice.text(15), dice.text(15), dice.text(35), dice.text(35), dice.text(15), dice.text(15)};
    const Customer &c = listing.customer;
    m_otherDesk->exec(QStringLiteral("BEGIN"));
    // RETURNING hands back the new key as exec's first value; the fold columns are filled with
    // SearchKeys::fold, so the program's searches find this listing.
    const qint64 customerId =
        m_otherDesk
            ->exec(QStringLiteral(
                       "INSERT INTO MUSTERI (ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2, ISIM_KEY, SOYAD_KEY) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING MUSTERI_ID"),
                   {c.firstName, c.lastName, c.address, c.address2, c.phone1, c.phone2,
                    store::SearchKeys::fold(c.firstName), store::SearchKeys::fold(c.lastName)})
            .toLongLong();
    const qint64 estateId =
        m_otherDesk
            ->exec(
                QStringLiteral("INSERT INTO EMLAK (EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE, IL_KEY, "
                               "ILCE_KEY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING EMLAK_ID"),
                {listing.type, listing.price.toColumn(), listing.currency, listing.details, listing.address,
                 listing.state, listing.city, store::SearchKeys::fold(listing.state),
                 store::SearchKeys::fold(listing.city)})
            .toLongLong();
    m_otherDesk->exec(QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)"),
                      {estateId, customerId});
    m_otherDesk->exec(QStringLiteral("COMMIT"));
    // Keys must grow past every key given before, by this desk or the other.
    if (estateId <= m_model.lastEstateId)
        fail(QStringLiteral("the other desk's listing got the key %1, not above %2")
                 .arg(estateId)
                 .arg(m_model.lastEstateId));
    // Recorded under the keys the server gave.
    m_model.add(listing, estateId, customerId);
    log(QStringLiteral("other desk adds %1").arg(estateId));
}

// ---- what the database holds ------------------------------------------------------------

QString cell(const QVariant &value)
{
    // NULL and an empty string both read as empty, so the model's empty texts match either.
    return value.isNull() ? QString() : value.toString();
}

void Session::checkDatabase()
{
    // Rows come in key order and are paired one by one with the model's listings, whose iteration
    // must follow the same order.
    const QList<QVariantList> estates = m_folder.rows(QStringLiteral(
        "SELECT EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE FROM EMLAK ORDER BY EMLAK_ID"));
    if (estates.size() != m_model.listings.size())
        fail(QStringLiteral("EMLAK holds %1 rows, the model %2").arg(estates.size()).arg(m_model.listings.size()));
    auto row = m_model.listings.cbegin();
    for (const QVariantList &estate : estates) {
        const Listing &l = *row++;
        // The price column is read back as Money and printed plainly, so its stored form does not
        // matter; a value fromColumn cannot read shows as NULL.
        const std::optional<Money> price = Money::fromColumn(estate.at(2));
        const QStringList stored{cell(estate.at(0)), cell(estate.at(1)), price ? plain(*price) : QStringLiteral("NULL"),
                                 cell(estate.at(3)), cell(estate.at(4)), cell(estate.at(5)),
                                 cell(estate.at(6)), cell(estate.at(7))};
        const QStringList wanted{
            QString::number(l.estateId), l.type, plain(l.price), l.currency, l.details, l.address, l.state, l.city};
        if (stored != wanted)
            fail(QStringLiteral("EMLAK holds %1, the model %2")
                     .arg(stored.join(QLatin1Char('|')), wanted.join(QLatin1Char('|'))));
    }
    // The left join lists a customer without a link too, with an empty estate key; ordering by
    // estate then customer key pairs each row with the model's listing of that estate.
    const QList<QVariantList> customers = m_folder.rows(QStringLiteral(
        "SELECT C.MUSTERI_ID, L.EMLAK_ID, C.ISIM, C.SOYAD, C.ADRES, C.ADRES2, C.TELEFON1, C.TELEFON2 "
        "FROM MUSTERI C LEFT JOIN MUSTERI_EMLAK L ON L.MUSTERI_ID = C.MUSTERI_ID ORDER BY L.EMLAK_ID, C.MUSTERI_ID"));
    // One customer per listing: an extra row, such as a customer left behind by a closing, fails
    // here.
    if (customers.size() != m_model.listings.size())
        fail(QStringLiteral("MUSTERI holds %1 rows, the model %2").arg(customers.size()).arg(m_model.listings.size()));
    row = m_model.listings.cbegin();
    for (const QVariantList &customer : customers) {
        const Listing &l = *row++;
        QStringList stored;
        for (const QVariant &value : customer)
            stored.append(cell(value));
        const Customer &c = l.customer;
        const QStringList wanted{QString::number(l.customerId),
                                 QString::number(l.estateId),
                                 c.firstName,
                                 c.lastName,
                                 c.address,
                                 c.address2,
                                 c.phone1,
                                 c.phone2};
        if (stored != wanted)
            fail(QStringLiteral("MUSTERI holds %1, the model %2")
                     .arg(stored.join(QLatin1Char('|')), wanted.join(QLatin1Char('|'))));
    }
    const QList<QVariantList> report = m_folder.rows(
        QStringLiteral("SELECT DateRemoved, Address, Type, City, State, Price FROM REPORT ORDER BY DateRemoved"));
    // Report rows have no key, so both sides are sorted and compared as sets of rows; the stored
    // date is cut to its first ten characters, the ISO day.
    QList<QStringList> storedReport, wantedReport;
    for (const QVariantList &entry : report) {
        const std::optional<Money> price = Money::fromColumn(entry.at(5));
        storedReport.append({cell(entry.at(0)).left(10), cell(entry.at(1)), cell(entry.at(2)), cell(entry.at(3)),
                             cell(entry.at(4)), price ? plain(*price) : QStringLiteral("NULL")});
    }
    for (const ReportEntry &e : std::as_const(m_model.report))
        wantedReport.append({e.date.toString(Qt::ISODate), e.address, e.type, e.city, e.state, plain(e.price)});
    std::sort(storedReport.begin(), storedReport.end());
    std::sort(wantedReport.begin(), wantedReport.end());
    if (storedReport != wantedReport)
        fail(QStringLiteral("REPORT holds %1, the model %2")
                 .arg(describeRows(storedReport), describeRows(wantedReport)));
    count();
}

// Every picture record names a kept file; every file kept stays, with its content.
void Session::checkPictures()
{
    // Picture records in ID order must equal the model's list in upload order.
    QList<QStringList> stored;
    for (const QVariantList &row : m_folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM ORDER BY ID")))
        stored.append({cell(row.at(0)), cell(row.at(1))});
    QList<QStringList> wanted;
    for (const PictureRecord &picture : std::as_const(m_model.pictures))
        wanted.append({QString::number(picture.estateId), picture.name});
    if (stored != wanted)
        fail(QStringLiteral("RESIM holds %1, the model %2").arg(describeRows(stored), describeRows(wanted)));
    // On a server only the records are checked.
    if (testsupport::onServer())
        return count();
    const QDir folder(m_folder.picturesFolder());
    // Hidden files are listed too, so a stray file in the pictures folder fails the check.
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList kept = m_model.pictureFiles.keys();
    std::sort(kept.begin(), kept.end());
    QStringList sortedFiles = files;
    std::sort(sortedFiles.begin(), sortedFiles.end());
    if (sortedFiles != kept)
        fail(QStringLiteral("Pictures holds %1; expected %2")
                 .arg(sortedFiles.join(QLatin1Char(',')), kept.join(QLatin1Char(','))));
    // Each kept file must hold the bytes uploaded under that name.
    for (auto file = m_model.pictureFiles.cbegin(); file != m_model.pictureFiles.cend(); ++file) {
        QFile stored(folder.filePath(file.key()));
        if (!stored.open(QIODevice::ReadOnly) || stored.readAll() != file.value())
            fail(QStringLiteral("the picture file %1 does not hold what was uploaded").arg(file.key()));
    }
    count();
}

void Session::checkInvariants()
{
    if (!testsupport::onServer()) {
        // SQLite's own consistency check of the database file; it answers ok when nothing is
        // found.
        const QString integrity = m_folder.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QStringLiteral("ok"))
            fail(QStringLiteral("the database file is damaged: %1").arg(integrity));
    }
    // Estates with no link row, or with more than one.
    const int unlinked = m_folder
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM EMLAK E WHERE (SELECT COUNT(*) FROM "
                                                    "MUSTERI_EMLAK L WHERE L.EMLAK_ID = E.EMLAK_ID) <> 1"))
                             .toInt();
    // Link rows whose estate or customer no longer exists.
    const int dangling = m_folder
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM MUSTERI_EMLAK L WHERE NOT EXISTS (SELECT 1 "
                                                    "FROM EMLAK E WHERE E.EMLAK_ID = L.EMLAK_ID) OR NOT EXISTS "
                                                    "(SELECT 1 FROM MUSTERI C WHERE C.MUSTERI_ID = L.MUSTERI_ID)"))
                             .toInt();
    if (unlinked != 0 || dangling != 0)
        fail(QStringLiteral("%1 estates without exactly one link row, %2 link rows to nothing")
                 .arg(unlinked)
                 .arg(dangling));
    count();
}

} // namespace

namespace {

// The handler installed before this run, restored when it ends; other messages pass on to it.
QtMessageHandler previousHandler = nullptr;

// The offscreen platform warns at every window it shows that it cannot resize to hints; a run
// shows thousands of windows.
void withoutSizeHintNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Drops only messages that mention propagateSizeHints.
    if (message.contains(QStringLiteral("propagateSizeHints")))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

// Installs the message filter for the run; the Session lives in its own block so its windows and
// the other desk's connection are gone before the previous handler is put back.
Tally run(const Settings &settings)
{
    previousHandler = qInstallMessageHandler(withoutSizeHintNotes);
    Tally tally;
    {
        Session session(settings);
        tally = session.run();
    }
    qInstallMessageHandler(previousHandler);
    return tally;
}

// Looks for steps that can be left out while the run still fails at the same step with the same
// message start, giving a shorter run to repeat.
Shrunk shrink(const Fault &fault, qint64 milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Starts from the fault itself with nothing skipped, so a fault that cannot be shrunk comes
    // back as found.
    Shrunk shrunk{fault, {}};
    // The first 24 characters of the message stand for the kind of failure.
    const QString kind = fault.what.left(24);
    // Leaves out one step at a time, latest first, keeping each leaving-out that still fails
    // the same way at the same step.
    for (int candidate = fault.step - 1; candidate >= 1 && clock.elapsed() < milliseconds; --candidate) {
        Settings replay;
        replay.seed = fault.seed;
        // Each replay is bounded by steps, not time, and stops after the failing step.
        replay.milliseconds = std::numeric_limits<qint64>::max();
        replay.maxSteps = fault.step;
        replay.skipped = shrunk.skipped;
        // Skipped steps accumulate: each candidate is tried on top of those already found
        // removable. Example: a fault at step 6 tries without 5, then without 4 together with 5 if
        // that held, and so on down to 1.
        replay.skipped.append(candidate);
        const Tally tally = run(replay);
        // The fault must recur at the same step number; the shorter run's text and step log
        // replace the earlier ones.
        if (tally.fault && tally.fault->step == fault.step && tally.fault->what.left(24) == kind) {
            shrunk.skipped = replay.skipped;
            shrunk.fault = *tally.fault;
        }
    }
    // Candidates were added latest first; the report lists them ascending.
    std::sort(shrunk.skipped.begin(), shrunk.skipped.end());
    return shrunk;
}

// One header line with seed, step and message, then the steps that can be skipped if any, then
// each step's log line indented.
QString describe(const Shrunk &shrunk)
{
    const Fault &fault = shrunk.fault;
    QString text = QStringLiteral("FAULT seed %1 step %2: %3\n").arg(fault.seed).arg(fault.step).arg(fault.what);
    if (!shrunk.skipped.isEmpty()) {
        QStringList left;
        for (int step : shrunk.skipped)
            left.append(QString::number(step));
        text +=
            QStringLiteral("  fails as well without steps %1 (KELVORA_RANDOM_SKIP)\n").arg(left.join(QLatin1Char(',')));
    }
    for (const QString &step : fault.steps)
        text += QStringLiteral("  ") + step + QLatin1Char('\n');
    return text;
}

} // namespace randomuser
