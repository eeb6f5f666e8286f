#include "shell/TextLimit.h"

#include <QLineEdit>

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

// Removes `count` characters just before the cursor: the newest typed or pasted ones.
void removeBeforeCursor(QString &text, int &cursor, int count)
{
    while (count-- > 0 && cursor > 0) {
        const int width = cursor >= 2 && pairsAt(text, cursor - 2) ? 2 : 1;
        text.remove(cursor - width, width);
        cursor -= width;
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

QValidator::State TextLimit::validate(QString &text, int &cursor) const
{
    dropBrokenCharacters(text, cursor);
    // A change the user made has an undo step; a text the program set has none and is
    // taken whole.
    const bool typed = m_box->isUndoAvailable();
    const int count = characters(text);
    if (!typed) {
        m_allowed = qMax(m_limit, count);
    } else if (count > m_allowed) {
        removeBeforeCursor(text, cursor, count - m_allowed);
        if (text == m_accepted)
            return Invalid; // nothing of the change fits: the box stays as it was
    }
    m_accepted = text;
    return Acceptable;
}

} // namespace shell
