/*
 * Tests the list export from both ends: the search window and the main window export through their
 * Export List menu item to a file that ChosenFile picks, while writeCsv and writeOds are also
 * called directly on one-row tables. Each written file is read back by a Python script run through
 * QProcess, which prints its rows as JSON, so the checks compare parsed fields and not raw bytes.
 * arrangeEstates supplies non-ASCII text, a quote, a comma, a fractional price and an estate with
 * neither a price nor a customer. The disk-full case checks the error text, that no partial file
 * remains and that an earlier file keeps its bytes.
 */
#include "DiskFull.h"
#include "Doubles.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "app/MainForm.h"
#include "app/WindowList.h"
#include "export/ListExport.h"
#include "search/SearchRecords.h"
#include "shell/FileDialogs.h"
#include "shell/Windows.h"
#include "store/FaultWords.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// Debian's own Python, where python3-odf is installed.
const QString Python = QStringLiteral("/usr/bin/python3");

// Parses in strict mode, so a badly quoted field makes the script fail instead of being guessed
// at; utf-8-sig drops the byte-order mark the export writes.
const char *CsvReader = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f, strict=True))))
)";

// Each cell as [value type, value, currency, text, formatted as a currency].
const char *OdsReader = R"(
import json, sys
from odf.opendocument import load
from odf.table import TableRow, TableCell
from odf.style import Style
from odf.number import CurrencyStyle
from odf import teletype
doc = load(sys.argv[1])
data_style = {s.getAttribute('name'): s.getAttribute('datastylename') for s in doc.automaticstyles.getElementsByType(Style)}
currency_styles = {s.getAttribute('name') for s in doc.automaticstyles.getElementsByType(CurrencyStyle)}
rows = []
for tr in doc.spreadsheet.getElementsByType(TableRow):
    row = []
    for c in tr.getElementsByType(TableCell):
        row.append([c.getAttribute('valuetype') or '', c.getAttribute('value') or '', c.getAttribute('currency') or '',
                    teletype.extractText(c), data_style.get(c.getAttribute('stylename')) in currency_styles])
    rows.append(row)
print(json.dumps(rows))
)";

