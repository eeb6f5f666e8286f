/*
 * Checks the table description in DataColumns against the catalogue of a newly made database,
 * either a desk file or a server. Each engine's catalogue is read into one shape: lower-case table
 * name, then lower-case column name, then declared type and length limit. The description is put
 * into the same shape through a type mapping for each engine. One test compares the table names, a
 * data-driven test compares each table's columns, and a third checks the description alone, with
 * no database.
 */
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "TestRegistry.h"

#include "store/DataColumns.h"

#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>

using namespace store;
using testsupport::ProgramFolder;

namespace {

// A column as the engine's own catalogue has it: its type and its length limit, if any.
struct CatalogueColumn {
    QString type;
    int limit = 0;
    bool operator==(const CatalogueColumn &) const = default;
};
using Catalogue = QMap<QString, QMap<QString, CatalogueColumn>>; // table, column, names in lower case

// A desk's file: declared types, and the limits of the CHECK (length(X) <= N) rules.
Catalogue fileCatalogue(ProgramFolder &folder)
{
    // Captures the column and number of rules written into the CREATE TABLE text, such as CHECK
    // (length(NOTE) <= 15); a CHECK in any other form leaves the limit at 0.
    static const QRegularExpression limit(QStringLiteral("CHECK \\(length\\((\\w+)\\) <= (\\d+)\\)"));
    Catalogue catalogue;
    // ESCAPE makes the underscore literal, so only names starting with sqlite_ are skipped;
    // unescaped, _ would match any one character.
    const auto tables = folder.rows(
        QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\'"));
    for (const QVariantList &table : tables) {
        auto &columns = catalogue[table.value(0).toString().toLower()];
        for (const QVariantList &column :
             folder.rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table.value(0)}))
            columns.insert(column.value(0).toString().toLower(), {column.value(1).toString().toLower(), 0});
        for (auto match = limit.globalMatch(table.value(1).toString()); match.hasNext();) {
            const auto found = match.next();
            columns[found.captured(1).toLower()].limit = found.captured(2).toInt();
        }
    }
    return catalogue;
}

// A server database: data types, and the limits of the rules named "length(X) <= N".
Catalogue serverCatalogue(ProgramFolder &folder)
{
    // Anchored at both ends and matched against constraint names, not their expressions: only a
    // CHECK constraint named exactly like length(NOTE) <= 15 yields a limit.
    static const QRegularExpression limit(QStringLiteral("^length\\((\\w+)\\) <= (\\d+)$"));
    Catalogue catalogue;
    // The join keeps base tables only, since information_schema.columns also lists the columns of
    // views.
    const auto columns = folder.rows(QStringLiteral(
        "SELECT C.table_name, C.column_name, C.data_type FROM information_schema.columns C"
        "  JOIN information_schema.tables T ON T.table_schema = C.table_schema AND T.table_name = C.table_name"
        " WHERE C.table_schema = current_schema() AND T.table_type = 'BASE TABLE'"));
    for (const QVariantList &column : columns)
        catalogue[column.value(0).toString().toLower()].insert(column.value(1).toString().toLower(),
                                                               {column.value(2).toString().toLower(), 0});
    const auto rules =
        folder.rows(QStringLiteral("SELECT table_name, constraint_name FROM information_schema.table_constraints"
                                   " WHERE table_schema = current_schema() AND constraint_type = 'CHECK'"));
    // Constraints with other names are skipped, so other CHECK rules never set a limit.
    for (const QVariantList &rule : rules) {
        const auto found = limit.match(rule.value(1).toString());
        if (found.hasMatch())
            catalogue[rule.value(0).toString().toLower()][found.captured(1).toLower()].limit =
                found.captured(2).toInt();
    }
    return catalogue;
}

// Keys, references, money and integers are all integer on a file, and every unlisted kind, dates
// included, falls to text.
QString fileType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Key:
    case ColumnKind::Reference:
    case ColumnKind::Money:
    case ColumnKind::Integer:
        return QStringLiteral("integer");
    case ColumnKind::Blob:
        return QStringLiteral("blob");
    default:
        return QStringLiteral("text");
    }
}

