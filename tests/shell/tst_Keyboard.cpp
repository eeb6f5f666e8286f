/*
 * Checks two things: that buttons act on Return and keypad Enter and windows react to Escape, and
 * that TextLimit keeps a line edit within a character count. ButtonWindow builds a shown, active
 * window with a line edit and three kinds of button, each recording its text when clicked, and
 * KeyboardTest sends keys to it. TextLimitTest applies TextLimit::apply to a bare QLineEdit and
 * checks several behaviours: text set by the program is shown whole but made one composed line,
 * typing and pasting stop at the limit counted in code points, and the cursor ends after the
 * inserted text.
 */
#include "TestRegistry.h"
#include "Typing.h"

#include "shell/Keyboard.h"
#include "shell/TextLimit.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using shell::TextLimit;

namespace {

// A window with one button of each kind and a box, shown and active.
struct ButtonWindow {
    // The flag picks a QDialog or a plain QWidget. The buttons are a push button with default
    // settings, a push button with autoDefault off, and a tool button given strong focus. clicked
    // records each button's text with its & mark, in click order.
    explicit ButtonWindow(bool dialog)
    {
        window.reset(dialog ? new QDialog : new QWidget);
        auto *layout = new QVBoxLayout(window.get());
        box = new QLineEdit;
        push = new QPushButton(QStringLiteral("&Push"));
        plainPush = new QPushButton(QStringLiteral("P&lain"));
        plainPush->setAutoDefault(false);
        tool = new QToolButton;
        tool->setText(QStringLiteral("&Tool"));
        tool->setFocusPolicy(Qt::StrongFocus);
        for (QWidget *w : std::initializer_list<QWidget *>{box, push, plainPush, tool})
            layout->addWidget(w);
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(push), static_cast<QAbstractButton *>(plainPush),
                                   static_cast<QAbstractButton *>(tool)})
            QObject::connect(b, &QAbstractButton::clicked, [this, b] { clicked.append(b->text()); });
        window->show();
        // The window is made active so key clicks reach it. Callers still wait with
        // qWaitForWindowActive before sending keys.
        QApplication::setActiveWindow(window.get());
    }
    std::unique_ptr<QWidget> window;
    QLineEdit *box;
    QPushButton *push;
    QPushButton *plainPush;
    QToolButton *tool;
    QStringList clicked;
};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void focusedButtonActsOnReturnAndEnter_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("key");
        QTest::newRow("dialog, Return") << true << int(Qt::Key_Return);
        QTest::newRow("dialog, keypad Enter") << true << int(Qt::Key_Enter);
        QTest::newRow("main window, Return") << false << int(Qt::Key_Return);
        QTest::newRow("main window, keypad Enter") << false << int(Qt::Key_Enter);
    }

    // Every kind of command button acts once, whatever its default settings.
    void focusedButtonActsOnReturnAndEnter()
    {
        QFETCH(bool, dialog);
        QFETCH(int, key);
        ButtonWindow w(dialog);
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // Keypad Enter is sent with the keypad modifier, as a real keypad key would be.
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        for (QAbstractButton *button :
             {static_cast<QAbstractButton *>(w.push), static_cast<QAbstractButton *>(w.plainPush),
              static_cast<QAbstractButton *>(w.tool)}) {
            button->setFocus();
            QVERIFY(button->hasFocus());
            QTest::keyClick(button, Qt::Key(key), modifiers);
        }
        // Each button appears exactly once and in order. A second click, or a click on a default
        // button, would show up as an extra entry.
        QCOMPARE(w.clicked, (QStringList{QStringLiteral("&Push"), QStringLiteral("P&lain"), QStringLiteral("&Tool")}));
        // The window still being shown means the key acted on the button only and did not close
        // the window.
        QVERIFY(w.window->isVisible());
    }

    void returnWithAModifierOrOnADisabledButtonDoesNothing()
    {
        ButtonWindow w(false);
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        w.tool->setFocus();
        // Return with Ctrl held must not click the focused tool button. Then the focused push
        // button is disabled and Return goes to the window itself, where no enabled button may
        // act.
        QTest::keyClick(w.tool, Qt::Key_Return, Qt::ControlModifier);
        w.plainPush->setFocus();
        w.plainPush->setEnabled(false);
        QTest::keyClick(w.window.get(), Qt::Key_Return);
        QVERIFY(w.clicked.isEmpty());
    }

    void escapeLeavesAKeptWindowOpen_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept open") << true;
        QTest::newRow("other dialogs close") << false;
    }

    void escapeLeavesAKeptWindowOpen()
    {
        QFETCH(bool, kept);
        ButtonWindow w(true);
        auto *dialog = static_cast<QDialog *>(w.window.get());
        // keepOpenOnEscape is applied before the dialog is shown. In the other row the dialog is a
        // plain QDialog, which Escape closes.
        if (kept)
            shell::Keyboard::keepOpenOnEscape(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        w.box->setFocus();
        QTest::keyClicks(w.box, QStringLiteral("typed"));
        QTest::keyClick(w.box, Qt::Key_Escape);
        QCOMPARE(dialog->isVisible(), kept);
        // In both rows Escape leaves the typed text in the box.
        QCOMPARE(w.box->text(), QStringLiteral("typed"));
    }
};

