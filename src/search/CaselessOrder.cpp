#include "search/CaselessOrder.h"

#include <QChar>
#include <algorithm>
#include <string>
#include <string_view>

namespace {

// A text folded as QString's case-insensitive comparison folds it, one value a UTF-16 unit: the
// unit's simple case folding, or at the low half of a surrogate pair, the folding of the whole
// character. The comparison orders texts by these values, then by length. Values fit in UTF-16
// units unless a character beyond the Basic Multilingual Plane is folded ("wide" keys).
struct Key {
    quint64 prefix[2]; // the first eight values, for the quick first comparison of narrow keys
    quint32 start;  // into Keys::m_units, or into Keys::m_wide for a wide key
    quint32 length;
    quint32 group;
    bool wide;
};

class Keys {
public:
    explicit Keys(qsizetype texts)
    {
        m_keys.reserve(size_t(texts));
        m_units.reserve(size_t(texts) * 36); // an address takes up to 35 characters
    }

    void add(QByteArrayView utf8, quint32 group)
    {
        const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            add(QString::fromUtf8(utf8.data(), utf8.size()), group);
            return;
        }
        const size_t start = m_units.size();
        m_units.resize(start + size_t(utf8.size()));
        char16_t *unit = m_units.data() + start;
        for (const char c : utf8)
            *unit++ = char16_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        addNarrow(start, group);
    }

    void add(const QString &text, quint32 group)
    {
        const size_t start = m_units.size();
        std::u32string values;
        bool wide = false;
        char32_t last = 0;
        for (const QChar c : text) {
            char32_t ucs4 = c.unicode();
            if (QChar::isLowSurrogate(ucs4) && QChar::isHighSurrogate(last))
                ucs4 = QChar::surrogateToUcs4(char16_t(last), char16_t(ucs4));
            last = c.unicode();
            const char32_t folded = QChar::toCaseFolded(ucs4);
            wide = wide || folded > 0xFFFF;
            values.push_back(folded);
            m_units.push_back(char16_t(folded));
        }
        if (!wide) {
            addNarrow(start, group);
            return;
        }
        m_units.resize(start);
        m_keys.push_back({{0, 0}, quint32(m_wide.size()), quint32(values.size()), group, true});
        m_wide.push_back(std::move(values));
    }

    bool less(const Key &a, const Key &b) const
    {
        if (a.wide || b.wide)
            return compareValues(a, b) < 0;
        if (a.prefix[0] != b.prefix[0])
            return a.prefix[0] < b.prefix[0];
        if (a.prefix[1] != b.prefix[1])
            return a.prefix[1] < b.prefix[1];
        return narrow(a) < narrow(b);
    }

    std::vector<Key> &keys() { return m_keys; }

private:
    void addNarrow(size_t start, quint32 group)
    {
        const size_t length = m_units.size() - start;
        Key key{{0, 0}, quint32(start), quint32(length), group, false};
        for (size_t i = 0; i < 8; ++i)
            key.prefix[i / 4] = (key.prefix[i / 4] << 16) | (i < length ? m_units[start + i] : 0);
        m_keys.push_back(key);
    }

    std::u16string_view narrow(const Key &key) const { return {m_units.data() + key.start, key.length}; }

    char32_t value(const Key &key, quint32 i) const
    {
        return key.wide ? m_wide[key.start][i] : char32_t(m_units[key.start + i]);
    }

    int compareValues(const Key &a, const Key &b) const
    {
        const quint32 common = std::min(a.length, b.length);
        for (quint32 i = 0; i < common; ++i) {
            const char32_t x = value(a, i);
            const char32_t y = value(b, i);
            if (x != y)
                return x < y ? -1 : 1;
        }
        return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
    }

    std::vector<char16_t> m_units;
    std::vector<std::u32string> m_wide;
    std::vector<Key> m_keys;
};

// Numbers the distinct group numbers of the rows 0, 1, 2, ... in the order first met.
class GroupNumbers {
public:
    quint32 indexOf(quint32 number)
    {
        if (2 * (m_count + 1) > m_slots.size())
            grow();
        size_t at = spot(number);
        while (m_slots[at] != 0) {
            if (quint32(m_slots[at] >> 32) == number + 1)
                return quint32(m_slots[at]);
            at = (at + 1) & (m_slots.size() - 1);
        }
        m_slots[at] = (quint64(number + 1) << 32) | m_count;
        return m_count++;
    }
    quint32 count() const { return m_count; }

private:
    size_t spot(quint32 number) const
    {
        return size_t((quint64(number) * 0x9E3779B97F4A7C15ull) >> 32) & (m_slots.size() - 1);
    }
    void grow()
    {
        std::vector<quint64> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(1024, old.size() * 2), 0);
        for (quint64 entry : old) {
            if (entry == 0)
                continue;
            size_t at = spot(quint32(entry >> 32) - 1);
            while (m_slots[at] != 0)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = entry;
        }
    }

    std::vector<quint64> m_slots;
    quint32 m_count = 0;
};

} // namespace

std::vector<qsizetype> CaselessOrder::ascending(const Source &source)
{
    // Each distinct text once: a row's group, and the key of each group.
    std::vector<quint32> groupOfRow(size_t(source.rows));
    GroupNumbers groups;
    Keys keys(source.group ? 256 : source.rows);
    for (qsizetype row = 0; row < source.rows; ++row) {
        const quint32 group = source.group ? groups.indexOf(source.group(row)) : quint32(row);
        groupOfRow[size_t(row)] = group;
        if (group < keys.keys().size())
            continue;
        if (source.utf8)
            keys.add(source.utf8(row), group);
        else
            keys.add(source.text(row), group);
    }

    // The groups in text order; groups of equal texts share a rank.
    std::vector<Key> &sorted = keys.keys();
    std::sort(sorted.begin(), sorted.end(), [&keys](const Key &a, const Key &b) { return keys.less(a, b); });
    std::vector<quint32> rankOfGroup(sorted.size());
    quint32 rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && keys.less(sorted[i - 1], sorted[i]))
            ++rank;
        rankOfGroup[sorted[i].group] = rank;
    }

    // The rows by rank, each rank's rows in their present order.
    std::vector<qsizetype> firstPlace(size_t(rank) + 2, 0);
    for (const quint32 group : groupOfRow)
        ++firstPlace[rankOfGroup[group] + 1];
    for (size_t i = 1; i < firstPlace.size(); ++i)
        firstPlace[i] += firstPlace[i - 1];
    std::vector<qsizetype> order(size_t(source.rows));
    for (qsizetype row = 0; row < source.rows; ++row)
        order[size_t(firstPlace[rankOfGroup[groupOfRow[size_t(row)]]]++)] = row;
    return order;
}
