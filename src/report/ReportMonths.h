#pragma once

#include <QStringList>
#include <optional>

// The months a monthly report can be asked for, as the month list offers them.
namespace ReportMonths {

// The twelve items of the month list, January first, exactly as shown (some end in a blank).
QStringList listItems();

// The month (1 to 12) a month text names: a list item, or an English month name typed
// with other capitals or blanks around it. Nothing for any other text.
std::optional<int> monthNamed(const QString &text);

} // namespace ReportMonths
