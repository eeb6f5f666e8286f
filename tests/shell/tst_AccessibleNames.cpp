// What a screen reader says of every window: each control that takes the focus has a name
// (its caption, or the caption label beside it), and a message box is a dialog with its text.
#include "EveryWindow.h"
#include "PinnedRegional.h"
#include "TestRegistry.h"

#include "shell/Messages.h"

#include <QAccessible>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QAbstractSpinBox>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using testsupport::EveryWindow;

namespace {

// Reads the accessible Name that a screen reader would speak. The text is trimmed, so a name made
// only of spaces counts as missing, and a widget with no accessible interface gives an empty
// string.
QString accessibleName(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

} // namespace

class AccessibleNamesTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    // Each test function gets a freshly built EveryWindow, and cleanup destroys it, so one row
    // cannot leave state behind for the next.
    void init() { m_windows = std::make_unique<EveryWindow>(); }
    void cleanup() { m_windows.reset(); }

    void everyControlHasAName_data()
    {
        QTest::addColumn<QString>("window");
        // There is one row per name that EveryWindow::names() returns, so a window added there is
        // checked without editing this test.
        for (const QString &window : EveryWindow::names())
            QTest::newRow(qPrintable(window)) << window;
    }

    void everyControlHasAName()
    {
        QFETCH(QString, window);
        QStringList unnamed;
        QVERIFY(m_windows->show(window, [&unnamed](QDialog *dialog) {
            for (QWidget *w : dialog->findChildren<QWidget *>()) {
                // Skipped widgets are those hidden in the dialog, those Tab cannot reach, those
                // whose focus is forwarded to a proxy (the proxy is checked in its own turn), and
                // those inside another top-level window.
                if (!w->isVisibleTo(dialog) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()
                    || w->window() != dialog)
                    continue;
                // The inner editor of a combo box or spin box is skipped because the box around it
                // is the control that must carry the name.
                if (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
                    continue;
                // An unnamed control is reported by its object name, or by its class name when it
                // has none, so the failure message says which control it is.
                if (accessibleName(w).isEmpty())
                    unnamed << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                          : w->objectName());
            }
            // The dialog itself also needs a name.
            if (accessibleName(dialog).isEmpty())
                unnamed << QStringLiteral("the window");
        }));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The program's real message boxes read as dialogs (alerts) named by their title, with
    // their text.
    void messageBoxesReadAsDialogsWithTheirText()
    {
        m_windows.reset(); // the program's own message boxes
        QWidget owner;
        QString role;
        QString text;
        // The zero-delay timer runs only once the message box's own event loop is spinning, so it
        // is queued before show. It reads the box and then accepts it, which lets show return.
        // When no message box is active, role stays empty and the check below fails.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
            const QAccessible::Role r = accessible->role();
            // A role other than the two accepted ones is printed as its number, so the failure
            // message names it.
            role = r == QAccessible::AlertMessage ? QStringLiteral("alert")
                   : r == QAccessible::Dialog     ? QStringLiteral("dialog")
                                                  : QString::number(r);
            // The children's names and the box's description are gathered into one string, so the
            // question passes wherever in the box the text is exposed.
            for (int i = 0; i < accessible->childCount(); ++i)
                text += accessible->child(i)->text(QAccessible::Name) + QLatin1Char('\n');
            text += accessible->text(QAccessible::Description);
            box->accept();
        });
        shell::Messages::show(QStringLiteral("Are you sure to exit?"), QString(), shell::Buttons::OkCancel, &owner);
        QVERIFY2(role == QStringLiteral("alert") || role == QStringLiteral("dialog"), qPrintable(role));
        QVERIFY2(text.contains(QStringLiteral("Are you sure to exit?")), qPrintable(text));
    }

private:
    std::unique_ptr<EveryWindow> m_windows;
};

KELVORA_TEST(AccessibleNamesTest)
#include "tst_AccessibleNames.moc"
