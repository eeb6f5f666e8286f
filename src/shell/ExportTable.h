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
    QString currency;    // the amount's currency as stored (e.g. "USD")
    bool number = false; // a whole number shown as `text` (an estate's number)

    static ExportCell ofText(const QString &text) { return {text, std::nullopt, {}, false}; }
    static ExportCell ofNumber(const QString &digits) { return {digits, std::nullopt, {}, true}; }
    static ExportCell ofAmount(std::optional<store::Money> amount, const QString &currency)
    {
        return {{}, amount, currency, false};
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
