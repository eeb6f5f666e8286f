#include "export/ExportCommands.h"

#include "search/EstateListModel.h"
#include "shell/FileDialogs.h"
#include "shell/Messages.h"
#include "store/Database.h"

#include <QDir>
#include <QSqlQuery>
#include <QStandardPaths>

namespace listexport {

namespace {

const QString EveryEstateSql =
    QStringLiteral("SELECT E.EMLAK_ID, E.EMLAKTIPI, E.ADRES, E.IL, E.ILCE, E.FIYATI, E.PARABIRIMI, E.ACIKLAMA, "
                   "       M.ISIM, M.SOYAD, M.ADRES, M.ADRES2, M.TELEFON1, M.TELEFON2 "
                   "  FROM EMLAK E "
                   "  LEFT JOIN MUSTERI_EMLAK L ON L.EMLAK_ID = E.EMLAK_ID "
                   "  LEFT JOIN MUSTERI M ON M.MUSTERI_ID = L.MUSTERI_ID "
                   " ORDER BY E.EMLAK_ID, M.MUSTERI_ID");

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

constexpr int PriceField = 5;
constexpr int CurrencyField = 6;

} // namespace

ExportTable ExportCommands::fromList(const EstateListModel &model)
{
    ExportTable table;
    for (int column = 0; column < EstateListModel::ColumnCount; ++column)
        table.headers.append(EstateListModel::headerText(column));
    for (int row = 0; row < model.rowCount(); ++row) {
        QList<ExportCell> cells;
        for (int column = 0; column < EstateListModel::ColumnCount; ++column) {
            if (column == EstateListModel::Price)
                cells.append(ExportCell::ofAmount(model.price(row), model.text(row, EstateListModel::Currency)));
            else
                cells.append(ExportCell::ofText(model.text(row, column)));
        }
        table.rows.append(cells);
    }
    return table;
}

ExportTable ExportCommands::everyEstateWithCustomer()
{
    ExportTable table;
    table.headers = EveryEstateHeaders;
    QSqlQuery query = store::Database::exec(EveryEstateSql);
    while (query.next()) {
        QList<ExportCell> cells;
        for (int field = 0; field < EveryEstateHeaders.size(); ++field) {
            if (field == PriceField)
                cells.append(ExportCell::ofAmount(store::Money::fromColumn(query.value(field)),
                                                  query.value(CurrencyField).toString()));
            else
                cells.append(ExportCell::ofText(query.value(field).toString()));
        }
        table.rows.append(cells);
    }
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
