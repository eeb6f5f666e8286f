#pragma once

#include <QVariant>
#include <QtGlobal>
#include <optional>

namespace store {

// An exact amount of money: whole ten-thousandths of the unit, as the money
// columns hold it. Never a float.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromTenThousandths(qint64 v)
    {
        Money m;
        m.m_value = v;
        return m;
    }
    static constexpr Money fromUnits(qint64 units) { return fromTenThousandths(units * Scale); }

    constexpr qint64 tenThousandths() const { return m_value; }
    constexpr bool isNegative() const { return m_value < 0; }

    // The amount rounded to whole units, halves to the even neighbour.
    qint64 roundedToUnits() const;
    // The amount rounded to the given number of decimals (0 to 4), halves away from zero;
    // returns the scaled integer (e.g. 2 decimals: cents).
    qint64 roundedToDecimals(int decimals) const;

    // A plain number text with a '.' decimal point and no trailing zeros ("1500", "2.5").
    QString toPlainString() const;

    // Column conversions: a NULL column is no amount.
    QVariant toColumn() const { return QVariant::fromValue<qint64>(m_value); }
    static std::optional<Money> fromColumn(const QVariant &column);

    // Adds, refusing an overflow of the 64-bit range.
    std::optional<Money> plus(Money other) const;

    friend constexpr bool operator==(Money a, Money b) { return a.m_value == b.m_value; }
    friend constexpr auto operator<=>(Money a, Money b) { return a.m_value <=> b.m_value; }

private:
    qint64 m_value = 0;
};

} // namespace store

Q_DECLARE_METATYPE(store::Money)
