/*
 * Converts between stored column values and the text shown in boxes, reading money columns through
 * Money and Regional and passing the rest as text.
 */
#include "shell/ColumnText.h"

#include "shell/Regional.h"
#include "store/DataColumns.h"
#include "store/StoreError.h"

namespace shell {

bool ColumnText::isMoney(const QString &column)
{
    return store::DataColumns::isMoney(column);
}

QString ColumnText::displayText(const QString &column, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    // A money value that Money::fromColumn cannot read falls through to its plain toString.
    if (isMoney(column)) {
        if (const auto amount = store::Money::fromColumn(value))
            return Regional::amountEditText(*amount);
    }
    return value.toString();
}

QVariant ColumnText::fromText(const QString &column, const QString &text)
{
    if (!isMoney(column))
        return text.isNull() ? QStringLiteral("") : text; // an emptied box stores an empty text, as entry does
    // A blank money box stores NULL, as a null qint64 variant, not zero.
    if (text.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<qint64>());
    const auto amount = Regional::readAmount(text);
    if (!amount)
        throw store::StoreError(QStringLiteral("Data type mismatch: \"%1\" is not an amount.").arg(text));
    return amount->toColumn();
}

} // namespace shell
