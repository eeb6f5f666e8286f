/*
 * Works out which locale's way of writing amounts reads a set of amount texts from the old
 * database. find trims the texts and drops duplicates and empty ones. It then builds one Format
 * for each distinct amount-writing signature, taking the preferred locale, four common ones, and
 * then every locale sorted by name. Each format reads the texts, and the formats that read all of
 * them are grouped by the amounts they produce. A single group yields its locale and the names of
 * the locales that write alike; no group or several groups yield a refusal text that names the
 * failing or differing texts and the closest choices.
 */
#include "legacy/AmountFormats.h"

#include "shell/Regional.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace legacy {

using store::Money;

namespace {

// Texts and choices a refusal names at most.
constexpr int MostTextsNamed = 10;
constexpr int MostChoicesNamed = 6;

// Signs Windows wrote for a currency before its present one (by ISO code), longest first.
const QHash<QString, QStringList> OlderSigns = {
    {QStringLiteral("TRY"), {QStringLiteral("YTL"), QStringLiteral("TL")}},
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The text with an older currency sign of the locale's currency written as today's sign, or
// an empty text when it holds none.
QString withTodaysSign(const QString &text, const QLocale &locale)
{
    const QStringList signs = OlderSigns.value(locale.currencySymbol(QLocale::CurrencyIsoCode));
    for (const QString &sign : signs) {
        // The lookarounds keep a sign from matching inside a longer word, so "TL" does not match
        // the tail of "YTL"; that is why the longer signs are listed first.
        const QRegularExpression word(QStringLiteral("(?<![\\p{L}])%1(?![\\p{L}])").arg(sign));
        // Only a text that holds the sign exactly once is rewritten; with none or two, the next
        // sign is tried, and if none applies the text stays unread.
        if (text.count(word) != 1)
            continue;
        QString replaced = text;
        replaced.replace(word, locale.currencySymbol(QLocale::CurrencySymbol));
        return replaced;
    }
    return QString();
}

// What sets two locales' amount texts apart.
QString signature(const QLocale &locale)
{
    // The NUL separator keeps the fields apart, so "." followed by ",," cannot share a key with
    // ".," followed by ",".
    return QStringList{locale.groupSeparator(),
                       locale.decimalPoint(),
                       locale.currencySymbol(QLocale::CurrencySymbol),
                       locale.currencySymbol(QLocale::CurrencyIsoCode),
                       locale.negativeSign(),
                       locale.positiveSign()}
        .join(QChar(0));
}

// One locale for each way of writing amounts, in the order they are offered.
struct Format {
    QLocale locale;
    QStringList alike; // other locales that write amounts the same way
    QSet<QChar> marks; // every character but digits that a text of this format can hold
};

QSet<QChar> marksOf(const QLocale &locale)
{
    // Parentheses, plus, minus, space, no-break space and narrow no-break space are allowed in
    // every format, so a text like "(1.234,50 TL)" passes the character check of a Turkish-style
    // format.
    QString all = locale.groupSeparator() + locale.decimalPoint() + locale.currencySymbol(QLocale::CurrencySymbol)
                  + locale.currencySymbol(QLocale::CurrencyIsoCode) + locale.negativeSign() + locale.positiveSign()
                  + QStringLiteral("()-+ \u00A0\u202F");
    for (const QString &sign : OlderSigns.value(locale.currencySymbol(QLocale::CurrencyIsoCode)))
        all += sign;
    return QSet<QChar>(all.cbegin(), all.cend());
}

// The characters of a text that are not digits, each once.
QSet<QChar> marksIn(const QString &text)
{
    QSet<QChar> marks;
    for (const QChar c : text) {
        // Only ASCII digits are left out, and marksOf never holds a digit, so a text written with
        // other digits passes no format's character check.
        if (!(c.isDigit() && c.unicode() < 128))
            marks.insert(c);
    }
    return marks;
}

QList<Format> formats(const QLocale &preferred)
{
    QList<QLocale> order = {preferred, QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE")),
                            QLocale(QStringLiteral("tr_TR")), QLocale(QStringLiteral("fr_FR"))};
    QList<QLocale> others = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Sorting by name makes the locale that represents each signature independent of the order
    // matchingLocales returns. The preferred locale comes first, so it always represents its own
    // signature.
    std::sort(others.begin(), others.end(), [](const QLocale &a, const QLocale &b) { return a.name() < b.name(); });
    order += others;
    QList<Format> result;
    QHash<QString, qsizetype> bySignature;
    for (const QLocale &locale : order) {
        if (locale.language() == QLocale::C)
            continue;
        const QString key = signature(locale);
        const auto known = bySignature.constFind(key);
        // The first locale with a signature becomes the format. Later locales with the same
        // signature are added to alike once each, skipping the format's own name, which can
        // reappear because the listed locales also occur among all locales.
        if (known == bySignature.cend()) {
            bySignature.insert(key, result.size());
            result.append({locale, {}, marksOf(locale)});
        } else if (!result.at(*known).alike.contains(locale.name())
                   && result.at(*known).locale.name() != locale.name()) {
            result[*known].alike.append(locale.name());
        }
    }
    return result;
}

// How one format reads the texts.
struct Reading {
    const Format *format = nullptr;
    QList<qint64> amounts; // one per text while all read
    qsizetype read = 0;
    QStringList unread;
};

// Most formats fail on the first text; only a refusal needs to know how far each gets. A text
// holding a character the format never writes is not read at all.
Reading readAll(const Format &format, const QStringList &texts, const QList<QSet<QChar>> &marks,
                bool stopAtFirstFailure)
{
    Reading reading{&format, {}, 0, {}};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString &text = texts.at(i);
        const auto amount =
            format.marks.contains(marks.at(i)) ? AmountFormats::read(text, format.locale) : std::nullopt;
        if (amount) {
            ++reading.read;
            reading.amounts.append(amount->tenThousandths());
        } else {
            reading.unread.append(text);
            if (stopAtFirstFailure)
                break;
        }
    }
    return reading;
}

QString choiceText(const Format &format)
{
    return QStringLiteral("%1 (%2)").arg(format.locale.name(), AmountFormats::example(format.locale));
}

QString noFormatFits(const QList<Reading> &readings, qsizetype total)
{
    QList<const Reading *> best;
    for (const Reading &r : readings)
        best.append(&r);
    // The stable sort puts the most texts read first and keeps format order on ties, so the
    // preferred locale wins a tie.
    std::stable_sort(best.begin(), best.end(), [](const Reading *a, const Reading *b) { return a->read > b->read; });
    const Reading &closest = *best.constFirst();
    QStringList unread;
    for (const QString &text : closest.unread.mid(0, MostTextsNamed))
        unread.append(quoted(text));
    if (closest.unread.size() > MostTextsNamed)
        unread.append(QStringLiteral("and %1 more").arg(closest.unread.size() - MostTextsNamed));
    QStringList choices;
    for (const Reading *r : best.mid(0, MostChoicesNamed)) {
        // The list is sorted by count, so once one reading reads nothing, none of the rest does
        // either.
        if (r->read == 0)
            break;
        choices.append(QStringLiteral("%1, which reads %2 of %3").arg(choiceText(*r->format)).arg(r->read).arg(total));
    }
    QString text = QStringLiteral("The amounts written as texts in the old database fit no one format. ");
    if (closest.read > 0)
        text += QStringLiteral("As %1 writes amounts (the closest), these do not read: %2. ")
                    .arg(closest.format->locale.name(), unread.join(QStringLiteral(", ")));
    else
        text += QStringLiteral("No format reads %1. ").arg(unread.join(QStringLiteral(", ")));
    text += QStringLiteral("Name how the old computer wrote amounts with --locale");
    if (!choices.isEmpty())
        text += QStringLiteral("; the closest choices: %1").arg(choices.join(QStringLiteral("; ")));
    return text + QLatin1Char('.');
}

QString severalFormatsFit(const QList<const Reading *> &groups, const QStringList &texts)
{
    QStringList differing;
    // Every group read every text, so amounts.at(i) exists for each i. Only texts that the groups
    // read differently are named, and at most MostTextsNamed of them.
    for (qsizetype i = 0; i < texts.size() && differing.size() < MostTextsNamed; ++i) {
        QStringList readings;
        QSet<qint64> amounts;
        for (const Reading *group : groups) {
            const qint64 amount = group->amounts.at(i);
            amounts.insert(amount);
            readings.append(QStringLiteral("%1 as %2 writes amounts")
                                .arg(Money::fromTenThousandths(amount).toPlainString(), group->format->locale.name()));
        }
        if (amounts.size() > 1)
            differing.append(QStringLiteral("%1 is %2").arg(quoted(texts.at(i)), readings.join(QStringLiteral(", "))));
    }
    QStringList choices;
    for (const Reading *group : groups.mid(0, MostChoicesNamed))
        choices.append(choiceText(*group->format));
    return QStringLiteral("The amounts written as texts in the old database can be read in more than one way: %1. "
                          "Name how the old computer wrote amounts with --locale: %2.")
        .arg(differing.join(QStringLiteral("; ")), choices.join(QStringLiteral(", ")));
}

} // namespace

