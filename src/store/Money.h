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

// A sum of amounts of money, wide enough for any number of storable amounts: a month's
// report may add prices each as large as a money column holds. 128 bits hold more than
// 2^64 such amounts, so adding never overflows in practice.
class MoneyTotal {
public:
    __extension__ typedef __int128 Wide;

    constexpr MoneyTotal() = default;
    constexpr explicit MoneyTotal(Money amount)
        : m_value(amount.tenThousandths())
    {}

    constexpr MoneyTotal &operator+=(Money amount)
    {
        m_value += amount.tenThousandths();
        return *this;
    }
    constexpr MoneyTotal operator+(MoneyTotal other) const
    {
        MoneyTotal sum;
        sum.m_value = m_value + other.m_value;
        return sum;
    }
    constexpr Wide tenThousandths() const { return m_value; }

    friend constexpr bool operator==(MoneyTotal a, MoneyTotal b) { return a.m_value == b.m_value; }

private:
    Wide m_value = 0;
};

} // namespace store

Q_DECLARE_METATYPE(store::Money)
