/*
 * Rounds, prints and adds amounts kept as ten-thousandths of a unit in a qint64.
 */
#include "store/Money.h"

#include <QString>

namespace store {

namespace {
constexpr qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}
} // namespace

qint64 Money::roundedToUnits() const
{
    qint64 whole = m_value / Scale;
    qint64 rest = m_value % Scale; // same sign as m_value
    const qint64 half = Scale / 2;
    // Halves go to the even neighbour: 25000 gives 2, 35000 gives 4, and -25000 gives -2 because
    // rest is -5000 and whole -2 is even.
    if (rest > half || (rest == half && (whole % 2 != 0)))
        ++whole;
    else if (rest < -half || (rest == -half && (whole % 2 != 0)))
        --whole;
    return whole;
}

qint64 Money::roundedToDecimals(int decimals) const
{
    // Out-of-range decimals are clamped, so 7 acts as 4 and -1 as 0.
    decimals = qBound(0, decimals, 4);
    const qint64 step = pow10(4 - decimals);
    qint64 q = m_value / step;
    const qint64 rest = m_value % step;
    // Halves go away from zero. With 2 decimals step is 100, so 12350 gives q 123 and rest 50, and
    // 50*2 >= 100 rounds up to 124 cents; -12350 gives -124.
    if (rest * 2 >= step)
        ++q;
    else if (rest * 2 <= -step)
        --q;
    return q;
}

QString Money::toPlainString() const
{
    const bool negative = m_value < 0;
    // Work on the magnitude without overflowing on the smallest value.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_value) : quint64(m_value);
    // For example, 25000 gives whole 2 and fraction 5000, whose digits "5000" trim to "5", giving
    // "2.5"; 105 gives "0.0105".
    QString text = QString::number(magnitude / Scale);
    quint64 fraction = magnitude % Scale;
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<Money> Money::fromColumn(const QVariant &column)
{
    // A NULL column, or one that does not convert to an integer, gives no amount; any other value
    // is taken as ten-thousandths.
    if (column.isNull() || !column.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 v = column.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return fromTenThousandths(v);
}

std::optional<Money> Money::plus(Money other) const
{
    qint64 sum = 0;
    // The GCC/Clang builtin reports a wrapped sum, which becomes no amount.
    if (__builtin_add_overflow(m_value, other.m_value, &sum))
        return std::nullopt;
    return fromTenThousandths(sum);
}

} // namespace store
