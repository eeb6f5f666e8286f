/*
 * Shapes the keyboard with two event filters. One, on the whole application, makes a focused,
 * enabled push or tool button click on Return or Enter. The other, one per dialog, swallows an
 * Escape that nothing inside the dialog took. The application filter has qApp as its parent and
 * the Escape filter has its dialog, so each is deleted with its owner.
 */
#include "shell/Keyboard.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace shell {

namespace {

bool isConfirmKey(const QKeyEvent *key)
{
    // The keypad modifier is masked off, so the keypad's Enter counts, while Shift+Return or
    // Ctrl+Enter does not.
    const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && others == Qt::NoModifier;
}

bool isCommandButton(const QObject *object)
{
    return qobject_cast<const QPushButton *>(object) || qobject_cast<const QToolButton *>(object);
}

// Swallows Escape once it reaches the window, that is when no control in it took the key.
class EscapeKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a press that arrives at the dialog itself is taken, which is a press that no child
        // handled.
        if (event->type() == QEvent::KeyPress && watched == parent()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            event->accept();
            // Returning true stops QDialog's own Escape handling, which would otherwise reject the
            // dialog and close it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void Keyboard::install()
{
    // The static pointer turns repeated calls into no-ops, so the application never gets the
    // filter twice.
    static Keyboard *keyboard = nullptr;
    if (keyboard)
        return;
    keyboard = new Keyboard(qApp);
    qApp->installEventFilter(keyboard);
}

void Keyboard::keepOpenOnEscape(QDialog *window)
{
    window->installEventFilter(new EscapeKeeper(window));
}

bool Keyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isCommandButton(watched)) {
        auto *button = static_cast<QAbstractButton *>(watched);
        if (button->hasFocus() && button->isEnabled() && isConfirmKey(static_cast<QKeyEvent *>(event))) {
            button->click();
            // Consuming the press keeps the key from also reaching the button itself or the
            // dialog's default button.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shell
