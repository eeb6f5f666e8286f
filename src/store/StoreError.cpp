#include "store/StoreError.h"

#include <QRegularExpression>

namespace store {

std::optional<StoreError::TooLong> StoreError::tooLong() const
{
    // The columns' limits are rules of the form "length(COLUMN) <= n".
    static const QRegularExpression rule(
        QStringLiteral("CHECK constraint failed: length\\(\"?(\\w+)\"?\\) <= (\\d+)"));
    const QRegularExpressionMatch match = rule.match(m_message);
    if (!match.hasMatch())
        return std::nullopt;
    return TooLong{match.captured(1), match.captured(2).toInt()};
}

} // namespace store