std::optional<Money> AmountFormats::read(const QString &text, const QLocale &locale)
{
    // If the locale cannot read the text as written, a second attempt uses the current sign. For
    // example, under tr_TR, "1.234,50 YTL" is read again with "YTL" replaced by the locale's
    // currency symbol.
    if (const auto amount = shell::Regional::readAmount(text, locale))
        return amount;
    const QString today = withTodaysSign(text, locale);
    if (today.isEmpty())
        return std::nullopt;
    return shell::Regional::readAmount(today, locale);
}

QString AmountFormats::example(const QLocale &locale)
{
    // For en_US this gives "1,234,567.89 with $ or USD".
    return QStringLiteral("%1%2%3 with %4 or %5")
        .arg(locale.toString(qlonglong(1234567)), locale.decimalPoint(), QStringLiteral("89"),
             locale.currencySymbol(QLocale::CurrencySymbol), locale.currencySymbol(QLocale::CurrencyIsoCode));
}

AmountFormats::Finding AmountFormats::find(const QStringList &texts, const QLocale &preferred)
{
    // Trimmed, non-empty, distinct texts are kept in first-seen order, so the refusal lists them
    // in the order the database holds them.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &text : texts) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !seen.contains(trimmed)) {
            seen.insert(trimmed);
            distinct.append(trimmed);
        }
    }
    // With no text to go by, the preferred locale is returned without alike names or a refusal.
    if (distinct.isEmpty())
        return {preferred, {}, {}};

    const QList<Format> all = formats(preferred);
    QList<Reading> readings;
    QList<const Reading *> groups; // formats that read every text, one for each set of amounts
    // The reserve keeps the pointers that groups holds into readings valid while readings is
    // filled.
    readings.reserve(all.size());
    QList<QSet<QChar>> marks;
    for (const QString &text : distinct)
        marks.append(marksIn(text));
    for (const Format &format : all)
        readings.append(readAll(format, distinct, marks, true));
    QStringList alike;
    for (const Reading &reading : readings) {
        if (!reading.unread.isEmpty())
            continue;
        // Formats with equal amount lists agree on every text, so they count as one way of reading
        // and form one group.
        const auto same = std::find_if(groups.cbegin(), groups.cend(),
                                       [&](const Reading *group) { return group->amounts == reading.amounts; });
        if (same == groups.cend())
            groups.append(&reading);
        else if (*same == groups.constFirst())
            alike += QStringList{reading.format->locale.name()} + reading.format->alike;
    }
    if (groups.isEmpty()) {
        // The second pass reads every text without stopping, so the refusal can tell how many
        // texts each format reads. groups is empty here, so clearing readings leaves no pointer
        // dangling.
        readings.clear();
        for (const Format &format : all)
            readings.append(readAll(format, distinct, marks, false));
        return {std::nullopt, {}, noFormatFits(readings, distinct.size())};
    }
    if (groups.size() > 1)
        return {std::nullopt, {}, severalFormatsFit(groups, distinct)};
    const Format &chosen = *groups.constFirst()->format;
    // The result names the chosen format's own alike locales and also every other format, with its
    // alike locales, that read the same amounts.
    return {chosen.locale, chosen.alike + alike, {}};
}

} // namespace legacy