QString serverType(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Key:
    case ColumnKind::Reference:
        return QStringLiteral("bigint");
    case ColumnKind::Money:
        return QStringLiteral("numeric");
    case ColumnKind::Integer:
        return QStringLiteral("integer");
    case ColumnKind::Date:
        return QStringLiteral("date");
    case ColumnKind::Blob:
        return QStringLiteral("bytea");
    default:
        return QStringLiteral("text");
    }
}

// The table as the description has it, in the engine's terms.
QMap<QString, CatalogueColumn> describedColumns(const DataTable &table)
{
    // Limits come straight from the description, and 0 on both sides means no length rule.
    const bool server = testsupport::onServer();
    QMap<QString, CatalogueColumn> columns;
    for (const DataColumn &column : table.columns)
        columns.insert(column.name.toLower(), {server ? serverType(column.kind) : fileType(column.kind), column.limit});
    // A server database names the row numbers that a desk's file keeps without a column.
    if (server && table.rowKey == QLatin1String("rowid"))
        columns.insert(QStringLiteral("rowid"), {QStringLiteral("bigint"), 0});
    return columns;
}

// A server holds every described table; a desk file holds only those whose onDesk() is true.
bool onThisEngine(const DataTable &table)
{
    return testsupport::onServer() || table.onDesk();
}

} // namespace

// The description of the program's tables (DataColumns), which the copy to a server, the
// export and the search keys go by, against what a new database of each engine holds.
class DataColumnsTest : public QObject {
    Q_OBJECT
private slots:
    void everyTableOfTheDatabaseIsDescribed()
    {
        ProgramFolder folder;
        const Catalogue catalogue = testsupport::onServer() ? serverCatalogue(folder) : fileCatalogue(folder);
        QStringList described;
        for (const DataTable &table : DataColumns::tables()) {
            if (onThisEngine(table))
                described.append(table.name.toLower());
        }
        // QMap keys are already sorted, so the described names are sorted to match; a name the
        // description lists twice makes the lists differ.
        std::sort(described.begin(), described.end());
        QCOMPARE(catalogue.keys(), described);
    }

    void eachTableHasTheDescribedColumns_data()
    {
        QTest::addColumn<QString>("table");
        for (const DataTable &table : DataColumns::tables()) {
            if (onThisEngine(table))
                QTest::newRow(qPrintable(table.name)) << table.name;
        }
    }
    // Names, types and the length limits of texts.
    void eachTableHasTheDescribedColumns()
    {
        QFETCH(QString, table);
        ProgramFolder folder;
        const Catalogue catalogue = testsupport::onServer() ? serverCatalogue(folder) : fileCatalogue(folder);
        // value() gives an empty map for a missing table, which then fails as a key mismatch.
        const QMap<QString, CatalogueColumn> stored = catalogue.value(table.toLower());
        const QMap<QString, CatalogueColumn> described = describedColumns(DataColumns::table(table));
        QCOMPARE(stored.keys(), described.keys());
        for (auto column = described.cbegin(); column != described.cend(); ++column) {
            const CatalogueColumn found = stored.value(column.key());
            QVERIFY2(found == column.value(), qPrintable(QStringLiteral("%1.%2 is %3 (%4), described as %5 (%6)")
                                                             .arg(table, column.key(), found.type)
                                                             .arg(found.limit)
                                                             .arg(column.value().type)
                                                             .arg(column.value().limit)));
        }
    }

    // What refers to another column names one of the same table.
    void searchKeysAndCurrenciesNameTheirTableColumns()
    {
        // Reads only the description, so every table is checked whatever the engine, and no
        // database is opened.
        for (const DataTable &table : DataColumns::tables()) {
            for (const DataColumn &column : table.columns) {
                if (column.source.isEmpty())
                    continue;
                // column() gives null for an unknown name; that, or a source of any kind but Text,
                // fails with table.column as the message.
                const DataColumn *source = table.column(column.source);
                QVERIFY2(source && source->kind == ColumnKind::Text,
                         qPrintable(table.name + QLatin1Char('.') + column.name));
            }
        }
    }
};

KELVORA_TEST(DataColumnsTest)
KELVORA_TEST_ON_SERVER(DataColumnsTest)
#include "tst_DataColumns.moc"