// Passes the script with -c and the file as its argument and returns the printed JSON array,
// waiting at most a minute. A non-zero exit only prints a warning, and the empty array that
// follows then fails the row count checks.
QJsonArray readBack(const char *script, const QString &file)
{
    QProcess python;
    python.start(Python, {QStringLiteral("-c"), QString::fromLatin1(script), file});
    python.waitForFinished(60000);
    if (python.exitCode() != 0)
        qWarning("%s", python.readAllStandardError().constData());
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The JSON form of one CSV record, for direct comparison with what the reader printed.
QJsonArray jsonRow(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

// Makes every file dialog return `file` while it lives, whatever its purpose or filter, and sets
// an empty chooser again on destruction.
struct ChosenFile {
    explicit ChosenFile(const QString &file)
    {
        shell::FileDialogs::setChooser(
            [file](shell::FileDialogs::Purpose, const QString &, const QString &, const QString &) { return file; });
    }
    ~ChosenFile() { shell::FileDialogs::setChooser({}); }
};

// Three estates: a rental with a quote and a comma in its address and a price in ten-thousandths;
// a plain one, whose default price reads back as 1500; and one added through addEstate, with no
// customer and no price.
void arrangeEstates(ProgramFolder &folder)
{
    EstateRow turkish;
    turkish.type = QStringLiteral("For Rent");
    turkish.address = QStringLiteral("Gül Sokak 7, \"Kat 2\"");
    turkish.city = QStringLiteral("Şişli");
    turkish.state = QStringLiteral("İstanbul");
    turkish.price = store::Money::fromTenThousandths(125000050).toColumn(); // 12500.005
    turkish.currency = QStringLiteral("TRY");
    folder.addListing(turkish);
    EstateRow plain;
    plain.city = QStringLiteral("Austin");
    folder.addListing(plain);
    EstateRow noPrice;
    noPrice.city = QStringLiteral("Boston");
    noPrice.price = QVariant();
    folder.addEstate(noPrice); // no customer
}

// A list of one estate whose address is `text`, between two plain cells.
listexport::ExportTable oneAddress(const QString &text)
{
    listexport::ExportTable table;
    table.headers = QStringList{QStringLiteral("ID"), QStringLiteral("ADDRESS"), QStringLiteral("CITY")};
    // ID is a number cell and the address and city are text cells, so the ODS test can tell the
    // two kinds apart.
    table.rows.append({listexport::ExportCell::ofNumber(QStringLiteral("7")), listexport::ExportCell::ofText(text),
                       listexport::ExportCell::ofText(QStringLiteral("Austin"))});
    return table;
}

// Returns "(missing)" when the file cannot be opened, so a failed comparison prints a readable
// value.
QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

class ListExportTest : public QObject {
    Q_OBJECT
private slots:
    // The search window hands its list to the export the program wires in at start.
    void initTestCase() { registerWindows(); }
    // Clears the windows held by shell::Windows, so one test's windows do not remain for the next.
    void cleanup() { shell::Windows::clear(); }

    void searchListReadsBackAsCsvInItsOrder()
    {
        ProgramFolder folder;
        arrangeEstates(folder);
        ServiceDoubles doubles;
        SearchRecords window{nullptr};
        // List All fills the list; sorting by column 4 orders the rows by city, which puts the
        // rental with non-ASCII text last.
        KELVORA_DO(ui::click(window, QStringLiteral("cmdListAll")));
        window.sortByHeader(4); // by city: Austin, Boston, Şişli
        KELVORA_REQUIRE_CHILD(QTreeView, list, window, QStringLiteral("lstRecords"));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("list.csv"));
        ChosenFile chosen(file);

        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuExportList")));

        // "Export List" is the title of the success message; a failure would be titled "Error".
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Export List"));
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // Starts with the UTF-8 byte-order mark and ends each record with CR LF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        const QJsonArray rows = readBack(CsvReader, file);
        // A header row and three estates.
        QCOMPARE(rows.size(), 4);
        QStringList headers;
        for (int column = 0; column < list->model()->columnCount(); ++column)
            headers.append(list->model()->headerData(column, Qt::Horizontal).toString());
        QCOMPARE(rows.at(0).toArray(), jsonRow(headers));
        QCOMPARE(rows.at(1).toArray().at(4).toString(), QStringLiteral("Austin"));
        QCOMPARE(rows.at(1).toArray().at(5).toString(), QStringLiteral("1500"));
        // The estate without a price gives an empty field, not a zero.
        QCOMPARE(rows.at(2).toArray().at(5).toString(), QString());
        const QJsonArray turkish = rows.at(3).toArray();
        QCOMPARE(turkish.at(2).toString(), QStringLiteral("Gül Sokak 7, \"Kat 2\""));
        QCOMPARE(turkish.at(3).toString(), QStringLiteral("İstanbul"));
        QCOMPARE(turkish.at(4).toString(), QStringLiteral("Şişli"));
        // The price keeps all three decimals instead of being rounded to cents.
        QCOMPARE(turkish.at(5).toString(), QStringLiteral("12500.005"));
        QCOMPARE(turkish.at(6).toString(), QStringLiteral("TRY"));
        // Each record's first field matches the list row at the same place, so the export follows
        // the view's sort order.
        for (int row = 1; row < rows.size(); ++row)
            QCOMPARE(rows.at(row).toArray().at(0).toString(), list->model()->index(row - 1, 0).data().toString());
    }

    void everyEstateWithItsCustomerReadsBackAsOds()
    {
        ProgramFolder folder;
        arrangeEstates(folder);
        ServiceDoubles doubles;
        // From the main window the export covers every estate with its customer, not a search
        // list.
        MainForm window;
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("estates.ods"));
        ChosenFile chosen(file);

        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuExportList")));

        QVERIFY2(doubles.messages->last().title == QStringLiteral("Export List"),
                 qPrintable(doubles.messages->last().text));
        const QJsonArray rows = readBack(OdsReader, file);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0).toArray().at(5).toArray().at(3).toString(), QStringLiteral("PRICE"));
        const QJsonArray turkish = rows.at(1).toArray();
        QCOMPARE(turkish.at(2).toArray().at(3).toString(), QStringLiteral("Gül Sokak 7, \"Kat 2\""));
        // The price is a currency cell with the exact value, its own currency TRY and a currency
        // style; a plain number cell would have been the last element false.
        QCOMPARE(turkish.at(5).toArray(), (QJsonArray{QStringLiteral("currency"), QStringLiteral("12500.005"),
                                                      QStringLiteral("TRY"), QStringLiteral("12500.005"), true}));
        // Column 8 holds the customer's name.
        QCOMPARE(turkish.at(8).toArray().at(3).toString(), QStringLiteral("John"));
        QCOMPARE(rows.at(2).toArray().at(5).toArray().at(1).toString(), QStringLiteral("1500"));
        QCOMPARE(rows.at(2).toArray().at(5).toArray().at(2).toString(), QStringLiteral("USD"));
        // The estate without a customer or a price is there, with empty cells.
        const QJsonArray lone = rows.at(3).toArray();
        QCOMPARE(lone.at(4).toArray().at(3).toString(), QStringLiteral("Boston"));
        QCOMPARE(lone.at(5).toArray().at(0).toString(), QString());
        QCOMPARE(lone.at(8).toArray().at(3).toString(), QString());
    }

    // Every field reads back as one field of one row; a text a spreadsheet would run as a
    // formula reads back with a leading apostrophe, which makes a spreadsheet show it as text.
    void csvFieldsReadBackWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const auto same = [](const char *name, const QString &text) { QTest::newRow(name) << text << text; };
        same("plain", QStringLiteral("12 Oak Street"));
        same("a comma", QStringLiteral("Oak Street 4, Floor 2"));
        same("a line break", QStringLiteral("Oak Street 4\nFloor 2"));
        same("a carriage return and line break", QStringLiteral("Oak Street 4\r\nFloor 2"));
        same("a quote", QStringLiteral("The \"Oaks\""));
        // A sign inside the text changes nothing; only the leading character decides whether an
        // apostrophe is added.
        same("a sign inside", QStringLiteral("Flat 3-4 = B+"));
        const auto apostrophe = [](const char *name, const QString &text) {
            QTest::newRow(name) << text << QLatin1Char('\'') + text;
        };
        apostrophe("equals", QStringLiteral("=2+5"));
        apostrophe("a link formula", QStringLiteral("=HYPERLINK(\"http://example.com\",\"x\")"));
        apostrophe("plus", QStringLiteral("+1 555 0101"));
        apostrophe("minus", QStringLiteral("-2+3"));
        apostrophe("at", QStringLiteral("@SUM(A1:A2)"));
        // A leading tab or carriage return before a formula sign also gets the apostrophe.
        apostrophe("tab", QStringLiteral("\t=1+1"));
        apostrophe("carriage return", QStringLiteral("\r=1+1"));
        apostrophe("a formula with a comma", QStringLiteral("=SUM(1,2)"));
    }
    void csvFieldsReadBackWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("list.csv"));

        // Writes one header row and one data row without any window, hence two rows read back.
        listexport::ListExport::writeCsv(file, oneAddress(text));

        const QJsonArray rows = readBack(CsvReader, file);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).toArray(), jsonRow({QStringLiteral("7"), expected, QStringLiteral("Austin")}));
    }

    // A spreadsheet file holds texts as text cells, exactly, and the estate's number as a number.
    void odsKeepsTextsAsTextAndTheNumberAsANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a formula") << QStringLiteral("=2+5");
        QTest::newRow("minus and at") << QStringLiteral("-1 @home");
        QTest::newRow("line breaks and tabs") << QStringLiteral("Oak Street 4\nFloor 2\tleft");
        QTest::newRow("spaces") << QStringLiteral("  two  spaces ");
        QTest::newRow("digits") << QStringLiteral("0042");
    }
    void odsKeepsTextsAsTextAndTheNumberAsANumber()
    {
        QFETCH(QString, text);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("list.ods"));

        listexport::ListExport::writeOds(file, oneAddress(text));

        const QJsonArray rows = readBack(OdsReader, file);
        QCOMPARE(rows.size(), 2);
        // The ID is stored as a float with value 7, while the address is a string cell whose text
        // must match exactly, leading zeros and spaces included.
        QCOMPARE(rows.at(1).toArray().at(0).toArray().at(0).toString(), QStringLiteral("float"));
        QCOMPARE(rows.at(1).toArray().at(0).toArray().at(1).toString(), QStringLiteral("7"));
        QCOMPARE(rows.at(1).toArray().at(1).toArray().at(0).toString(), QStringLiteral("string"));
        QCOMPARE(rows.at(1).toArray().at(1).toArray().at(3).toString(), text);
    }

    // A full disk: the export says so, naming the file, and a file that was there stays whole.
    void aFullDiskLeavesTheOldFileAndIsTold_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("existing");
        QTest::newRow("new csv") << QStringLiteral("estates.csv") << false;
        QTest::newRow("csv over a complete one") << QStringLiteral("estates.csv") << true;
        QTest::newRow("new ods") << QStringLiteral("estates.ods") << false;
        QTest::newRow("ods over a complete one") << QStringLiteral("estates.ods") << true;
    }
    void aFullDiskLeavesTheOldFileAndIsTold()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, existing);
        ProgramFolder folder;
        // Forty listings make the export write far more than the limit set below allows.
        for (int i = 0; i < 40; ++i)
            folder.addListing();
        ServiceDoubles doubles;
        MainForm window;
        QTemporaryDir out;
        const QString file = out.filePath(fileName);
        ChosenFile chosen(file);
        // A 4096-byte file in place of a complete earlier export, which must keep every byte.
        const QByteArray complete(4096, 'x');
        if (existing) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(complete) == complete.size());
        }

        {
            // The disk counts as full after 1024 bytes while `full` lives; leaving the block gives
            // room again.
            const testsupport::DiskFullAfter full(1024);
            KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuExportList")));
        }

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Error Description: The file %1 cannot be written: %2")
                                                    .arg(file, store::FaultWords::diskFull()));
        // No leftover file, hidden ones included: the folder holds only the old file, or nothing.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{fileName} : QStringList{});
        if (existing)
            QCOMPARE(contentOf(file), complete);

        // With room again, the same export writes the file.
        KELVORA_DO(ui::chooseMenuItem(window, QStringLiteral("mnuExportList")));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Export List"));
        // 41 rows: the header and the forty listings.
        QCOMPARE(readBack(fileName.endsWith(QLatin1String(".csv")) ? CsvReader : OdsReader, file).size(), 41);
    }
};

KELVORA_TEST(ListExportTest)
#include "tst_ListExport.moc"
