#include "search/CaselessOrder.h"

#include <QChar>
#include <algorithm>
#include <string>
#include <thread>

namespace {

// A text folded as QString's case-insensitive comparison folds it, one value a UTF-16 unit: the
// unit's simple case folding, or at the low half of a surrogate pair, the folding of the whole
// character. The comparison orders texts by these values, then by length. An ASCII text is folded
// as it is compared, from its own bytes; another text's values are written out, as UTF-16 units
// ("narrow") unless a character beyond the Basic Multilingual Plane is folded ("wide").
struct Key {
    enum Kind : quint8 { Ascii, Narrow, Wide };
    quint64 prefix[3]; // the first twelve values, for the quick first comparison of keys that are not wide
    quint32 start;     // into Keys::m_ascii, Keys::m_units or Keys::m_wide, by kind
    quint32 length;
    quint32 group;
    Kind kind;
};

class Keys {
public:
    static constexpr quint32 PrefixLength = 12; // the values Key::prefix holds

    explicit Keys(qsizetype texts) { m_keys.reserve(size_t(texts)); }

    // `utf8` stays where it is until the keys are sorted.
    void add(QByteArrayView utf8, quint32 group)
    {
        const bool ascii =
            std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            add(QString::fromUtf8(utf8.data(), utf8.size()), group);
            return;
        }
        m_ascii.push_back(utf8.data());
        addKey({{0, 0, 0}, quint32(m_ascii.size() - 1), quint32(utf8.size()), group, Key::Ascii});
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
            addKey({{0, 0, 0}, quint32(start), quint32(values.size()), group, Key::Narrow});
            return;
        }
        m_units.resize(start);
        m_keys.push_back({{0, 0, 0}, quint32(m_wide.size()), quint32(values.size()), group, Key::Wide});
        m_wide.push_back(std::move(values));
    }

    bool less(const Key &a, const Key &b) const
    {
        if (a.kind != Key::Wide && b.kind != Key::Wide) {
            if (a.prefix[0] != b.prefix[0])
                return a.prefix[0] < b.prefix[0];
            if (a.prefix[1] != b.prefix[1])
                return a.prefix[1] < b.prefix[1];
            if (a.prefix[2] != b.prefix[2])
                return a.prefix[2] < b.prefix[2];
        }
        return compareValues(a, b, a.kind != Key::Wide && b.kind != Key::Wide ? PrefixLength : 0) < 0;
    }

    // Equal texts: the same values, the same length.
    bool equal(const Key &a, const Key &b) const
    {
        if (a.length != b.length)
            return false;
        if (a.kind != Key::Wide && b.kind != Key::Wide) {
            if (a.prefix[0] != b.prefix[0] || a.prefix[1] != b.prefix[1] || a.prefix[2] != b.prefix[2])
                return false;
            return compareValues(a, b, PrefixLength) == 0;
        }
        return compareValues(a, b, 0) == 0;
    }

    std::vector<Key> &keys() { return m_keys; }

private:
    // The values of a key, one a place.
    class Values {
    public:
        Values(const Keys &keys, const Key &key)
            : m_kind(key.kind)
        {
            if (key.kind == Key::Ascii)
                m_ascii = keys.m_ascii[key.start];
            else if (key.kind == Key::Narrow)
                m_narrow = keys.m_units.data() + key.start;
            else
                m_wide = keys.m_wide[key.start].data();
        }
        char32_t operator[](quint32 i) const
        {
            if (m_kind == Key::Ascii)
                return char32_t(m_ascii[i] >= 'A' && m_ascii[i] <= 'Z' ? m_ascii[i] - 'A' + 'a' : m_ascii[i]);
            return m_kind == Key::Narrow ? char32_t(m_narrow[i]) : m_wide[i];
        }

    private:
        Key::Kind m_kind;
        const char *m_ascii = nullptr;
        const char16_t *m_narrow = nullptr;
        const char32_t *m_wide = nullptr;
    };

    void addKey(Key key)
    {
        const Values values(*this, key);
        for (quint32 i = 0; i < PrefixLength; ++i)
            key.prefix[i / 4] = (key.prefix[i / 4] << 16) | (i < key.length ? values[i] : 0);
        m_keys.push_back(key);
    }

    // Compares from place `from` on; the places before it are known to be equal.
    int compareValues(const Key &a, const Key &b, quint32 from) const
    {
        const Values x(*this, a);
        const Values y(*this, b);
        const quint32 common = std::min(a.length, b.length);
        for (quint32 i = from; i < common; ++i) {
            if (x[i] != y[i])
                return x[i] < y[i] ? -1 : 1;
        }
        return a.length == b.length ? 0 : (a.length < b.length ? -1 : 1);
    }

    std::vector<const char *> m_ascii;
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

// Sorts a long list as two halves side by side on two threads, then merges them.
template <typename Less>
void sortInTwo(std::vector<Key> &keys, Less less)
{
    constexpr size_t WorthTwoThreads = 1 << 16;
    if (keys.size() < WorthTwoThreads || std::thread::hardware_concurrency() < 2) {
        std::sort(keys.begin(), keys.end(), less);
        return;
    }
    const auto middle = keys.begin() + qsizetype(keys.size() / 2);
    std::thread firstHalf([&] { std::sort(keys.begin(), middle, less); });
    std::sort(middle, keys.end(), less);
    firstHalf.join();
    std::vector<Key> merged(keys.size());
    std::merge(keys.begin(), middle, middle, keys.end(), merged.begin(), less);
    keys = std::move(merged);
}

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
    sortInTwo(sorted, [&keys](const Key &a, const Key &b) { return keys.less(a, b); });
    std::vector<quint32> rankOfGroup(sorted.size());
    quint32 rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && !keys.equal(sorted[i - 1], sorted[i]))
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
