/*
 * Maps the old program's estate type words to the two types Kelvora shows. choose and readMap fill
 * m_chosen and m_written, both keyed by the folded word. typeOf looks up the user's choices first
 * and only then the built-in old words. mapText writes the choices back in the form readMap reads,
 * so a map survives a round trip through the command line.
 */
#include "legacy/EstateTypes.h"

#include "store/SearchKeys.h"

#include <QStringList>

namespace legacy {

const QString EstateTypes::ForRent = QStringLiteral("For Rent");
const QString EstateTypes::ForSale = QStringLiteral("For Sale");

namespace {

// The old program's own words, in the spellings it was used with.
const QStringList RentWords = {QStringLiteral("For Rent"), QStringLiteral("KİRALIK"), QStringLiteral("KIRALIK"),
                               QStringLiteral("Kiralık")};
// Several spellings are listed for each type; typeOf puts each one into its table under its folded
// key.
const QStringList SaleWords = {QStringLiteral("For Sale"), QStringLiteral("SATILIK"), QStringLiteral("Satılık")};

} // namespace

// simplified() trims the word and collapses its inner whitespace before store::SearchKeys::fold
// turns it into a key. With that, "For  Rent " and "For Rent" give one key.
QString EstateTypes::folded(const QString &word)
{
    return store::SearchKeys::fold(word.simplified());
}

// The type is compared folded but returned in its own spelling, so "for sale" gives ForSale
// exactly.
std::optional<QString> EstateTypes::knownType(const QString &type)
{
    const QString key = folded(type);
    if (key == folded(ForRent))
        return ForRent;
    if (key == folded(ForSale))
        return ForSale;
    return std::nullopt;
}

bool EstateTypes::choose(const QString &word, const QString &type)
{
    const auto known = knownType(type);
    const QString key = folded(word);
    if (!known || key.isEmpty())
        return false;
    // A word given twice keeps the later type, because insert replaces the earlier entry.
    m_chosen.insert(key, *known);
    m_written.insert(key, word.simplified());
    return true;
}

QString EstateTypes::readMap(const QString &text, EstateTypes &out)
{
    const QStringList pairs = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pairs.isEmpty())
        return QStringLiteral("--type-map needs WORD=For Rent or WORD=For Sale.");
    for (const QString &pair : pairs) {
        const qsizetype equals = pair.lastIndexOf(QLatin1Char('='));
        // The split is at the last '=', so in "A=B=For Sale" the word is "A=B". Pairs before a bad
        // one have already been added to `out` when the refusal is returned.
        if (equals < 0 || !out.choose(pair.left(equals), pair.mid(equals + 1)))
            return QStringLiteral("--type-map: \"%1\" is not WORD=For Rent or WORD=For Sale.").arg(pair.trimmed());
    }
    return QString();
}

std::optional<QString> EstateTypes::typeOf(const QString &word) const
{
    const QString key = folded(word);
    // A user's choice overrides the old words, so "KİRALIK=For Sale" wins over the built-in For
    // Rent.
    if (const auto chosen = m_chosen.constFind(key); chosen != m_chosen.cend())
        return *chosen;
    // The table is built once, on the first call, and then shared by every instance.
    static const QHash<QString, QString> oldWords = [] {
        QHash<QString, QString> words;
        for (const QString &rent : RentWords)
            words.insert(folded(rent), ForRent);
        for (const QString &sale : SaleWords)
            words.insert(folded(sale), ForSale);
        return words;
    }();
    if (const auto old = oldWords.constFind(key); old != oldWords.cend())
        return *old;
    return std::nullopt;
}

QString EstateTypes::mapText() const
{
    QStringList pairs;
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it)
        pairs.append(it.value() + QLatin1Char('=') + m_chosen.value(it.key()));
    // QHash order is unspecified, so sorting makes the text the same for the same choices.
    pairs.sort();
    return pairs.join(QLatin1Char(','));
}

} // namespace legacy
