/*
 * Turns the estates-with-customers query into an ExportTable and writes it to a file the user
 * picks. Columns come from store::EstatesWithCustomers::columns(); each row read is converted cell
 * by cell according to its column's kind, and money cells pick up their currency from the column
 * their source names. The table is read before the file dialog opens, so a store failure is
 * reported without asking for a file.
 */
#include "export/ExportCommands.h"

#include "shell/FileDialogs.h"
#include "shell/Messages.h"
#include "store/EstatesWithCustomers.h"
#include "store/StoreError.h"

#include <QDir>
#include <QStandardPaths>

namespace listexport {

namespace {

using store::ColumnKind;
using store::DataColumn;

// Linear search by name; -1 when no column has that name.
int positionOf(const QList<DataColumn> &columns, const QString &name)
{
    for (int position = 0; position < columns.size(); ++position) {
        if (columns.at(position).name == name)
            return position;
    }
    return -1;
}

// A money column's amount with the currency the row names beside it, if it names one.
ExportCell amountCell(const QList<DataColumn> &columns, const QVariantList &values, int field)
{
    // The column's source names the column that holds its currency; with no such column the amount
    // carries an empty currency.
    const int currency = positionOf(columns, columns.at(field).source);
    return ExportCell::ofAmount(store::Money::fromColumn(values.at(field)),
                                currency >= 0 ? values.at(currency).toString() : QString());
}

ExportCell cellOf(const QList<DataColumn> &columns, const QVariantList &values, int field)
{
    switch (columns.at(field).kind) {
    case ColumnKind::Money:
        return amountCell(columns, values, field);
    // Key columns become number cells from their text; the writer decides whether that text is a
    // whole number.
    case ColumnKind::Key:
        return ExportCell::ofNumber(values.at(field).toString());
    default:
        return ExportCell::ofText(values.at(field).toString());
    }
}

} // namespace

ExportTable ExportCommands::everyEstateWithCustomer()
{
    const QList<DataColumn> columns = store::EstatesWithCustomers::columns();
    ExportTable table;
    for (const DataColumn &column : columns)
        table.headers.append(column.exported);
    // read calls the lambda once per row; cells are built by index, so each row's values must line
    // up with columns.
    store::EstatesWithCustomers::read([&](const QVariantList &values) {
        QList<ExportCell> cells;
        for (int field = 0; field < columns.size(); ++field)
            cells.append(cellOf(columns, values, field));
        table.rows.append(cells);
    });
    return table;
}

void ExportCommands::exportTable(QWidget *parent, const ExportTable &table)
{
    const QString suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(QStringLiteral("Estates.ods"));
    const QString file =
        shell::FileDialogs::saveFile(parent, QStringLiteral("Export List"), suggested, ListExport::FileFilter);
    // An empty name means the dialog was cancelled; nothing is written.
    if (file.isEmpty())
        return;
    try {
        ListExport::write(file, table);
        shell::Messages::show(
            QStringLiteral("%1 estates are exported to\n%2").arg(table.rows.size()).arg(QDir::toNativeSeparators(file)),
            QStringLiteral("Export List"), shell::Buttons::Ok, parent);
    } catch (const ExportError &error) {
        // Only ExportError is caught here; a store failure while reading is caught by
        // exportEveryEstate.
        shell::Messages::showError(error.message(), parent);
    }
}

void ExportCommands::exportEveryEstate(QWidget *parent)
{
    try {
        exportTable(parent, everyEstateWithCustomer());
    } catch (const store::StoreError &error) {
        shell::Messages::showError(error.message(), parent);
    }
}

} // namespace listexport
