#pragma once

#include "store/Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace store {

// One estate as the search window lists it.
struct EstateLine {
    qint64 id = 0;              // EMLAK_ID
    QString type;               // EMLAKTIPI
    QString address;            // ADRES
    QString state;              // IL
    QString city;               // ILCE
    std::optional<Money> price; // FIYATI; a NULL column is no amount
    QString currency;           // PARABIRIMI, as stored
};

// Many estates as the search window lists them, kept compactly: about seventy bytes an estate
// (forty for its number, price and text numbers, the rest its own address). Texts are kept as
// read (UTF-8) and made into QStrings only when asked for; a text that repeats (a type, state,
// city or currency unit) is mostly kept once. A NULL text is an empty one.
class EstateRows {
public:
    enum Text { Type, Address, State, City, Currency, TextCount };

    EstateRows();
    EstateRows(EstateRows &&) noexcept;
    EstateRows &operator=(EstateRows &&) noexcept;
    ~EstateRows();

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    qint64 id(qsizetype row) const { return m_rows[size_t(row)].id; }
    std::optional<Money> price(qsizetype row) const;
    QString text(qsizetype row, Text text) const;
    QByteArrayView utf8(qsizetype row, Text text) const;
    // Equal numbers are equal texts (equal texts may have different numbers).
    quint32 textNumber(qsizetype row, Text text) const { return m_rows[size_t(row)].texts[text]; }
    // Whether rows mostly share the texts of a column (all but the address).
    static bool sharesTexts(Text text) { return text != Address; }
    EstateLine line(qsizetype row) const;

    // Adds an estate; `texts` in the order of Text.
    void append(qint64 id, std::optional<qint64> priceTenThousandths,
                const std::array<QByteArrayView, TextCount> &texts);
    // Puts row order[i] at place i; `order` holds every row once.
    void reorder(const std::vector<qsizetype> &order);
    void clear();

private:
    struct Row {
        qint64 id;
        qint64 price; // ten-thousandths, when hasPrice
        std::array<quint32, TextCount> texts;
        bool hasPrice;
    };
    class TextStore;
    struct FreeRows {
        void operator()(Row *rows) const;
    };

    void makeRoom();

    // Grown by realloc(), which moves the pages of a large list instead of copying them.
    std::unique_ptr<Row[], FreeRows> m_rows;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    std::unique_ptr<TextStore> m_texts;
};

} // namespace store
