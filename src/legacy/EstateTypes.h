#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace legacy {

// The two types Kelvora shows an estate under (For Rent, For Sale), and the old program's
// words for them. Words are compared without regard to case, accents or the Turkish dotted and
// dotless i: "KİRALIK", "KIRALIK" and "Kiralık" are one word.
class EstateTypes {
public:
    static const QString ForRent;
    static const QString ForSale;

    // Words the user names for other types: "DEVREN=For Sale,KİRA=For Rent". Returns why the
    // text cannot be used, or an empty text.
    static QString readMap(const QString &text, EstateTypes &out);

    // Maps `word` to `type` (For Rent or For Sale); false for another type.
    bool choose(const QString &word, const QString &type);

    // The type Kelvora shows for an old type word, or nothing when it is neither.
    std::optional<QString> typeOf(const QString &word) const;

    // The chosen words as --type-map takes them.
    QString mapText() const;

private:
    static QString folded(const QString &word);
    static std::optional<QString> knownType(const QString &type);

    QHash<QString, QString> m_chosen;  // folded word -> type
    QHash<QString, QString> m_written; // folded word -> the word as given
};

} // namespace legacy
