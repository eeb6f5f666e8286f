#include "export/ExportCommands.h"

#include "shell/FileDialogs.h"
#include "shell/Messages.h"
#include "store/EstatesWithCustomers.h"
#include "store/StoreError.h"

#include <QDir>
#include <QStandardPaths>

namespace listexport {

namespace {

const QStringList EveryEstateHeaders = {QStringLiteral("ID"),
                                        QStringLiteral("TYPE"),
                                        QStringLiteral("ADDRESS"),
                                        QStringLiteral("STATE"),
                                        QStringLiteral("CITY"),
                                        QStringLiteral("PRICE"),
                                        QStringLiteral("CURRENCY"),
                                        QStringLiteral("DETAILS"),
                                        QStringLiteral("FIRST NAME"),
                                        QStringLiteral("LAST NAME"),
                                        QStringLiteral("CUSTOMER ADDRESS"),
                                        QStringLiteral("ADDRESS 2"),
                                        QStringLiteral("PHONE 1"),
                                        QStringLiteral("PHONE 2")};

} // namespace

ExportTable ExportCommands::everyEstateWithCustomer()
{
    ExportTable table;
    table.headers = EveryEstateHeaders;
    store::EstatesWithCustomers::read([&table](const QVariantList &values) {
        QList<ExportCell> cells;
        for (int field = 0; field < EveryEstateHeaders.size(); ++field) {
            if (field == store::EstatesWithCustomers::Price)
                cells.append(ExportCell::ofAmount(store::Money::fromColumn(values.at(field)),
                                                  values.at(store::EstatesWithCustomers::Currency).toString()));
            else if (field == store::EstatesWithCustomers::Id)
                cells.append(ExportCell::ofNumber(values.at(field).toString()));
            else
                cells.append(ExportCell::ofText(values.at(field).toString()));
        }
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
    if (file.isEmpty())
        return;
    try {
        ListExport::write(file, table);
        shell::Messages::show(
            QStringLiteral("%1 estates are exported to\n%2").arg(table.rows.size()).arg(QDir::toNativeSeparators(file)),
            QStringLiteral("Export List"), shell::Buttons::Ok, parent);
    } catch (const ExportError &error) {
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
