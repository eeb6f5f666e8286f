#pragma once

// Driving a window as a user does: its named controls, clicks, typing, waiting for it.
//
// How these helpers fail: never by themselves. None of them throws, aborts or records a
// failure; each tells what went wrong in what it returns, and the test checks that at its
// own line, where the macros below (QVERIFY2 underneath) fail it naming the control, and
// end it:
//   - a lookup gives nullptr: KELVORA_REQUIRE_CHILD(QLineEdit, box, window, "txtIsim");
//   - an action gives a Done that carries the reason: KELVORA_DO(ui::click(window, "btnNext"));
//   - a text read gives "<no control NAME>", which the QCOMPARE at the test's line shows.
// A helper of a test file that builds on these returns a Done as well, so that the test
// stops at the line that called it.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

class QWidget;

namespace testsupport::ui {

// What an action did: done, or why it could not be done.
class [[nodiscard]] Done {
public:
    Done() = default;
    static Done failed(const QString &why) { return Done(why); }
    explicit operator bool() const { return m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }
    // This, and once it is done, the next action (a callable giving a Done).
    template <class Action>
    Done then(Action next) const
    {
        return *this ? next() : *this;
    }

private:
    explicit Done(const QString &why)
        : m_failure(why)
    {}
    QString m_failure;
};

// "EditRecord" for a window or control, or its class when it has no name.
QString nameOf(const QObject *object);

// The child of `parent` called `name` of the given type (also a grandchild), or nullptr.
template <class T = QWidget>
T *child(const QObject &parent, const QString &name)
{
    return parent.findChild<T *>(name);
}

// The reason a child lookup came back empty.
QString noChild(const QObject &parent, const QString &name, const char *type);

// Every name of `names` that `parent` has no child of.
QStringList missingChildren(const QObject &parent, const QStringList &names);

// What the control shows: a label's or box's text, a button's or menu item's caption, a
// frame's title; "<no control NAME>" when there is none of that name.
QString text(const QWidget &parent, const QString &name);

// Clicks the button `name` with the mouse; a disabled button cannot be clicked.
Done click(const QWidget &parent, const QString &name);
// Clicks the button of the window's toolbar ("Toolbar") called `key`.
Done clickToolbar(const QWidget &window, const QString &key);
// Triggers the window's menu item (or other action) called `name`.
Done chooseMenuItem(const QWidget &window, const QString &name);

// Replaces the text of box `name` as a user does: into the box, everything selected, typed
// over (an empty text deletes it).
Done typeInto(const QWidget &parent, const QString &name, const QString &typed);

// Asks for the window's PDF as a user does: "Save as PDF…" from the context menu of its
// Print button `printButton` (when it is named), then Ctrl+Shift+P in the window.
Done savePdfFromMenuAndShortcut(QWidget &window, const QString &printButton);

// Shows the window and waits until it is the active window, as a user meets it.
Done showActive(QWidget &window);
// Shows the window and waits until it is on the screen.
Done showExposed(QWidget &window);

} // namespace testsupport::ui

// The macros below are QVERIFY2, with the action itself in the message rather than the
// variable that holds its outcome.

// Ends the test at this line, with the reason, when the action could not be done.
#define KELVORA_DO(action)                                                                                             \
    do {                                                                                                               \
        const testsupport::ui::Done kelvoraDone_ = (action);                                                           \
        if (!QTest::qVerify(bool(kelvoraDone_), #action, qPrintable(kelvoraDone_.failure()), __FILE__, __LINE__))      \
            return;                                                                                                    \
    } while (false)

// Declares `variable` as the child `name` of `parent`; ends the test at this line, naming the
// child, when there is none of that type.
#define KELVORA_REQUIRE_CHILD(Type, variable, parent, name)                                                            \
    Type *const variable = testsupport::ui::child<Type>(parent, name);                                                 \
    if (!QTest::qVerify(variable != nullptr, #variable, qPrintable(testsupport::ui::noChild(parent, name, #Type)),     \
                        __FILE__, __LINE__))                                                                           \
    return

// Ends the test at this line, naming them, when `parent` lacks any of the named children.
#define KELVORA_REQUIRE_CHILDREN(parent, ...)                                                                          \
    do {                                                                                                               \
        const QStringList kelvoraMissing_ = testsupport::ui::missingChildren(parent, __VA_ARGS__);                     \
        if (!QTest::qVerify(                                                                                           \
                kelvoraMissing_.isEmpty(), #__VA_ARGS__,                                                               \
                qPrintable(testsupport::ui::noChild(parent, kelvoraMissing_.join(QStringLiteral(", ")), "QWidget")),   \
                __FILE__, __LINE__))                                                                                   \
            return;                                                                                                    \
    } while (false)
