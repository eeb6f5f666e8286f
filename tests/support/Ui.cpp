/*
 * Implements the lookup, text-reading and action helpers that drive a window's named controls.
 * Lookups search all descendants by object name. Actions first check that the control exists, and
 * that a button is enabled, before sending Qt Test mouse or key events or triggering the action.
 * Every failure comes back as a message in a Done or a string, built with noChild and nameOf so
 * that it names both the control and its parent.
 */
#include "Ui.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace testsupport::ui {

QString nameOf(const QObject *object)
{
    // A null object still gives a readable name, so failure messages can always be formed.
    if (!object)
        return QStringLiteral("no window");
    // For example, an unnamed QDialog reads "QDialog".
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

QString noChild(const QObject &parent, const QString &name, const char *type)
{
    // For example, a window named "EditRecord" without the box gives: no QLineEdit "txtIsim" in
    // EditRecord.
    return QStringLiteral("no %1 \"%2\" in %3").arg(QString::fromLatin1(type), name, nameOf(&parent));
}

QStringList missingChildren(const QObject &parent, const QStringList &names)
{
    QStringList missing;
    for (const QString &name : names) {
        // QObject matches a widget, an action or any other object of that name, whatever its type.
        if (!child<QObject>(parent, name))
            missing.append(name);
    }
    return missing;
}

QString text(const QWidget &parent, const QString &name)
{
    const QWidget *control = child(parent, name);
    // An action is looked up only when no widget has the name, so a widget and an action with the
    // same name read as the widget.
    if (const auto *item = control ? nullptr : child<QAction>(parent, name))
        return item->text();
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *box = qobject_cast<const QLineEdit *>(control))
        return box->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *frame = qobject_cast<const QGroupBox *>(control))
        return frame->title();
    // Tells a control of an unhandled type apart from a missing one.
    return control ? QStringLiteral("<no text on %1>").arg(name) : QStringLiteral("<no control %1>").arg(name);
}

namespace {

Done clickButton(const QObject &parent, QAbstractButton *button, const QString &name)
{
    if (!button)
        return Done::failed(noChild(parent, name, "button"));
    // A disabled button ignores the click, so without this check the test would go on as though it
    // had clicked.
    if (!button->isEnabled())
        return Done::failed(QStringLiteral("%1 in %2 is disabled").arg(name, nameOf(&parent)));
    QTest::mouseClick(button, Qt::LeftButton);
    return {};
}

} // namespace

Done click(const QWidget &parent, const QString &name)
{
    return clickButton(parent, child<QAbstractButton>(parent, name), name);
}

Done clickToolbar(const QWidget &window, const QString &key)
{
    auto *toolbar = child<QToolBar>(window, QStringLiteral("Toolbar"));
    if (!toolbar)
        return Done::failed(noChild(window, QStringLiteral("Toolbar"), "QToolBar"));
    // The button is looked up inside the toolbar only, so a button of the same name elsewhere in
    // the window is never clicked.
    return clickButton(*toolbar, child<QToolButton>(*toolbar, key), key);
}

Done chooseMenuItem(const QWidget &window, const QString &name)
{
    QAction *item = child<QAction>(window, name);
    if (!item)
        return Done::failed(noChild(window, name, "menu item"));
    item->trigger();
    return {};
}

Done typeInto(const QWidget &parent, const QString &name, const QString &typed)
{
    auto *box = child<QLineEdit>(parent, name);
    if (!box)
        return Done::failed(noChild(parent, name, "QLineEdit"));
    // Focus and a full selection make the typed keys replace the old text instead of being added
    // to it.
    box->setFocus();
    box->selectAll();
    // keyClicks sends nothing for an empty text, so Delete removes the selection instead.
    if (typed.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, typed);
    return {};
}

Done savePdfFromMenuAndShortcut(QWidget &window, const QString &printButton)
{
    // An empty button name skips the menu and sends only the shortcut.
    if (!printButton.isEmpty()) {
        auto *button = child(window, printButton);
        if (!button)
            return Done::failed(noChild(window, printButton, "QWidget"));
        // The item must be reachable by right-click: a custom context menu, no actions attached to
        // the button itself, and the save action a child of the button.
        if (button->contextMenuPolicy() != Qt::CustomContextMenu)
            return Done::failed(QStringLiteral("%1 has no context menu of its own").arg(printButton));
        if (!button->actions().isEmpty())
            return Done::failed(QStringLiteral("%1 has a drop-down arrow").arg(printButton));
        auto *save = child<QAction>(*button, QStringLiteral("actSaveAsPdf"));
        if (!save)
            return Done::failed(noChild(*button, QStringLiteral("actSaveAsPdf"), "QAction"));
        if (save->text() != QStringLiteral("Save as PDF…"))
            return Done::failed(QStringLiteral("the menu item reads \"%1\"").arg(save->text()));
        save->trigger();
    }
    // The shortcut reaches the window only once it is active, so the window is shown and activated
    // after the menu item is triggered and before the keys are sent.
    if (Done shown = showActive(window); !shown)
        return shown;
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    return {};
}

Done showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return Done::failed(QStringLiteral("%1 did not become the active window").arg(nameOf(&window)));
    return {};
}

Done showExposed(QWidget &window)
{
    window.show();
    // This waits only for exposure, not activation, so it suits windows that must be on screen but
    // need no keyboard focus.
    if (!QTest::qWaitForWindowExposed(&window))
        return Done::failed(QStringLiteral("%1 was not shown").arg(nameOf(&window)));
    return {};
}

} // namespace testsupport::ui
