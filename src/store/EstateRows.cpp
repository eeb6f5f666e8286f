/*
 * Keeps estates as fixed-size Row records in a buffer grown by realloc(). Their texts live in a
 * TextStore that hands out 32-bit numbers. append() stores the row's five texts first and then
 * copies the row in. reorder() copies the rows into a new buffer of exact size. A move leaves the
 * source empty with no TextStore.
 */
#include "store/EstateRows.h"

#include "store/StoreError.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace store {

// The texts of a list: short texts one after the other in blocks of a megabyte, each behind a
// byte that holds its length; the rare longer text in a list of its own. A text's number tells
// where it is. The texts of the shared columns are looked up among the texts seen lately, so a
// type, state, city or currency unit is kept once however many estates share it.
class EstateRows::TextStore {
public:
    // Every slot starts as Empty, so the first lookup of any slot always stores the text.
    TextStore() { m_recent.fill({}); }

    quint32 add(Text column, QByteArrayView text)
    {
        if (text.isEmpty())
            return Empty;
        if (!sharesTexts(column))
            return stored(text);
        // A slot holds the number of the last text that hashed there. A hit is confirmed by
        // comparing bytes, so a collision only stores the text again and takes over the slot.
        quint32 &recent = m_recent[column][slot(text)];
        if (recent != Empty && view(recent) == text)
            return recent;
        recent = stored(text);
        return recent;
    }

    QByteArrayView view(quint32 number) const
    {
        if (number == Empty)
            return {};
        // The top bit marks an index into m_long.
        if (number & LongText)
            return m_long[number & ~LongText];
        // Otherwise the bits above 20 pick the block and the low 20 bits give the offset. The byte
        // there holds the length, and the text follows it. For example, 0x00100005 is block 1,
        // offset 5.
        const char *at = m_blocks[number >> BlockBits].get() + (number & (BlockSize - 1));
        return QByteArrayView(at + 1, static_cast<unsigned char>(*at));
    }

private:
    static constexpr quint32 Empty = 0;
    static constexpr quint32 LongText = 0x80000000u;
    static constexpr int BlockBits = 20;
    static constexpr quint32 BlockSize = 1u << BlockBits;
    // At most 254 bytes, the limit for a text stored behind its length byte; longer texts go to
    // m_long.
    static constexpr qsizetype MaxShort = 254;
    static constexpr size_t RecentSlots = 1024;

    static size_t slot(QByteArrayView text)
    {
        quint64 head = 0;
        quint64 tail = 0;
        const size_t bytes = size_t(text.size());
        // Only the text's own bytes are copied into the zeroed words; a text of 8 bytes or fewer
        // leaves tail at 0.
        std::memcpy(&head, text.data(), qMin<size_t>(bytes, 8));
        if (bytes > 8)
            std::memcpy(&tail, text.data() + bytes - 8, 8);
        quint64 hash =
            (bytes * 0x9E3779B97F4A7C15ull) ^ (head * 0xFF51AFD7ED558CCDull) ^ (tail * 0xC4CEB9FE1A85EC53ull);
        hash ^= hash >> 29;
        // RecentSlots is a power of two, so the mask yields a slot from 0 to 1023.
        return size_t(hash) & (RecentSlots - 1);
    }

    quint32 stored(QByteArrayView text)
    {
        if (text.size() > MaxShort) {
            m_long.emplace_back(text.toByteArray());
            return LongText | quint32(m_long.size() - 1);
        }
        const quint32 needed = quint32(text.size()) + 1;
        // A text that does not fit in what is left of the block starts a new block, and the rest
        // of the old block stays unused.
        if (m_blocks.empty() || m_used + needed > BlockSize) {
            // Block indexes must stay below the LongText bit: LongText >> 20 allows 2048 blocks.
            if (m_blocks.size() >= (LongText >> BlockBits))
                throw StoreError(QStringLiteral("Too many estates to list at once"));
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
            // Place 0 of the first block stays unused: number 0 is the empty text.
            m_used = m_blocks.size() == 1 ? 1 : 0;
        }
        char *at = m_blocks.back().get() + m_used;
        *at = char(text.size());
        std::memcpy(at + 1, text.data(), size_t(text.size()));
        const quint32 number = (quint32(m_blocks.size() - 1) << BlockBits) | m_used;
        m_used += needed;
        return number;
    }

    std::vector<std::unique_ptr<char[]>> m_blocks;
    quint32 m_used = 0;
    std::vector<QByteArray> m_long;
    std::array<std::array<quint32, RecentSlots>, TextCount> m_recent;
};

EstateRows::EstateRows() = default;

EstateRows::EstateRows(EstateRows &&other) noexcept
    : m_rows(std::move(other.m_rows))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_texts(std::move(other.m_texts))
{}

EstateRows &EstateRows::operator=(EstateRows &&other) noexcept
{
    m_rows = std::move(other.m_rows);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_texts = std::move(other.m_texts);
    return *this;
}

EstateRows::~EstateRows() = default;

void EstateRows::FreeRows::operator()(Row *rows) const
{
    std::free(rows);
}

void EstateRows::makeRoom()
{
    // realloc() moves the bytes without calling constructors, which is only valid for a trivially
    // copyable Row.
    static_assert(std::is_trivially_copyable_v<Row>);
    // The capacity starts at 1024 rows and doubles after that.
    const qsizetype capacity = qMax<qsizetype>(1024, m_capacity * 2);
    void *grown = std::realloc(m_rows.get(), size_t(capacity) * sizeof(Row));
    if (!grown)
        throw std::bad_alloc();
    (void)m_rows.release();
    m_rows.reset(static_cast<Row *>(grown));
    m_capacity = capacity;
}

std::optional<Money> EstateRows::price(qsizetype row) const
{
    const Row &r = m_rows[size_t(row)];
    return r.hasPrice ? std::optional<Money>(Money::fromTenThousandths(r.price)) : std::nullopt;
}

QByteArrayView EstateRows::utf8(qsizetype row, Text text) const
{
    return m_texts ? m_texts->view(m_rows[size_t(row)].texts[text]) : QByteArrayView();
}

QString EstateRows::text(qsizetype row, Text text) const
{
    const QByteArrayView bytes = utf8(row, text);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

EstateLine EstateRows::line(qsizetype row) const
{
    return {id(row),         text(row, Type), text(row, Address), text(row, State),
            text(row, City), price(row),      text(row, Currency)};
}

void EstateRows::append(qint64 id, std::optional<qint64> priceTenThousandths,
                        const std::array<QByteArrayView, TextCount> &texts)
{
    if (!m_texts)
        m_texts = std::make_unique<TextStore>();
    // A missing price is stored as 0 with hasPrice false.
    Row row{id, priceTenThousandths.value_or(0), {}, priceTenThousandths.has_value()};
    for (int text = 0; text < TextCount; ++text)
        row.texts[size_t(text)] = m_texts->add(Text(text), texts[size_t(text)]);
    if (m_size == m_capacity)
        makeRoom();
    m_rows[size_t(m_size++)] = row;
}

void EstateRows::reorder(const std::vector<qsizetype> &order)
{
    std::unique_ptr<Row[], FreeRows> sorted(
        static_cast<Row *>(std::malloc(qMax<size_t>(1, order.size()) * sizeof(Row))));
    if (!sorted)
        throw std::bad_alloc();
    for (size_t place = 0; place < order.size(); ++place)
        sorted[place] = m_rows[size_t(order[place])];
    m_rows = std::move(sorted);
    // The new buffer is exactly full, so the next append() grows it.
    m_capacity = m_size;
}

void EstateRows::clear()
{
    *this = EstateRows();
}

} // namespace store
