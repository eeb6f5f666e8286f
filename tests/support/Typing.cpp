/*
 * Sends text to a widget as key events that carry only their text, or through the clipboard and
 * Ctrl+V.
 */
#include "Typing.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace testsupport {

void typeCharacters(QWidget *widget, const QString &text)
{
    // toUcs4 joins each surrogate pair into one code point, and fromUcs4 rebuilds both halves as
    // one key's text.
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

void pasteText(QWidget *widget, const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
}

} // namespace testsupport
