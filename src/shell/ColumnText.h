#pragma once

#include "store/Money.h"

#include <QString>
#include <QVariant>

namespace shell {

// How a column value is shown in a label or text box and read back from a text box:
// money columns as a plain amount ("1500"), NULL as an empty text, the rest as stored.
class ColumnText {
public:
    static bool isMoney(const QString &column);
    static QString displayText(const QString &column, const QVariant &value);
    // Throws StoreError when a money column's text is not an amount.
    static QVariant fromText(const QString &column, const QString &text);
};

} // namespace shell
