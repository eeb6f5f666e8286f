#pragma once

#include <QValidator>

class QLineEdit;

namespace shell {

// What every one-line entry box of the program keeps to, typed, pasted or set:
// - one line: each run of line breaks and tabs becomes one space;
// - composed (NFC), so that "é" is one character however it was typed;
// - a limit counted in characters (code points) as the database counts them, not in the
//   UTF-16 units QLineEdit's own maximum length counts. Typing or pasting past the limit
//   takes only what fits, in whole characters as the eye sees them (grapheme clusters): a
//   flag, a family emoji or a letter with its accents is taken whole or not at all. A lone
//   half of a surrogate pair (from a broken paste) is dropped.
// A text the program sets (a stored value, a formatted amount) is shown whole; until the next
// one, typing may fill the box up to that text's length, and the limit is the box's own again
// with every text set after it.
class TextLimit : public QValidator {
    Q_OBJECT
public:
    static constexpr int None = 32767; // QLineEdit's own default: no practical limit

    // Gives `box` a limit of `characters`; the validator lives as long as the box.
    static void apply(QLineEdit *box, int characters);
    // The limit of the box in characters (its maximum length when it has no TextLimit).
    static int of(const QLineEdit *box);

    // The number of characters (code points) of a text.
    static int characters(const QString &text);
    // The text without lone halves of surrogate pairs.
    static QString withoutBrokenCharacters(const QString &text);
    static bool hasBrokenCharacters(const QString &text);
    // The text as a one-line box holds it: whole characters, runs of line breaks and tabs as
    // one space, composed (NFC).
    static QString oneLine(const QString &text);

    State validate(QString &text, int &cursor) const override;

private:
    TextLimit(QLineEdit *box, int characters);

    QLineEdit *m_box;
    int m_limit;
    mutable int m_allowed;      // the limit, or the length of a longer text the program set
    mutable QString m_accepted; // the last text the box took
};

} // namespace shell
