#pragma once

#include "store/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace shell {

// One cell of an exported list: a text, or an amount of money in a currency.
struct ExportCell {
    QString text;
    std::optional<store::Money> amount;
    QString currency; // the amount's currency as stored (e.g. "USD")

    static ExportCell ofText(const QString &text) { return {text, std::nullopt, {}}; }
    static ExportCell ofAmount(std::optional<store::Money> amount, const QString &currency)
    {
        return {{}, amount, currency};
    }
};

// A list as a window shows it, for a spreadsheet program.
struct ExportTable {
    QStringList headers;
    QList<QList<ExportCell>> rows;
};

// "Export List…" of a window that shows a list: the window hands over its table, and the
// export (installed at start-up) asks for a file and writes it there.
class TableExport {
public:
    using Exporter = std::function<void(QWidget *parent, const ExportTable &table)>;
    static void install(Exporter exporter);
    static void offer(QWidget *parent, const ExportTable &table);
};

} // namespace shell
