#include "shell/TextLimit.h"

#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace shell {

namespace {

bool pairsAt(const QString &text, qsizetype at)
{
    return at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate();
}

// Drops lone surrogates, keeping the cursor on the same character.
void dropBrokenCharacters(QString &text, int &cursor)
{
    for (qsizetype i = 0; i < text.size();) {
        if (pairsAt(text, i)) {
            i += 2;
        } else if (text.at(i).isSurrogate()) {
            text.remove(i, 1);
            if (cursor > i)
                --cursor;
        } else {
            ++i;
        }
    }
}

bool isLineBreakOrTab(QChar c)
{
    switch (c.unicode()) {
    case '\n':
    case '\r':
    case '\t':
    case '\v':
    case '\f':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// Each run of line breaks and tabs becomes one space; the cursor stays on the same character
// (after the space when it stood inside the run).
void joinLines(QString &text, int &cursor)
{
    if (std::none_of(text.cbegin(), text.cend(), isLineBreakOrTab))
        return;
    QString joined;
    joined.reserve(text.size());
    int joinedCursor = -1;
    for (qsizetype i = 0; i < text.size();) {
        if (i == cursor)
            joinedCursor = int(joined.size());
        if (!isLineBreakOrTab(text.at(i))) {
            joined.append(text.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isLineBreakOrTab(text.at(end)))
            ++end;
        joined.append(QLatin1Char(' '));
        if (cursor > i && cursor < end)
            joinedCursor = int(joined.size());
        i = end;
    }
    cursor = joinedCursor < 0 ? int(joined.size()) : joinedCursor;
    text = joined;
}

// Composes the text (NFC); the cursor stays after the same characters.
void compose(QString &text, int &cursor)
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    if (composed == text)
        return;
    cursor = int(qMin(text.left(cursor).normalized(QString::NormalizationForm_C).size(), composed.size()));
    text = composed;
}

int commonPrefix(const QString &a, const QString &b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n))
        ++n;
    if (n > 0 && a.at(n - 1).isHighSurrogate())
        --n; // the texts differ in the second half of a character
    return n;
}

// Takes back the newest typed or pasted characters, those just before the cursor, one
// grapheme cluster at a time, until the text holds `allowed` characters; never anything the
// box held before the change (before `changeStart`). A cluster the change began inside an
// earlier one (a mark added to a letter) is taken back as far as the change goes.
void takeBackUntilItFits(QString &text, int &cursor, int changeStart, int allowed)
{
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    while (TextLimit::characters(text) > allowed && cursor > changeStart) {
        clusters.setPosition(cursor);
        const qsizetype previous = clusters.toPreviousBoundary();
        const int from = previous < changeStart ? changeStart : int(previous);
        text.remove(from, cursor - from);
        cursor = from;
        clusters = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text);
    }
}

} // namespace

TextLimit::TextLimit(QLineEdit *box, int characters)
    : QValidator(box)
    , m_box(box)
    , m_limit(characters)
    , m_allowed(qMax(characters, TextLimit::characters(box->text())))
    , m_accepted(box->text())
{}

void TextLimit::apply(QLineEdit *box, int characters)
{
    box->setMaxLength(None); // UTF-16 units would cut a character in half; the validator counts
    box->setValidator(new TextLimit(box, characters));
}

int TextLimit::of(const QLineEdit *box)
{
    if (const auto *limit = qobject_cast<const TextLimit *>(box->validator()))
        return limit->m_limit;
    return box->maxLength();
}

int TextLimit::characters(const QString &text)
{
    return int(text.toUcs4().size());
}

bool TextLimit::hasBrokenCharacters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (pairsAt(text, i))
            ++i;
        else if (text.at(i).isSurrogate())
            return true;
    }
    return false;
}

QString TextLimit::withoutBrokenCharacters(const QString &text)
{
    QString clean = text;
    int cursor = 0;
    dropBrokenCharacters(clean, cursor);
    return clean;
}

QString TextLimit::oneLine(const QString &text)
{
    QString clean = text;
    int cursor = 0;
    dropBrokenCharacters(clean, cursor);
    joinLines(clean, cursor);
    compose(clean, cursor);
    return clean;
}

QValidator::State TextLimit::validate(QString &text, int &cursor) const
{
    dropBrokenCharacters(text, cursor);
    joinLines(text, cursor);
    compose(text, cursor);
    // A change the user made has an undo step; a text the program set has none and is
    // taken whole.
    const bool typed = m_box->isUndoAvailable();
    const int count = characters(text);
    if (!typed) {
        m_allowed = qMax(m_limit, count);
    } else if (count > m_allowed) {
        takeBackUntilItFits(text, cursor, qMin(commonPrefix(text, m_accepted), cursor), m_allowed);
        if (characters(text) > m_allowed || text == m_accepted)
            return Invalid; // nothing of the change fits: the box stays as it was
    }
    m_accepted = text;
    return Acceptable;
}

} // namespace shell
