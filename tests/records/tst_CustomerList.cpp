/*
 * Tests the customer picker window and its paging model, each case on its own program folder with
 * service doubles. TargetWindow plays New Record or Edit Record: follow connects the picker's
 * customerPicked signal to CustomerList::fillBoxes on its six boxes, whose starting text "before"
 * shows which ones a pick replaced. The helpers read the picker's tree view through its model,
 * fetching page after page until canFetchMore says no. The picker reads its first page when it is
 * built, which the renamed-table case relies on.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "records/CustomerList.h"
#include "records/CustomerListModel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

using testsupport::CustomerRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
using Target = CustomerList::Target;
namespace ui = testsupport::ui;

// Needed so Target can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(CustomerList::Target)

namespace {

// The order fillBoxes receives the boxes in and customerTexts reports them in: first name, last
// name, address, address 2, phone 1, phone 2.
const char *const CustomerBoxes[] = {"txtIsim", "txtSoyad", "txtAdres", "txtAdres2", "txtTelefon1", "txtTelefon2"};

// A window with the six customer boxes a pick fills, and one box a pick must not touch.
class TargetWindow : public QWidget {
public:
    // Every box starts as "before" so a test can tell which ones a pick replaced; txtEmlakAdres is
    // outside CustomerBoxes.
    TargetWindow()
    {
        auto *layout = new QVBoxLayout(this);
        for (const char *name : CustomerBoxes)
            addBox(layout, QString::fromLatin1(name));
        addBox(layout, QStringLiteral("txtEmlakAdres"));
    }
    // Null when no box has that name; callers only pass names the constructor created.
    QLineEdit *box(const char *name) const { return findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Fills its customer boxes with a picked customer, as New Record and Edit Record do.
    void follow(CustomerList &picker)
    {
        // With `this` as context the connection ends when the window is destroyed.
        QObject::connect(&picker, &CustomerList::customerPicked, this, [this](const store::CustomerRecord &customer) {
            QList<QLineEdit *> boxes;
            for (const char *name : CustomerBoxes)
                boxes.append(box(name));
            CustomerList::fillBoxes(boxes, customer);
        });
    }
    QStringList customerTexts() const
    {
        QStringList texts;
        for (const char *name : CustomerBoxes)
            texts.append(box(name)->text());
        return texts;
    }

private:
    void addBox(QVBoxLayout *layout, const QString &name)
    {
        // Parented to the window, which owns and deletes it.
        auto *edit = new QLineEdit(QStringLiteral("before"), this);
        edit->setObjectName(name);
        layout->addWidget(edit);
    }
};

// Object name of the picker's tree view that holds the lines.
const QString CustomerLines = QStringLiteral("lstCustomerList");

QString headerText(QTreeView *list, int column)
{
    return list->model()->headerData(column, Qt::Horizontal).toString();
}

int headerAlignment(QTreeView *list, int column)
{
    return list->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
}

int lineCount(QTreeView *list)
{
    return list->model()->rowCount();
}

// The lines the list holds now (it reads more as it scrolls).
QList<QStringList> linesRead(QTreeView *list)
{
    QList<QStringList> lines;
    const QAbstractItemModel *model = list->model();
    // Only rows the model has already read; nothing here fetches more.
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList line;
        for (int column = 0; column < model->columnCount(); ++column)
            line.append(model->index(row, column).data().toString());
        lines.append(line);
    }
    return lines;
}

// Every line, after scrolling to the end; the missing list's name when there is none.
QList<QStringList> linesOf(CustomerList &picker)
{
    auto *list = ui::child<QTreeView>(picker, CustomerLines);
    if (!list)
        return {{ui::noChild(picker, CustomerLines, "QTreeView")}};
    // Each fetchMore on the root reads one more page until the model reports nothing left.
    while (list->model()->canFetchMore({}))
        list->model()->fetchMore({});
    return linesRead(list);
}

ui::Done doubleClickLine(CustomerList &picker, int row)
{
    auto *list = ui::child<QTreeView>(picker, CustomerLines);
    if (!list)
        return ui::Done::failed(ui::noChild(picker, CustomerLines, "QTreeView"));
    // The centre of the line's first cell; the click selects the line before the double-click
    // picks it.
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // An empty Done means the step succeeded.
    return {};
}

// `count` customers named "Name 1" to "Name <count>" in one statement, then every seventh
// one removed; returns the lines the picker shows for them.
QList<QStringList> addManyCustomers(ProgramFolder &folder, int count)
{
    // The recursive count yields 1 to count, so count 3 gives "Name 1", "Name 2", "Name 3"; ADRES2
    // is empty and TELEFON2 is NULL.
    folder.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO MUSTERI (ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2) "
                               "SELECT 'Name ' || i, 'Last ' || i, i || ' Long Road', '', '555-' || i, NULL FROM n"),
                {count});
    // Dropping keys divisible by 7 leaves gaps, so the lines follow the keys and not a continuous
    // count.
    folder.exec(QStringLiteral("DELETE FROM MUSTERI WHERE MUSTERI_ID % 7 = 0"));
    QList<QStringList> lines;
    // Expected lines in key order, each with its key first like the picker's ID column; NULL reads
    // back as an empty text.
    for (const QVariantList &row : folder.rows(QStringLiteral(
             "SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI ORDER BY MUSTERI_ID"))) {
        QStringList line;
        for (const QVariant &value : row)
            line.append(value.toString());
        lines.append(line);
    }
    return lines;
}

// Mary has no second address and no second phone, to check that empty values are shown and copied.
const CustomerRow Mary{QStringLiteral("Mary"),        QStringLiteral("Jones"),
                       QStringLiteral("9 Pine Lane"), QString(),
                       QStringLiteral("555-0199"),    QString()};

} // namespace

class CustomerListTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    void columns_data()
    {
        // Widths are in twips; the ID column is left aligned and the six value columns centred.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("widthTwips");
        QTest::addColumn<int>("alignment");
        const int centred = Qt::AlignHCenter;
        QTest::newRow("id") << 0 << "ID" << 400 << int(Qt::AlignLeft);
        QTest::newRow("first name") << 1 << "FIRSTNAME" << 1000 << centred;
        QTest::newRow("last name") << 2 << "LASTNAME" << 1000 << centred;
        QTest::newRow("address") << 3 << "ADRESS" << 1000 << centred;
        // Both address columns carry the same header text.
        QTest::newRow("address 2") << 4 << "ADRESS" << 1000 << centred;
        QTest::newRow("phone 1") << 5 << "PHONE 1" << 1000 << centred;
        QTest::newRow("phone 2") << 6 << "PHONE 2" << 1000 << centred;
    }

    void columns()
    {
        QFETCH(int, column);
        QFETCH(QString, header);
        QFETCH(int, widthTwips);
        QFETCH(int, alignment);
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addCustomer();
        TargetWindow target;
        CustomerList picker(Target::NewRecord, &target);
        target.follow(picker);
        picker.show();
        KELVORA_REQUIRE_CHILD(QTreeView, list, picker, CustomerLines);
        // The key column plus the six customer values.
        QCOMPARE(list->model()->columnCount(), 7);
        QCOMPARE(headerText(list, column), header);
        // At least the column's own width, wider where its header or a line needs it: no
        // header or text is clipped.
        QVERIFY(list->columnWidth(column) >= (widthTwips + 7) / 15);
        QCOMPARE(list->header()->sectionSize(column), list->columnWidth(column));
        QVERIFY(list->columnWidth(column) >= list->header()->sectionSizeHint(column));
        const QString line = list->model()->index(0, column).data().toString();
        // Strictly wider than the first line's text.
        QVERIFY(list->columnWidth(column) > list->fontMetrics().horizontalAdvance(line));
        // The mask drops vertical bits so only the horizontal alignment is compared.
        QCOMPARE(headerAlignment(list, column) & Qt::AlignHorizontal_Mask, alignment);
        QCOMPARE(list->model()->index(0, column).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
                 alignment);
    }

    void windowTitleColourAndNames_data()
    {
        QTest::addColumn<Target>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("from NewRecord") << Target::NewRecord << "CustomerList";
        QTest::newRow("from EditRecord") << Target::EditRecord << "CustomerListForEdit";
    }

    void windowTitleColourAndNames()
    {
        QFETCH(Target, kind);
        QFETCH(QString, name);
        ProgramFolder folder;
        ServiceDoubles doubles;
        QWidget owner;
        TargetWindow target;
        CustomerList picker(kind, &owner);
        target.follow(picker);
        // The object name depends on which window asked for the picker.
        QCOMPARE(picker.objectName(), name);
        QCOMPARE(picker.windowTitle(), QStringLiteral("Customer List"));
        // The picker belongs to the owner passed in, not to the window it fills.
        QCOMPARE(picker.parentWidget(), &owner);
        QCOMPARE(picker.palette().color(QPalette::Window), QColor(192, 192, 255));
        KELVORA_REQUIRE_CHILD(QTreeView, list, picker, CustomerLines);
        // Sorting stays off so the lines keep the table's order.
        QVERIFY(!list->isSortingEnabled());
    }

    void newRecordPickerStandsAtItsFixedPlace()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        QWidget owner;
        // The owner's place must not decide where the New Record picker stands.
        owner.setGeometry(600, 500, 300, 200);
        TargetWindow target;
        CustomerList picker(Target::NewRecord, &owner);
        target.follow(picker);
        picker.show();
        // Left 5445, top 4935 twips; where the screen has no room for it there (the test
        // screen is 800 pixels wide), it moves just far enough to stay on the screen.
        const QRect free = picker.screen()->availableGeometry();
        const QRect frame = picker.frameGeometry();
        QVERIFY(free.contains(frame));
        // The title bar's height, used as the tolerance on the vertical position.
        const int border = picker.geometry().top() - frame.top(); // a moved window is placed by its frame
        QVERIFY2(qAbs(picker.pos().y() - 329) <= border, qPrintable(QString::number(picker.pos().y())));
        // 5445 / 15 = 363 and 4935 / 15 = 329; the picker stands at 363 when its frame fits there,
        // else its frame's right edge meets the screen's.
        if (QRect(QPoint(363, 329), frame.size()).right() <= free.right())
            QCOMPARE(picker.pos().x(), 363);
        else
            QCOMPARE(frame.right(), free.right());
    }

    void editRecordPickerIsPlacedByTheSystem()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        QWidget owner;
        TargetWindow target;
        CustomerList picker(Target::EditRecord, &owner);
        target.follow(picker);
        // No position was set by code, so the window system places it.
        QVERIFY(!picker.testAttribute(Qt::WA_Moved));
    }

    void listsEveryCustomerInTableOrder()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // addCustomer with no values adds the John Smith row seen below.
        const qint64 john = folder.addCustomer();
        const qint64 removed = folder.addCustomer({QStringLiteral("Gone")});
        const qint64 mary = folder.addCustomer(Mary);
        // A deleted customer leaves a gap in the keys and must not show.
        folder.exec(QStringLiteral("DELETE FROM MUSTERI WHERE MUSTERI_ID = ?"), {removed});
        const qint64 johnAgain = folder.addCustomer(); // the same person for a second estate
        TargetWindow target;
        CustomerList picker(Target::NewRecord, &target);
        target.follow(picker);

        // Building a picker over a table with customers shows no message.
        QVERIFY(doubles.messages->isEmpty());
        const QList<QStringList> expected{
            {QString::number(john), "John", "Smith", "4 Elm Road", "Apt 2", "555-0101", "555-0102"},
            {QString::number(mary), "Mary", "Jones", "9 Pine Lane", "", "555-0199", ""},
            {QString::number(johnAgain), "John", "Smith", "4 Elm Road", "Apt 2", "555-0101", "555-0102"},
        };
        // Both John Smith rows show, each under its own key: equal values are not merged.
        QCOMPARE(linesOf(picker), expected);
    }

    void bothPickersListTheSameLines()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // Five named customers plus Mary, six lines in all.
        for (int i = 0; i < 5; ++i)
            folder.addCustomer({QStringLiteral("Name %1").arg(i)});
        folder.addCustomer(Mary);
        TargetWindow target;
        CustomerList forNew(Target::NewRecord, &target);
        target.follow(forNew);
        CustomerList forEdit(Target::EditRecord, &target);
        target.follow(forEdit);
        QCOMPARE(linesOf(forNew).size(), 6);
        QCOMPARE(linesOf(forNew), linesOf(forEdit));
    }

    void emptyTableShowsItsMessageAndAnEmptyList()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        TargetWindow target;
        CustomerList picker(Target::NewRecord, &target);
        target.follow(picker);
        picker.show();
        // An empty table gives exactly one message, and the picker still shows.
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("No current records found!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Information"));
        QCOMPARE(doubles.messages->last().buttons, shell::Buttons::Ok);
        KELVORA_REQUIRE_CHILD(QTreeView, list, picker, CustomerLines);
        QCOMPARE(lineCount(list), 0);
        // The headers stand even with no lines.
        QCOMPARE(headerText(list, 6), QStringLiteral("PHONE 2"));
        QVERIFY(picker.isVisible());
    }

    // A line break or tab stored by old data shows as a space: every line is one line.
    void storedLineBreaksShowAsSpaces()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // "\r\n" becomes a single space, as "Floor\r\n3" shows "Floor 3"; a tab and "\n" each
        // become one space.
        folder.addCustomer({QStringLiteral("Ann\nMarie"), QStringLiteral("Lee"), QStringLiteral("1 Bay St\t(rear)"),
                            QStringLiteral("Floor\r\n3"), QStringLiteral("555"), QString()});
        TargetWindow target;
        CustomerList picker(Target::NewRecord, &target);
        KELVORA_DO(ui::showExposed(picker));
        KELVORA_REQUIRE_CHILD(QTreeView, list, picker, CustomerLines);
        QStringList line;
        for (int column = 1; column < 5; ++column)
            line.append(list->model()->index(0, column).data().toString());
        QCOMPARE(line, (QStringList{"Ann Marie", "Lee", "1 Bay St (rear)", "Floor 3"}));
    }

    void pickCopiesAllSixValuesAndCloses_data()
    {
        QTest::addColumn<Target>("kind");
        QTest::newRow("into NewRecord") << Target::NewRecord;
        QTest::newRow("into EditRecord") << Target::EditRecord;
    }

    void pickCopiesAllSixValuesAndCloses()
    {
        QFETCH(Target, kind);
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addCustomer();
        folder.addCustomer(Mary);
        TargetWindow target;
        CustomerList picker(kind, &target);
        target.follow(picker);
        KELVORA_DO(ui::showExposed(picker));
        // Row 1 is Mary, the second customer in table order.
        KELVORA_DO(doubleClickLine(picker, 1));

        QCOMPARE(target.customerTexts(),
                 (QStringList{"Mary", "Jones", "9 Pine Lane", "", "555-0199", ""})); // empty values replace too
        for (const char *name : CustomerBoxes)
            QVERIFY2(target.box(name)->isModified(), name); // an edit of the box, for EditRecord's Update
        // A box outside the six is left as it was.
        QCOMPARE(target.box("txtEmlakAdres")->text(), QStringLiteral("before"));
        QVERIFY(!picker.isVisible());
        // A pick accepts the dialog.
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        // A pick writes nothing: no customer is added and none is linked to an estate.
        QCOMPARE(folder.count(QStringLiteral("MUSTERI")), 2);
        QCOMPARE(folder.count(QStringLiteral("MUSTERI_EMLAK")), 0);
    }

    void doubleClickWithNoLineSelectedDoesNothing_data()
    {
        QTest::addColumn<int>("customers");
        QTest::newRow("empty list") << 0;
        QTest::newRow("below the lines") << 2;
    }

    void doubleClickWithNoLineSelectedDoesNothing()
    {
        QFETCH(int, customers);
        ProgramFolder folder;
        ServiceDoubles doubles;
        for (int i = 0; i < customers; ++i)
            folder.addCustomer();
        TargetWindow target;
        CustomerList picker(Target::NewRecord, &target);
        target.follow(picker);
        KELVORA_DO(ui::showExposed(picker));
        KELVORA_REQUIRE_CHILD(QTreeView, list, picker, CustomerLines);
        // Nothing is selected when the picker opens.
        QVERIFY(list->selectionModel()->selectedRows().isEmpty());
        // Five pixels above the viewport's bottom, below the two lines.
        const QPoint belowTheLines(list->viewport()->width() / 2, list->viewport()->height() - 5);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, belowTheLines);
        // A direct pick with no line selected does nothing as well.
        picker.pickSelectedLine();

        QVERIFY(picker.isVisible());
        QCOMPARE(target.customerTexts(), QStringList(6, QStringLiteral("before")));
    }

    void scrollingToTheEndListsEveryCustomerInKeyOrder()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // Five pages of customers before every seventh is removed.
        const QList<QStringList> expected = addManyCustomers(folder, 5 * CustomerListModel::PageSize);
        TargetWindow target;
        CustomerList picker(Target::NewRecord, &target);
        target.follow(picker);
        KELVORA_DO(ui::showExposed(picker));
        KELVORA_REQUIRE_CHILD(QTreeView, list, picker, CustomerLines);
        QVERIFY(lineCount(list) <= 2 * CustomerListModel::PageSize); // what opening reads, not the whole table

        list->setFocus();
        // Each End press can read more pages; at most ten presses, stopping once the current line
        // is the last.
        for (int press = 0; press < 10 && list->currentIndex().row() + 1 < expected.size(); ++press)
            QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(linesRead(list), expected);
        QCOMPARE(list->currentIndex().row(), int(expected.size() - 1));
        // With every line read there is nothing left to fetch.
        QVERIFY(!list->model()->canFetchMore({}));

        picker.pickSelectedLine(); // the last customer, reached by the keyboard
        // mid(1) drops the key column; the boxes get the six values.
        QCOMPARE(target.customerTexts(), expected.last().mid(1));
        QVERIFY(doubles.messages->isEmpty());
    }

    void aPageThatCannotBeReadKeepsTheLinesAndTellsWhy()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const QList<QStringList> expected = addManyCustomers(folder, 2 * CustomerListModel::PageSize);
        TargetWindow target;
        CustomerList picker(Target::NewRecord, &target);
        target.follow(picker);
        // Renamed after the picker read its first page, so the next page cannot be read.
        folder.exec(QStringLiteral("ALTER TABLE MUSTERI RENAME TO MUSTERI_GONE"));
        KELVORA_REQUIRE_CHILD(QTreeView, list, picker, CustomerLines);
        list->model()->fetchMore({});

        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY2(doubles.messages->last().text.contains(QStringLiteral("MUSTERI"), Qt::CaseInsensitive),
                 qPrintable(doubles.messages->last().text));
        // The lines already read stay.
        QCOMPARE(linesRead(list), expected.mid(0, CustomerListModel::PageSize));
        // After the failure the model asks for no more pages.
        QVERIFY(!list->model()->canFetchMore({}));
    }

    void modelKeepsTheRulesOfAQtModelWhileItReads()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const QList<QStringList> expected = addManyCustomers(folder, 2 * CustomerListModel::PageSize);
        CustomerListModel model;
        // The first page is read before the tester watches.
        model.readFirstPage();
        {
            // Watching from the first page on: the tester itself fetches more while a reset is told.
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Every page is read while the tester checks the model's signals and counts.
            while (model.canFetchMore({}))
                model.fetchMore({});
        }
        QCOMPARE(model.rowCount(), int(expected.size()));
        QCOMPARE(model.pickedValues(model.rowCount() - 1), expected.last().mid(1));
        model.readFirstPage(); // read anew: the first page again
        // One page only, since the table holds more customers than a page.
        QCOMPARE(model.rowCount(), CustomerListModel::PageSize);
    }
};

KELVORA_TEST(CustomerListTest)
KELVORA_TEST_ON_SERVER(CustomerListTest)
#include "tst_CustomerList.moc"
