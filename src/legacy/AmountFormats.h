#pragma once

#include "store/Money.h"

#include <QList>
#include <QLocale>
#include <QStringList>
#include <optional>

namespace legacy {

// How the old machine wrote amounts in texts ("$1,200.50", "1.200,50 TL"): a locale's grouping
// separator, decimal separator and currency sign or code. A text reads in a locale only when it
// is well formed there (shell::Regional::readAmount), never by guessing.
class AmountFormats {
public:
    // The amount of a price text written in `locale`. Besides the locale's own currency sign and
    // code, the sign Windows wrote for the same currency before (Turkish "TL") is read.
    static std::optional<store::Money> read(const QString &text, const QLocale &locale);

    // The outcome of finding the format of a file's texts.
    struct Finding {
        std::optional<QLocale> locale; // the format under which every text reads
        QStringList sameReading;       // other locales that read every text alike
        QString refusal;               // why no format can be chosen, naming texts and choices
    };

    // The one format under which every text reads. When none does, or several read some text
    // differently, the finding is a refusal. Formats are tried in the order of the locales Qt
    // knows, `preferred` first, then en_US, de_DE, tr_TR and fr_FR; one locale stands for the
    // others that write amounts alike.
    static Finding find(const QStringList &texts, const QLocale &preferred);

    // An example amount written as `locale` writes it, for telling formats apart.
    static QString example(const QLocale &locale);
};

} // namespace legacy