// The character limit of a box beyond what the entry windows show.
class TextLimitTest : public QObject {
    Q_OBJECT
private slots:
    // A text the program sets is shown whole, also past the limit; typing never makes it longer.
    void textSetByTheProgramIsShownWhole()
    {
        QLineEdit box;
        // The limit is 5 characters, while the text set next is 13 long.
        TextLimit::apply(&box, 5);
        box.show();
        box.setText(QStringLiteral("$1,234,567.00"));
        QCOMPARE(box.text(), QStringLiteral("$1,234,567.00"));
        box.setFocus();
        box.end(false);
        // Typing at the end of the over-long text is refused.
        testsupport::typeCharacters(&box, QStringLiteral("9"));
        QCOMPARE(box.text(), QStringLiteral("$1,234,567.00"));
        QTest::keyClick(&box, Qt::Key_Backspace);
        // After the backspace the text is 12 long. The "1" brings it back to 13 and the "2" is
        // refused, so typing can restore the text's length but never pass it.
        testsupport::typeCharacters(&box, QStringLiteral("12"));
        QCOMPARE(box.text(), QStringLiteral("$1,234,567.01"));
    }

    // The limit returns to its own size with the next text set: it never stays grown.
    void limitDoesNotStayGrown()
    {
        QLineEdit box;
        TextLimit::apply(&box, 5);
        box.show();
        box.setText(QStringLiteral("ABCDEFGH"));
        box.setText(QStringLiteral("AB"));
        box.setFocus();
        box.end(false);
        // With "AB" set, the limit is back to 5, so only "CDE" of the typed text fit.
        testsupport::typeCharacters(&box, QStringLiteral("CDEFGH"));
        QCOMPARE(box.text(), QStringLiteral("ABCDE"));
    }

    // Typing in the middle of a full box takes nothing and keeps the rest; a paste in the
    // middle takes what fits.
    void insertingInTheMiddleKeepsTheRest()
    {
        // Per countsCodePoints, this sequence counts as one character but takes two UTF-16 units.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QLineEdit box;
        TextLimit::apply(&box, 5);
        box.show();
        box.setFocus();
        testsupport::typeCharacters(&box, QStringLiteral("ABE"));
        box.setCursorPosition(2);
        // Three characters are in place, so two fit: the emoji and "C" go in and "D" is dropped.
        // The cursor sits at 5 in UTF-16 units, after "C".
        testsupport::pasteText(&box, emoji + QStringLiteral("CD"));
        QCOMPARE(box.text(), QStringLiteral("AB") + emoji + QStringLiteral("CE"));
        QCOMPARE(box.cursorPosition(), 5);
        // The box already holds 5 characters, so the typed "X" is refused and the cursor does not
        // move.
        testsupport::typeCharacters(&box, QStringLiteral("X"));
        QCOMPARE(box.text(), QStringLiteral("AB") + emoji + QStringLiteral("CE"));
        QCOMPARE(box.cursorPosition(), 5);
    }

