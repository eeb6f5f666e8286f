#include "store/StoreError.h"

#include <QRegularExpression>

namespace store {

std::optional<StoreError::TooLong> StoreError::tooLong() const
{
    // The columns' limits are rules of the form "length(COLUMN) <= n"; a desk's file names the
    // rule's text when it refuses a row, a server the rule's name, which is the same text.
    static const QRegularExpression rule(
        QStringLiteral("(?:CHECK constraint failed: |check constraint \")length\\(\"?(\\w+)\"?\\) <= (\\d+)"));
    const QRegularExpressionMatch match = rule.match(m_message);
    if (!match.hasMatch())
        return std::nullopt;
    return TooLong{match.captured(1), match.captured(2).toInt()};
}

} // namespace store
