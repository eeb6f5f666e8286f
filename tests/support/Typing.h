#pragma once

#include <QString>

class QWidget;

namespace testsupport {

// Types `text` into the focused `widget` one character (code point) per key, as a keyboard
// or an input method delivers it: a character outside the basic plane arrives whole, as
// one key with both halves of its surrogate pair.
void typeCharacters(QWidget *widget, const QString &text);

// Pastes `text` into the widget through the clipboard, with Ctrl+V.
void pasteText(QWidget *widget, const QString &text);

} // namespace testsupport