    // A stored value or a picked customer set into a box is one line and composed too, so
    // that saving the box stores it so.
    void textSetByTheProgramIsOneLineAndComposed_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("shown");
        // A line break, tab, CRLF pair or run of separators becomes a single space, and a
        // decomposed accent is composed. A text longer than the limit is still shown whole.
        QTest::newRow("line break") << QStringLiteral("12 Oak Street\nApt 2") << QStringLiteral("12 Oak Street Apt 2");
        QTest::newRow("tab") << QStringLiteral("TX\tX") << QStringLiteral("TX X");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("A") + QChar(0x2028) + QChar(0x2029) + QStringLiteral("B") << QStringLiteral("A B");
        QTest::newRow("decomposed") << QString::fromUtf8("Jose\u0301") << QString::fromUtf8("José");
        QTest::newRow("longer than the limit, whole")
            << QStringLiteral("ABCDEFGH\r\nIJ") << QStringLiteral("ABCDEFGH IJ");
    }
    void textSetByTheProgramIsOneLineAndComposed()
    {
        QFETCH(QString, set);
        QFETCH(QString, shown);
        QLineEdit box;
        TextLimit::apply(&box, 5);
        box.setText(set);
        QCOMPARE(box.text(), shown);
        // oneLine gives the same result as setting the text, so code that stores a value can apply
        // it without a box.
        QCOMPARE(TextLimit::oneLine(set), shown);
    }

    // Typing in the middle keeps the cursor where the typed text ends.
    void cursorStaysAfterTheTypedText()
    {
        QLineEdit box;
        TextLimit::apply(&box, 10);
        box.show();
        box.setFocus();
        testsupport::typeCharacters(&box, QStringLiteral("Helo"));
        box.setCursorPosition(2);
        // The cursor lands after the inserted "l", at 3, not at the end.
        testsupport::typeCharacters(&box, QStringLiteral("l"));
        QCOMPARE(box.text(), QStringLiteral("Hello"));
        QCOMPARE(box.cursorPosition(), 3);
        // The pasted pair of line breaks becomes one space at the cursor, which moves to 4, after
        // that space.
        testsupport::pasteText(&box, QStringLiteral("\n\n"));
        QCOMPARE(box.text(), QStringLiteral("Hel lo"));
        QCOMPARE(box.cursorPosition(), 4);
    }

    void countsCodePoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("characters");
        // broken is the expected outcome of isValidUtf16 being false. A lone surrogate still
        // counts as one character, as the surrogate rows show with a total of 2.
        QTest::addColumn<bool>("broken");
        QTest::newRow("letters") << "Austin" << 6 << false;
        QTest::newRow("Turkish letters") << QString::fromUtf8("İğneada") << 7 << false;
        QTest::newRow("emoji") << QString::fromUtf8("A\xF0\x9F\x98\x80") << 2 << false;
        // The combining accent is counted apart from its base letter, giving 2 characters.
        QTest::newRow("combining mark") << QString::fromUtf8("e\u0301") << 2 << false;
        QTest::newRow("lone high surrogate") << QStringLiteral("A") + QChar(0xD83D) << 2 << true;
        QTest::newRow("lone low surrogate") << QChar(0xDE00) + QStringLiteral("A") << 2 << true;
    }
    void countsCodePoints()
    {
        QFETCH(QString, text);
        QFETCH(int, characters);
        QFETCH(bool, broken);
        QCOMPARE(TextLimit::characters(text), characters);
        QCOMPARE(!text.isValidUtf16(), broken);
    }
};

KELVORA_TEST(KeyboardTest)
KELVORA_TEST(TextLimitTest)
#include "tst_Keyboard.moc"
