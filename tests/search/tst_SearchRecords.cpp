/*
 * Tests the SearchRecords window end to end. Each test fills a database through ProgramFolder and
 * records shown message boxes through ServiceDoubles. It shows the window through the Window
 * helper, drives its keyword boxes, option buttons, buttons and list headers, and compares the
 * listed IDs, the messages and the sort settings. Data-driven tests cover each criterion with its
 * refusals, typed text against stored text in three locales, header sorts, and database failures.
 * The last tests open the window by name through shell::Windows and from the main form.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "app/WindowList.h"
#include "search/SearchRecords.h"
#include "shell/TextLimit.h"
#include "app/MainForm.h"
#include "shell/Appearance.h"
#include "shell/Windows.h"
#include "store/Database.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>
#include <unicode/locid.h>

using shell::Appearance::twipRect;
using shell::Appearance::twips;
using store::Money;
using testsupport::CustomerRow;
using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
using testsupport::ShownMessage;
namespace ui = testsupport::ui;

// Registers QList<ShownMessage> as a metatype so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(QList<ShownMessage>)

namespace {

// Only state and city must be given; the price defaults to 1500 whole units stored in Money's
// column form, and the address defaults to "12 Oak Street". Type and currency keep EstateRow's
// defaults.
EstateRow estate(const QString &state, const QString &city, qint64 priceUnits = 1500,
                 const QString &address = QStringLiteral("12 Oak Street"))
{
    EstateRow row;
    row.state = state;
    row.city = city;
    row.address = address;
    // Money turns the whole units into the stored value, so 1500 is compared later as "$1,500.00"
    // and 397 as "$397.00".
    row.price = Money::fromUnits(priceUnits).toColumn();
    return row;
}

CustomerRow customer(const QString &firstName, const QString &lastName)
{
    CustomerRow row;
    row.firstName = firstName;
    row.lastName = lastName;
    return row;
}

// Builds the message expected when a keyword is refused: Latin-1 text, title "Warning!" and an Ok
// button. The criteria test recognises a refusal by that title.
ShownMessage warning(const char *text)
{
    return {QString::fromLatin1(text), QStringLiteral("Warning!"), shell::Buttons::Ok};
}

// The leading space in the text is part of the expected message and is compared like any other
// character.
const ShownMessage NotFound{QStringLiteral(" No current record found!"), QStringLiteral("Information"),
                            shell::Buttons::Ok};
// Expected after List All finds nothing. It differs from NotFound in wording ("records") and has
// no leading space.
const ShownMessage NoneAtAll{QStringLiteral("No current records found!"), QStringLiteral("Information"),
                             shell::Buttons::Ok};

// Turns messages into one string such as "[ No current record found!|Information|<buttons as
// int>]". QCOMPARE then prints both lists in full on a mismatch, and differences in count and
// order also fail.
QString describe(const QList<ShownMessage> &messages)
{
    QStringList parts;
    for (const ShownMessage &m : messages)
        parts.append(QStringLiteral("[%1|%2|%3]").arg(m.text, m.title).arg(int(m.buttons)));
    return parts.join(QLatin1Char(' '));
}

// The search window as a user sees it, with helpers to drive it. A test shows it first:
// KELVORA_DO(ui::showExposed(w.window)).
class Window {
public:
    // The list is looked up by object name on each call, so null means the window has no such
    // child; callers check for it.
    QTreeView *list() const { return ui::child<QTreeView>(window, QStringLiteral("lstRecords")); }
    static QString keywordBox(int index) { return QStringLiteral("txtKeyword(%1)").arg(index); }
    QLineEdit *keyword(int index) const { return ui::child<QLineEdit>(window, keywordBox(index)); }
    QRadioButton *option(int index) const
    {
        return ui::child<QRadioButton>(window, QStringLiteral("Option1(%1)").arg(index));
    }

    // Checks the option button of the criterion by clicking it, like a user would.
    ui::Done choose(int criterion) const { return ui::click(window, QStringLiteral("Option1(%1)").arg(criterion)); }
    // Types each character as a keyboard of its language sends it (QTest::keyClicks only types Latin-1).
    ui::Done type(int criterion, const QString &text) const
    {
        // A missing box becomes a failed Done naming the box, instead of a null dereference.
        QLineEdit *box = keyword(criterion);
        if (!box)
            return ui::Done::failed(ui::noChild(window, keywordBox(criterion), "QLineEdit"));
        for (const QChar c : text) {
            // Each key event carries the character as its text with Key_unknown, so the line edit
            // inserts it whatever key code a keyboard would send.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(box, &press);
            QApplication::sendEvent(box, &release);
        }
        return {};
    }
    // Chooses the criterion, empties its box, types the keyword and clicks Search. Clearing first
    // keeps text from an earlier search from being appended to.
    ui::Done search(int criterion, const QString &text) const
    {
        return choose(criterion)
            .then([&] {
                if (QLineEdit *box = keyword(criterion))
                    box->clear();
                return type(criterion, text);
            })
            .then([&] { return ui::click(window, QStringLiteral("cmdSearch")); });
    }
    ui::Done listAll() const { return ui::click(window, QStringLiteral("cmdListAll")); }

    // Finds the section whose header text equals text and clicks its middle. The position comes
    // from sectionViewportPosition, so a scrolled header is still hit. Fails naming the header if
    // no section has that text.
    ui::Done clickHeader(const QString &text) const
    {
        QTreeView *shown = list();
        if (!shown)
            return ui::Done::failed(ui::noChild(window, QStringLiteral("lstRecords"), "QTreeView"));
        QHeaderView *header = shown->header();
        for (int column = 0; column < header->count(); ++column) {
            if (header->model()->headerData(column, Qt::Horizontal).toString() == text) {
                // Middle of the section: start plus half its width, at half the header's height.
                const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                    header->height() / 2);
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
                return {};
            }
        }
        return ui::Done::failed(QStringLiteral("no header ") + text);
    }

    // The texts of a column, or the missing list's name.
    QStringList column(int column) const
    {
        const QTreeView *shown = list();
        if (!shown)
            return {ui::noChild(window, QStringLiteral("lstRecords"), "QTreeView")};
        QStringList texts;
        const QAbstractItemModel *model = shown->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, column).data().toString());
        return texts;
    }
    // Column 0 is the ID column, so these are the listed estate keys as text.
    QStringList shownIds() const { return column(0); }
    int rows() const { return list() ? list()->model()->rowCount() : -1; } // -1: there is no list

    // Built without a parent; each Window owns one SearchRecords, which tests drive through the
    // helpers above.
    SearchRecords window{nullptr};
};

// Keys as the ID column shows them, for example ids({1, 3}) gives {"1", "3"}.
QStringList ids(std::initializer_list<qint64> keys)
{
    QStringList texts;
    for (qint64 key : keys)
        texts.append(QString::number(key));
    return texts;
}

} // namespace

class SearchRecordsTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    // On opening, only option 0 is checked, every keyword box is empty with a limit of 15, the
    // list is empty, automatic sorting is off and no message is shown. The list has seven headers
    // with fixed widths: ID is left-aligned and the others are centred.
    void opensWithEstateNumberChosenEmptyBoxesAndSevenHeaders()
    {
        ProgramFolder folder;
        folder.addListing();
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        QCOMPARE(w.window.windowTitle(), QStringLiteral("Search & List Records"));
        for (int i = 0; i < SearchRecords::CriteriaCount; ++i) {
            KELVORA_REQUIRE_CHILD(QRadioButton, option, w.window, QStringLiteral("Option1(%1)").arg(i));
            QCOMPARE(option->isChecked(), i == 0);
            QVERIFY(ui::text(w.window, Window::keywordBox(i)).isEmpty());
            QCOMPARE(shell::TextLimit::of(w.keyword(i)), 15);
        }
        QCOMPARE(w.rows(), 0);
        QVERIFY(!w.window.sortsAutomatically());
        QVERIFY(doubles.messages->isEmpty());

        KELVORA_REQUIRE_CHILD(QTreeView, list, w.window, QStringLiteral("lstRecords"));
        const QHeaderView *header = list->header();
        const QStringList headers{"ID", "TYPE", "ADRESS", "STATE", "CITY", "PRICE", "CUR."};
        // Widths are given in twips; twips() converts them to the pixel sizes the header reports.
        const int widths[] = {400, 800, 2000, 1000, 1000, 1000, 900};
        QCOMPARE(header->count(), 7);
        for (int column = 0; column < 7; ++column) {
            QCOMPARE(header->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
            QCOMPARE(header->sectionSize(column), twips(widths[column]));
            const auto alignment =
                Qt::Alignment(header->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
            // Only the horizontal bits are compared, so a vertical alignment in the header data
            // does not matter.
            QCOMPARE(alignment & Qt::AlignHorizontal_Mask, column == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
        }
    }

    // Each row gives a control's object name, its expected geometry from twipRect, and the caption
    // it shows. The caption is empty for controls that have none.
    void controlsStandWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("caption");
        QTest::newRow("criteria frame") << "frameSearckCriteria" << twipRect(120, 120, 7455, 2055)
                                        << "Please select the criteria, write the keyword and hit Search button";
        QTest::newRow("results frame") << "frameSearchResults" << twipRect(120, 2160, 7455, 4575) << "Search Results:";
        QTest::newRow("option 4") << "Option1(4)" << twipRect(120, 1680, 255, 255) << "Option1";
        QTest::newRow("Label3") << "Label3" << twipRect(480, 240, 2055, 255) << "by Real Estate Id :";
        QTest::newRow("Label1") << "Label1" << twipRect(480, 600, 2055, 255) << "by Real Estate State :";
        QTest::newRow("Label2") << "Label2" << twipRect(480, 960, 1815, 255) << "by Real Estate City :";
        QTest::newRow("Label4") << "Label4" << twipRect(480, 1320, 2055, 255) << "by Customer Firstname :";
        QTest::newRow("Label5") << "Label5" << twipRect(480, 1680, 2055, 255) << "by Customer Lastname :";
        QTest::newRow("keyword 3") << "txtKeyword(3)" << twipRect(2760, 1320, 2055, 285) << "";
        QTest::newRow("search") << "cmdSearch" << twipRect(5400, 360, 1815, 750) << "&Search";
        QTest::newRow("list all") << "cmdListAll" << twipRect(5400, 1080, 1815, 750) << "&List All Real Estates";
        QTest::newRow("list") << "lstRecords" << twipRect(120, 360, 7215, 4095) << "";
    }

    void controlsStandWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, caption);
        ProgramFolder folder;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        // The window's own size is fixed as well, so every control's place is checked inside a
        // window of known size.
        QCOMPARE(w.window.size(), QSize(twips(7665), twips(6825)));
        auto *control = w.window.findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        // shown stays empty for a control that is neither a frame, a label nor a button, such as
        // the keyword box or the list, which is what their empty captions expect.
        QString shown;
        if (auto *frame = qobject_cast<QGroupBox *>(control))
            shown = frame->title();
        else if (auto *label = qobject_cast<QLabel *>(control))
            shown = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            shown = button->text();
        QCOMPARE(shown, caption);
        // Every label is also expected to be bold, with text colour (0, 0, 192).
        if (auto *label = qobject_cast<QLabel *>(control)) {
            QVERIFY(label->font().bold());
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 192));
        }
        // Frames are expected to have a bold title font.
        if (qobject_cast<QGroupBox *>(control))
            QVERIFY(control->font().bold());
    }

    // Fixture of every criterion: 1 Texas/Austin (John Smith), 2 Idaho/Coeur d'Alene (Mary O'Brien),
    // 3 Texas/El Paso (Ann Lee).
    void criteria_data()
    {
        // Each row gives a criterion index, the keyword typed, the IDs expected in the list, and
        // the messages expected in order.
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QList<ShownMessage>>("messages");
        const QList<ShownMessage> none;
        const QList<ShownMessage> notFound{NotFound};

        QTest::newRow("id") << 0 << "2" << ids({2}) << none;
        // Blanks around an ID are ignored, unlike the state criterion, where a trailing blank
        // finds nothing.
        QTest::newRow("id with blanks around") << 0 << " 3 " << ids({3}) << none;
        QTest::newRow("id not there") << 0 << "99" << QStringList() << notFound;
        // An ID is matched by value: 2.5 and 2.00001 are not the whole number 2 and find nothing,
        // while 2.000000 finds estate 2.
        QTest::newRow("id with a fraction") << 0 << "2.5" << QStringList() << notFound;
        QTest::newRow("id with a fraction past four decimals") << 0 << "2.00001" << QStringList() << notFound;
        QTest::newRow("id with zero decimals") << 0 << "2.000000" << ids({2}) << none;
        // An empty box and text that is not a number both give the same warning and list nothing.
        QTest::newRow("id empty") << 0 << "" << QStringList() << QList{warning("Please enter an Estate ID!")};
        QTest::newRow("id letters") << 0 << "two" << QStringList() << QList{warning("Please enter an Estate ID!")};
        // A number too large to be a key is still a number: it finds nothing.
        QTest::newRow("id too large to be a key") << 0 << "999999999999999" << QStringList() << notFound;
        QTest::newRow("id just past the money range") << 0 << "922337203685478" << QStringList() << notFound;

        // A state matches only as a whole text: "Tex" and "Texas " both miss "Texas".
        QTest::newRow("state") << 1 << "Texas" << ids({1, 3}) << none;
        QTest::newRow("state without estate") << 1 << "Utah" << QStringList() << notFound;
        QTest::newRow("part of a state") << 1 << "Tex" << QStringList() << notFound;
        QTest::newRow("state with blank after") << 1 << "Texas " << QStringList() << notFound;
        QTest::newRow("state empty") << 1 << "" << QStringList() << QList{warning("Please enter a state!")};

        // A city matches regardless of letter case, and a keyword with an apostrophe finds "Coeur
        // d'Alene" like any other text.
        QTest::newRow("city") << 2 << "Austin" << ids({1}) << none;
        QTest::newRow("city in other letter case") << 2 << "AUSTIN" << ids({1}) << none;
        QTest::newRow("city with apostrophe") << 2 << "Coeur d'Alene" << ids({2}) << none;
        QTest::newRow("city without estate") << 2 << "Boston" << QStringList() << notFound;
        QTest::newRow("city empty") << 2 << "" << QStringList() << QList{warning("Please enter a city!")};

        // First and last names follow the same rules: letter case is ignored, a part of a name
        // finds nothing, and an apostrophe is kept.
        QTest::newRow("first name") << 3 << "Mary" << ids({2}) << none;
        QTest::newRow("first name in other letter case") << 3 << "mary" << ids({2}) << none;
        QTest::newRow("part of a first name") << 3 << "Jo" << QStringList() << notFound;
        QTest::newRow("first name empty")
            << 3 << "" << QStringList() << QList{warning("Please enter a Customer Name!")};

        QTest::newRow("last name with apostrophe") << 4 << "O'Brien" << ids({2}) << none;
        QTest::newRow("part of a last name") << 4 << "Smit" << QStringList() << notFound;
        QTest::newRow("last name empty") << 4 << "" << QStringList()
                                         << QList{warning("Please enter a Customer Lastname!")};
    }

    void criteria()
    {
        QFETCH(int, criterion);
        QFETCH(QString, keyword);
        QFETCH(QStringList, listed);
        QFETCH(QList<ShownMessage>, messages);
        ProgramFolder folder;
        // Listings are added in order, so their keys are 1, 2 and 3, as the expected IDs assume.
        folder.addListing(estate("Texas", "Austin"), customer("John", "Smith"));
        folder.addListing(estate("Idaho", "Coeur d'Alene"), customer("Mary", "O'Brien"));
        folder.addListing(estate("Texas", "El Paso"), customer("Ann", "Lee"));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        // Closing the database before taking the connection names means the list records no open
        // connection, so any connection a refused search opens shows up as a difference.
        store::Database::close();
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();

        KELVORA_DO(w.search(criterion, keyword));

        // The list is compared even when a message is expected, so a refused or failed search must
        // also leave no rows.
        QCOMPARE(w.shownIds(), listed);
        QCOMPARE(describe(doubles.messages->shown), describe(messages));
        // Refusals are recognised by the title of the first expected message, which only warning()
        // gives.
        const bool refused = !messages.isEmpty() && messages.first().title == QLatin1String("Warning!");
        if (refused) // a refused keyword opens no database at all
            QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
    }

    // Whole places and names as people type them, whatever the keyboard and the regional
    // settings: letter case of every language, accents and other marks aside.
    void typedFindsStored_data()
    {
        // Each row gives a locale, a criterion, the typed text, the stored text, and whether the
        // search should find it.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("found");
        struct Case {
            int criterion;
            const char *typed;
            const char *stored;
            bool found;
        };
        // One case a line: what is typed, what is stored, and whether the search finds it.
        // clang-format off
        const Case cases[] = {
            {2, "Austin", "Austin", true},
            {2, "MÜNCHEN", "München", true},
            {2, "münchen", "MÜNCHEN", true},
            {2, "Munchen", "München", true},
            {2, "München", "Munchen", true},
            {2, "Muenchen", "München", false},
            {2, "izmir", "İzmir", true},
            {2, "IZMIR", "İzmir", true},
            {2, "İZMİR", "İzmir", true},
            {2, "ızmır", "İzmir", true},
            {2, "İzmir", "IZMIR", true},
            {2, "Izmir", "izmir", true},
            {2, "Kadikoy", "Kadıköy", true},
            {2, "KADIKÖY", "Kadıköy", true},
            {2, "Kadıköy", "Kadıköy", true},
            {2, "Sao Paulo", "São Paulo", true},
            {2, "SÃO PAULO", "São Paulo", true},
            {2, "Łódź", "Lodz", true},
            {2, "Αθήνα", "ΑΘΗΝΑ", true},
            {2, "МОСКВА", "Москва", true},
            {2, "Aust", "Austin", false},
            {2, "Austin ", "Austin", false},
            {2, "Boston", "Austin", false},
            {2, "İzmit", "İzmir", false},
            {1, "BAYERN", "Bayern", true},
            {1, "istanbul", "İSTANBUL", true},
            {3, "JOSÉ", "José", true},
            {3, "Isil", "Işıl", true},
            {3, "Jose Luis", "José", false},
            {4, "STRASSE", "Straße", true},
            {4, "straße", "STRASSE", true},
            {4, "Strase", "Straße", false},
            {4, "ΟΔΥΣΣΕΥΣ", "Οδυσσεύς", true},
            {4, "οδυσσευς", "ΟΔΥΣΣΕΥΣ", true},
            {4, "YILMAZ", "Yılmaz", true},
            {4, "Yil", "Yılmaz", false},
        };
        // clang-format on
        for (const char *locale : {"en_US", "de_DE", "tr_TR"}) {
            for (const Case &c : cases) {
                const QString typed = QString::fromUtf8(c.typed);
                const QString stored = QString::fromUtf8(c.stored);
                // Row names read like "en_US: 2 "Austin" finds "Austin"", so a failing row shows
                // its locale and case.
                QTest::addRow("%s: %d \"%s\" %s \"%s\"", locale, c.criterion, c.typed, c.found ? "finds" : "misses",
                              c.stored)
                    << QString::fromLatin1(locale) << c.criterion << typed << stored << c.found;
            }
        }
    }

    void typedFindsStored()
    {
        QFETCH(QString, locale);
        QFETCH(int, criterion);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, found);
        // The locale is pinned for this row only, replacing the class-wide one while it lives.
        const testsupport::PinnedRegional regional{QLocale(locale)};
        // Checks that pinning also set the ICU default locale; otherwise the row would test
        // matching under another locale than its name says.
        QCOMPARE(QString::fromLatin1(icu::Locale::getDefault().getName()), locale);
        // Criteria 1 and 2 search places, 3 and 4 search customer names.
        const bool place = criterion == 1 || criterion == 2;
        ProgramFolder folder;
        folder.exec(QStringLiteral("BEGIN")); // one write of the file for the three listings
        folder.addListing(estate("Texas", "Dallas"), customer("Ann", "Lee"));
        // Only the middle listing holds the stored text, in the field the criterion searches; the
        // first listing is Texas/Dallas with Ann Lee.
        const qint64 storedEstate = folder.addListing(
            estate(criterion == 1 ? stored : QStringLiteral("Texas"),
                   criterion == 2 ? stored : QStringLiteral("Dallas")),
            customer(criterion == 3 ? stored : QStringLiteral("Ann"), criterion == 4 ? stored : QStringLiteral("Lee")));
        // For a name criterion, the third listing puts the stored text in state and city but keeps
        // Ann Lee, so a search that also matched place fields would list it too. For a place
        // criterion it repeats Texas/Dallas.
        folder.addListing(estate(place ? QStringLiteral("Texas") : stored, place ? QStringLiteral("Dallas") : stored),
                          customer("Ann", "Lee"));
        folder.exec(QStringLiteral("COMMIT"));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));

        KELVORA_DO(w.search(criterion, typed));

        // When found, only the middle listing's key may be listed.
        QCOMPARE(w.shownIds(), found ? ids({storedEstate}) : QStringList());
        QCOMPARE(describe(doubles.messages->shown), describe(found ? QList<ShownMessage>() : QList{NotFound}));
    }

    void onlyTheChosenKeywordIsUsedAndTheOthersEmptied()
    {
        ProgramFolder folder;
        folder.addListing(estate("Texas", "Austin"), customer("John", "Smith"));
        folder.addListing(estate("Ohio", "Dayton"), customer("Mary", "Jones"));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        // Every box gets text, and each would find estate 2, except the city "Austin", which finds
        // only estate 1.
        const QStringList typed{"2", "Ohio", "Austin", "Mary", "Jones"};
        for (int i = 0; i < 5; ++i)
            KELVORA_DO(w.type(i, typed[i]));
        // Search is clicked directly instead of through search(), so no box is cleared beforehand.
        KELVORA_DO(w.choose(2));
        KELVORA_DO(ui::click(w.window, QStringLiteral("cmdSearch")));

        // Only estate 1 shows that the city keyword alone was used.
        QCOMPARE(w.shownIds(), ids({1}));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(ui::text(w.window, Window::keywordBox(i)), i == 2 ? typed[i] : QString());
        QVERIFY(doubles.messages->isEmpty());
    }

    void everyEstateOfEveryCustomerOfTheNameIsListed()
    {
        ProgramFolder folder;
        // Zoe Smith has no link row, so she adds no estate to the result.
        folder.addCustomer(customer("Zoe", "Smith")); // no link row: skipped
        const qint64 first = folder.addListing(estate("Texas", "Austin"), customer("John", "Smith"));
        folder.addListing(estate("Ohio", "Dayton"), customer("Mary", "Jones"));
        const qint64 second = folder.addListing(estate("Utah", "Provo"), customer("Kate", "Smith"));
        // Kate offers a second estate through a link row of her own.
        const qint64 third = folder.addEstate(estate("Utah", "Orem"));
        // Kate is the last customer added, so she has the highest customer key.
        const qint64 kate = folder.scalar(QStringLiteral("SELECT max(MUSTERI_ID) FROM MUSTERI")).toLongLong();
        // A second link row ties Kate to the estate added just before.
        folder.exec(QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)"), {third, kate});
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));

        KELVORA_DO(w.search(4, QStringLiteral("Smith")));

        // All three of the Smiths' estates are listed in key order, even though two of them belong
        // to one customer.
        QCOMPARE(w.shownIds(), ids({first, second, third}));
        QVERIFY(doubles.messages->isEmpty());
    }

    void customerWithoutLinkRowFindsNothing()
    {
        ProgramFolder folder;
        folder.addListing(estate("Texas", "Austin"), customer("John", "Smith"));
        folder.addCustomer(customer("Zoe", "Nolink"));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));

        KELVORA_DO(w.search(4, QStringLiteral("Nolink")));

        // The customer exists but links to no estate, so the result is the same as for a name that
        // is not there.
        QCOMPARE(w.rows(), 0);
        QCOMPARE(describe(doubles.messages->shown), describe({NotFound}));
    }

    void listAllShowsEveryEstateWithItsTexts()
    {
        ProgramFolder folder;
        EstateRow first = estate("Texas", "Austin", 0, QStringLiteral("Hauptstraße 5 – Dachgeschoß"));
        first.type = QStringLiteral("For Rent");
        first.price = Money::fromTenThousandths(15'000'050).toColumn(); // 1,500.005
        first.currency = QStringLiteral("EUR");
        folder.addListing(first);
        EstateRow unpriced = estate("Ohio", "Dayton");
        unpriced.price = QVariant();
        folder.addListing(unpriced);
        // 298 more estates make 300 rows, with prices 100 to 397.
        for (int i = 0; i < 298; ++i) // more rows than a result fetches in one batch
            folder.addEstate(estate("Utah", "Provo", 100 + i));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));

        KELVORA_DO(w.listAll());

        QCOMPARE(w.rows(), 300);
        KELVORA_REQUIRE_CHILD(QTreeView, list, w.window, QStringLiteral("lstRecords"));
        QStringList firstRow;
        for (int column = 0; column < 7; ++column)
            firstRow.append(list->model()->index(0, column).data().toString());
        // The price 1,500.005 is shown rounded to two decimals as "$1,500.01", and the address
        // keeps its non-Latin-1 characters.
        QCOMPARE(firstRow, (QStringList{"1", "For Rent", QStringLiteral("Hauptstraße 5 – Dachgeschoß"), "Texas",
                                        "Austin", "$1,500.01", "EUR"}));
        QCOMPARE(list->model()->index(1, 5).data().toString(), QString()); // no price, no text
        // Keys follow insertion order, so the last row is estate 300. It was added with i = 297,
        // so its price is 100 + 297 = 397.
        QCOMPARE(list->model()->index(299, 0).data().toString(), QStringLiteral("300"));
        QCOMPARE(list->model()->index(299, 5).data().toString(), QStringLiteral("$397.00"));
        QVERIFY(doubles.messages->isEmpty());
    }

    // A 5-digit key, a 7-digit price and a long address are shown whole: each column is as
    // wide as its widest text needs (its header's included), never cut with "…".
    void columnsAreAsWideAsTheirWidestText()
    {
        ProgramFolder folder;
        folder.addEstate(estate("Texas", "Austin", 900));
        const qint64 wide = folder.addEstate(estate("Texas", "Austin", 2450000, QString(35, u'W')));
        // Moves the second estate's key to 54321 so the ID column holds a five-digit key.
        folder.exec(QStringLiteral("UPDATE EMLAK SET EMLAK_ID = 54321 WHERE EMLAK_ID = ?"), {wide});
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        KELVORA_DO(w.listAll());
        KELVORA_REQUIRE_CHILD(QTreeView, list, w.window, QStringLiteral("lstRecords"));
        QCOMPARE(w.shownIds(), (QStringList{"1", "54321"}));
        QCOMPARE(w.column(5).last(), QStringLiteral("$2,450,000.00"));
        // The option is built the way the view would build it, so the delegate reports the width a
        // cell really needs.
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.features = QStyleOptionViewItem::HasDisplay;
        for (int column = 0; column < 7; ++column) {
            // Each column must be at least as wide as its header needs and as wide as every cell
            // needs.
            QVERIFY(list->columnWidth(column) >= list->header()->sectionSizeHint(column));
            for (int row = 0; row < 2; ++row) {
                const QModelIndex line = list->model()->index(row, column);
                QVERIFY2(list->itemDelegate()->sizeHint(option, line).width() <= list->columnWidth(column),
                         qPrintable(line.data().toString()));
            }
        }
    }

    void listAllOnEmptyTable()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));

        KELVORA_DO(w.listAll());

        QCOMPARE(w.rows(), 0);
        // An empty table gives NoneAtAll, not the NotFound that a search with no match gives.
        QCOMPARE(describe(doubles.messages->shown), describe({NoneAtAll}));
    }

    void listAllReplacesSearchResults()
    {
        ProgramFolder folder;
        folder.addListing(estate("Texas", "Austin"));
        folder.addListing(estate("Ohio", "Dayton"));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        KELVORA_DO(w.search(1, QStringLiteral("Ohio")));
        QCOMPARE(w.shownIds(), ids({2}));

        KELVORA_DO(w.listAll());

        // List All shows both estates, not only the one the earlier search found.
        QCOMPARE(w.shownIds(), ids({1, 2}));
    }

    // Eleven estates whose prices fall as their numbers rise, so that neither relist order
    // is the order of the column's text.
    void idAndPriceRelistsReplaceSearchResults_data()
    {
        // Each row gives the header to click, the IDs expected after the relist, and the expected
        // sort key, which is that header's column index.
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("sortKey");
        QTest::newRow("ID") << "ID" << ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) << 0;
        // Prices are (12 - i) * 1000, so estate 1 costs 11000 and estate 11 costs 1000, and
        // ascending price lists the IDs from 11 down to 1.
        QTest::newRow("PRICE") << "PRICE" << ids({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}) << 5;
    }

    void idAndPriceRelistsReplaceSearchResults()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, listed);
        QFETCH(int, sortKey);
        ProgramFolder folder;
        for (int i = 1; i <= 11; ++i)
            folder.addListing(estate(i % 2 ? "Texas" : "Ohio", "Austin", (12 - i) * 1000));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        KELVORA_DO(w.search(1, QStringLiteral("Ohio")));
        QCOMPARE(w.rows(), 5);

        KELVORA_DO(w.clickHeader(header));

        // A click on ID or PRICE relists every estate, not just the five found, and leaves
        // automatic sorting off.
        QCOMPARE(w.shownIds(), listed);
        QCOMPARE(w.window.sortKey(), sortKey);
        QVERIFY(!w.window.sortsAutomatically());
        QVERIFY(doubles.messages->isEmpty());

        // A later search is shown as read, whatever the last header was.
        KELVORA_DO(w.search(1, QStringLiteral("Texas")));
        // The odd estates are listed in key order even after a price relist.
        QCOMPARE(w.shownIds(), ids({1, 3, 5, 7, 9, 11}));
    }

    void cityClickedTwiceSortsByTextAscendingBothTimes()
    {
        ProgramFolder folder;
        // "austin" is estate 1 and "Austin" estate 3. Compared without regard to case they are
        // equal, so their rows keep that order.
        const char *cities[] = {"austin", "Boston", "Austin", "El Paso", "dallas", "10 Mile"};
        for (const char *city : cities)
            folder.addListing(estate("Texas", city));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        KELVORA_DO(w.listAll());

        KELVORA_DO(w.clickHeader(QStringLiteral("CITY")));
        const QStringList expected{"10 Mile", "austin", "Austin", "Boston", "dallas", "El Paso"};
        QCOMPARE(w.column(4), expected);
        // "10 Mile" comes first because a digit sorts before letters, and austin/Austin keep IDs 1
        // and 3 in insertion order.
        QCOMPARE(w.shownIds(), ids({6, 1, 3, 2, 5, 4}));
        QCOMPARE(w.window.sortKey(), 4);
        // Sorting by a text column turns automatic sorting on, unlike an ID or PRICE relist.
        QVERIFY(w.window.sortsAutomatically());

        KELVORA_DO(w.clickHeader(QStringLiteral("CITY")));
        // A second click on the same header sorts ascending again rather than reversing the order.
        QCOMPARE(w.shownIds(), ids({6, 1, 3, 2, 5, 4}));
        QVERIFY(doubles.messages->isEmpty());
    }

    // Texts whose order without regard to case is easy to get wrong: letters of many alphabets,
    // texts equal but for their case (their rows keep their order), characters beyond the
    // Basic Multilingual Plane, an empty text, and a text longer than the column allows, as
    // another program may write one.
    void headerSortOrdersAsCaseInsensitiveComparisonDoes_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("column");
        QTest::newRow("CITY: texts shared by many rows") << "CITY" << 4;
        QTest::newRow("ADRESS: texts of their own") << "ADRESS" << 2;
    }

    void headerSortOrdersAsCaseInsensitiveComparisonDoes()
    {
        KELVORA_FILE_ONLY(); // writes texts past the limits of their columns, which only a file lets a test do
        QFETCH(QString, header);
        QFETCH(int, column);
        const QStringList texts{
            "austin",  "Austin", "AUSTIN", "Straße",  "STRASSE",
            "strasse", "ẞ",      "ß",      "ss",      "İzmir",
            "izmir",   "Izmir",  "ızmir",  "ΣΊΣΥΦΟΣ", "σίσυφος",
            "ς",       "ﬃ",      "FFI",    "𐐀x",      "𐐨x",
            "𐐨",       "𐐀",      "Ａ",     "a",       "",
            "Zürich",  "zurich", "ZÜRICH", "10 Mile", "9 Mile",
            "Ω",       "ω",      "Å",      "Å",       QStringLiteral("Long ") + QString(300, QChar(0xE9))};
        ProgramFolder folder;
        folder.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        folder.exec(QStringLiteral("BEGIN"));
        QList<std::pair<QString, qint64>> expected;
        // Each text is stored three times with rising keys, so equal texts must stay in key order
        // after the sort.
        for (int round = 0; round < 3; ++round) {
            for (const QString &text : texts) {
                const EstateRow row = estate("Texas", column == 4 ? text : QStringLiteral("Austin"), 1500,
                                             column == 2 ? text : QStringLiteral("12 Oak Street"));
                expected.append({text, folder.addEstate(row)});
            }
        }
        folder.exec(QStringLiteral("COMMIT"));
        // The expected order is the IDs stable-sorted by the same case-insensitive comparison, so
        // ties keep key order.
        std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
        QStringList expectedIds;
        for (const auto &[text, id] : expected)
            expectedIds.append(QString::number(id));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        KELVORA_DO(w.listAll());

        KELVORA_DO(w.clickHeader(header));

        QCOMPARE(w.shownIds(), expectedIds);
        // The 300-character text must be in the column whole, not shortened.
        QVERIFY(w.column(column).contains(texts.constLast())); // shown whole
    }

    // The list as a model is sound through every change (QAbstractItemModelTester checks each),
    // and the current estate stays current while the rows move under it.
    void listStaysSoundAndKeepsTheCurrentEstate()
    {
        ProgramFolder folder;
        folder.exec(QStringLiteral("BEGIN"));
        const char *cities[] = {"Austin", "boston", "El Paso", "austin"};
        // i % 3 makes every third estate Ohio, so 100 of the 300 are in Ohio. The addresses count
        // down from 300, so address order is not key order.
        for (int i = 0; i < 300; ++i)
            folder.addEstate(estate(i % 3 ? "Texas" : "Ohio", cities[i % 4], 100 + (i * 37) % 300,
                                    QStringLiteral("%1 Oak Street").arg(300 - i)));
        folder.exec(QStringLiteral("COMMIT"));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        KELVORA_REQUIRE_CHILD(QTreeView, list, w.window, QStringLiteral("lstRecords"));
        // The tester is attached before any change, so it checks the model through every reset and
        // row move that follows.
        QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        KELVORA_DO(w.search(1, QStringLiteral("Ohio")));
        QCOMPARE(w.rows(), 100);
        KELVORA_DO(w.listAll());
        QCOMPARE(w.rows(), 300);
        // After List All, row 10 holds estate 11, because keys are listed in insertion order.
        list->setCurrentIndex(list->model()->index(10, 0));
        for (const char *text : {"CITY", "ADRESS", "TYPE"}) {
            KELVORA_DO(w.clickHeader(QString::fromLatin1(text)));
            // Sorting by city, address and type moves the rows, and the current index must still
            // be estate 11.
            QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("11"));
        }
        KELVORA_DO(w.clickHeader(QStringLiteral("PRICE")));
        QCOMPARE(w.rows(), 300);
        KELVORA_DO(w.clickHeader(QStringLiteral("ID")));
        // The ID relist puts estate 1 first again.
        QCOMPARE(w.shownIds().constFirst(), QStringLiteral("1"));
        KELVORA_DO(w.search(1, QStringLiteral("Utah")));
        QCOMPARE(w.rows(), 0);
        // A search with no match empties the list and shows NotFound.
        QCOMPARE(describe(doubles.messages->shown), describe({NotFound}));
    }

    void textSortComparesTextsNotNumbers()
    {
        ProgramFolder folder;
        folder.addListing(estate("Texas", "Austin", 9, "9 Oak Street"));
        folder.addListing(estate("Texas", "Austin", 10, "10 Oak Street"));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        KELVORA_DO(w.listAll());

        KELVORA_DO(w.clickHeader(QStringLiteral("ADRESS")));

        // Addresses are compared as text, so "10 Oak Street" comes before "9 Oak Street". Prices
        // move with their rows: $10.00 belongs to the first.
        QCOMPARE(w.column(2), (QStringList{"10 Oak Street", "9 Oak Street"}));
        QCOMPARE(w.column(5), (QStringList{"$10.00", "$9.00"}));
    }

    void headerClickOnEmptyListChangesOnlySortSettings_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("sortKey");
        QTest::newRow("ID") << "ID" << 0;
        QTest::newRow("CITY") << "CITY" << 4;
        QTest::newRow("PRICE") << "PRICE" << 5;
    }

    void headerClickOnEmptyListChangesOnlySortSettings()
    {
        QFETCH(QString, header);
        QFETCH(int, sortKey);
        ProgramFolder folder;
        folder.addListing();
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));

        KELVORA_DO(w.clickHeader(header));

        // On an empty list, even ID and PRICE only record the sort key and turn automatic sorting
        // on; no rows appear and no message is shown.
        QCOMPARE(w.rows(), 0);
        QCOMPARE(w.window.sortKey(), sortKey);
        QVERIFY(w.window.sortsAutomatically());
        QVERIFY(doubles.messages->isEmpty());
        for (int i = 0; i < SearchRecords::CriteriaCount; ++i)
            QVERIFY(ui::text(w.window, Window::keywordBox(i)).isEmpty());
    }

    // A database that cannot be read is told each time, never shown as an empty result.
    void failuresAreToldAndKeepTheList()
    {
        KELVORA_FILE_ONLY(); // fails by taking the file away
        ProgramFolder folder;
        folder.addListing(estate("Texas", "Austin"));
        folder.addListing(estate("Ohio", "Dayton"));
        ServiceDoubles doubles;
        Window w;
        KELVORA_DO(ui::showExposed(w.window));
        KELVORA_DO(w.listAll());
        QCOMPARE(w.rows(), 2);
        // The connection is closed and the file removed, so the next opening of the database
        // fails.
        store::Database::close();
        QVERIFY(QFile::remove(folder.databaseFile()));

        KELVORA_DO(w.listAll()); // the database cannot be opened: the list keeps its rows
        QCOMPARE(w.rows(), 2);
        KELVORA_DO(w.clickHeader(QStringLiteral("PRICE"))); // the relist fails before it could switch sorting off
        QCOMPARE(w.rows(), 2);
        // The failed relist leaves sorting as the earlier state left it.
        QVERIFY(w.window.sortsAutomatically());
        KELVORA_DO(w.search(1, QStringLiteral("Texas"))); // a search empties the list before it reads
        QCOMPARE(w.rows(), 0);
        // There are three failures (List All, the PRICE relist and the search), and each gives one
        // "Error" message with a "Error Description: " prefix.
        QCOMPARE(doubles.messages->shown.size(), 3);
        for (const testsupport::ShownMessage &message : std::as_const(doubles.messages->shown)) {
            QCOMPARE(message.title, QStringLiteral("Error"));
            QVERIFY2(message.text.startsWith(QStringLiteral("Error Description: ")), qPrintable(message.text));
        }
    }

    void opensByItsNameAsAModalWindowOfItsOwner()
    {
        ProgramFolder folder;
        // The window must be registered before it can be opened by its name.
        registerWindows();
        QWidget owner;
        QString opened;
        // The given runner only records the dialog's name and checks that its parent is the owner
        // passed to open.
        shell::Windows::setModalRunner([&](QDialog *d) {
            opened = d->objectName();
            QCOMPARE(d->parentWidget(), &owner);
        });
        QVERIFY(shell::Windows::open(QStringLiteral("SearchRecords"), &owner));
        // The default runner is restored so later tests do not use this runner.
        shell::Windows::setModalRunner({});
        QCOMPARE(opened, QStringLiteral("SearchRecords"));
    }

    void mainWindowOpensItWithoutACheck_data()
    {
        QTest::addColumn<bool>("fromToolbar");
        QTest::newRow("menu item") << false;
        QTest::newRow("toolbar button") << true;
    }

    void mainWindowOpensItWithoutACheck()
    {
        QFETCH(bool, fromToolbar);
        // The database has no estate, so a check on opening would show a message. The test expects
        // none.
        ProgramFolder folder; // no estate at all
        ServiceDoubles doubles;
        registerWindows();
        MainForm mainForm;
        shell::Windows::setMainWindow(&mainForm);
        QStringList opened;
        // Records the title of each window opened modally; exactly one, the search window, is
        // expected.
        shell::Windows::setModalRunner([&](QDialog *d) { opened.append(d->windowTitle()); });
        if (fromToolbar)
            KELVORA_DO(ui::click(mainForm, QStringLiteral("Search")));
        else
            KELVORA_DO(ui::chooseMenuItem(mainForm, QStringLiteral("mnuSearchRecords")));
        // The runner and the main window are reset before comparing, so a failing comparison does
        // not leave them set for later tests.
        shell::Windows::setModalRunner({});
        shell::Windows::setMainWindow(nullptr);
        QCOMPARE(opened, QStringList{QStringLiteral("Search & List Records")});
        QVERIFY(doubles.messages->isEmpty());
    }
};

KELVORA_TEST(SearchRecordsTest)
KELVORA_TEST_ON_SERVER(SearchRecordsTest)
#include "tst_SearchRecords.moc"
