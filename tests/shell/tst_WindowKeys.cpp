// Every window by the keyboard alone: Tab visits the controls in reading order, each window's
// mnemonics are unique, and every toolbar button can be reached by keys.
#include "EveryWindow.h"
#include "PinnedRegional.h"
#include "TestRegistry.h"

#include "app/MainForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

using testsupport::EveryWindow;

namespace {

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The letter a text's single "&" marks, lower case; empty when it has none.
QString mnemonicOf(const QString &text)
{
    static const QRegularExpression marked(QStringLiteral("(?<!&)&([^&\\s])"));
    const QRegularExpressionMatch match = marked.match(text);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// The child of `ancestor` that holds `w` (or `w` itself).
const QWidget *branchOf(const QWidget *w, const QWidget *ancestor)
{
    while (w->parentWidget() != ancestor)
        w = w->parentWidget();
    return w;
}

const QWidget *commonAncestor(const QWidget *a, const QWidget *b)
{
    for (const QWidget *p = a->parentWidget(); p; p = p->parentWidget()) {
        if (p->isAncestorOf(b))
            return p;
    }
    return nullptr;
}

// Whether a person reading the window may meet `b` right after `a`: further down in the same
// column, in a column to the right, or on the same line to the right; what is inside a frame
// is read with the frame.
bool readBefore(const QWidget *a, const QWidget *b)
{
    const QWidget *common = commonAncestor(a, b);
    if (!common)
        return true;
    const QRect first = branchOf(a, common)->geometry();
    const QRect second = branchOf(b, common)->geometry();
    if (second.left() > first.right())
        return true; // a column to the right
    const int overlap = std::min(first.bottom(), second.bottom()) - std::max(first.top(), second.top());
    const bool sameLine = overlap > std::min(first.height(), second.height()) / 2;
    if (sameLine)
        return first.left() < second.left();
    return second.top() > first.top();
}

// New Record's own order puts its Customer button, at the right of the customer frame, after
// every entry (records.NewRecordTest checks that order).
bool isSpecOrder(const QWidget *a, const QWidget *b)
{
    return a->objectName() == QLatin1String("txtAciklama") && b->objectName() == QLatin1String("cmdShowCustomers");
}

// The controls Tab visits from the window's first one, until it comes round again.
QList<QWidget *> tabVisits(QDialog *window)
{
    QList<QWidget *> visits;
    QWidget *first = QApplication::focusWidget();
    if (!first)
        return visits;
    visits << first;
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == first || now->window() != window || visits.contains(now))
            break;
        visits << now;
    }
    return visits;
}

// The controls a person can reach: shown, enabled, taking focus from Tab.
QList<QWidget *> reachableControls(QDialog *window)
{
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue; // the box's own editor
        if (w->window() == window)
            controls << w;
    }
    return controls;
}

// The pairs of controls Tab visits one after the other out of reading order, counted round
// the circle from the start that has the fewest.
QStringList outOfOrder(const QList<QWidget *> &circle)
{
    QStringList fewest;
    for (qsizetype start = 0; start < circle.size(); ++start) {
        QStringList faults;
        for (qsizetype i = 1; i < circle.size(); ++i) {
            const QWidget *before = circle.at((start + i - 1) % circle.size());
            const QWidget *after = circle.at((start + i) % circle.size());
            if (!readBefore(before, after) && !isSpecOrder(before, after))
                faults << QStringLiteral("%1 before %2").arg(nameOf(before), nameOf(after));
        }
        if (start == 0 || faults.size() < fewest.size())
            fewest = faults;
    }
    return fewest;
}

} // namespace

class WindowKeysTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    void init() { m_windows = std::make_unique<EveryWindow>(); }
    void cleanup() { m_windows.reset(); }

    void everyWindow_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString &window : EveryWindow::names())
            QTest::newRow(qPrintable(window)) << window;
    }

    void tabVisitsEveryControlInReadingOrder_data() { everyWindow_data(); }
    void tabVisitsEveryControlInReadingOrder()
    {
        QFETCH(QString, window);
        QStringList faults;
        QVERIFY(m_windows->show(window, [&faults](QDialog *dialog) {
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog)) {
                faults << QStringLiteral("not active");
                return;
            }
            const QList<QWidget *> visits = tabVisits(dialog);
            QStringList order;
            for (const QWidget *w : visits)
                order << nameOf(w);
            faults << outOfOrder(visits);
            for (QWidget *control : reachableControls(dialog)) {
                if (!visits.contains(control))
                    faults << QStringLiteral("%1 never visited").arg(nameOf(control));
            }
            if (!faults.isEmpty())
                faults.prepend(QStringLiteral("Tab order: ") + order.join(QStringLiteral(", ")));
        }));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void mnemonicsAreUniquePerWindow_data() { everyWindow_data(); }
    void mnemonicsAreUniquePerWindow()
    {
        QFETCH(QString, window);
        QStringList faults;
        QVERIFY(m_windows->show(window, [&faults](QDialog *dialog) {
            QHash<QString, QString> owners;
            for (QWidget *w : dialog->findChildren<QWidget *>()) {
                QString text;
                if (auto *button = qobject_cast<QAbstractButton *>(w))
                    text = button->text();
                else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
                    text = label->text();
                const QString letter = mnemonicOf(text);
                if (letter.isEmpty() || !w->isVisibleTo(dialog))
                    continue;
                if (owners.contains(letter))
                    faults << QStringLiteral("Alt+%1: %2 and %3").arg(letter, owners.value(letter), nameOf(w));
                owners.insert(letter, nameOf(w));
            }
        }));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A toolbar button that takes no focus has a mnemonic of its own.
    void toolbarButtonsAreReachableByKeys_data() { everyWindow_data(); }
    void toolbarButtonsAreReachableByKeys()
    {
        QFETCH(QString, window);
        QStringList faults;
        QVERIFY(m_windows->show(window, [&faults](QDialog *dialog) {
            for (QToolBar *bar : dialog->findChildren<QToolBar *>()) {
                for (QToolButton *button : bar->findChildren<QToolButton *>()) {
                    if (button->text().isEmpty() || (button->focusPolicy() & Qt::TabFocus))
                        continue;
                    if (mnemonicOf(button->text()).isEmpty())
                        faults << nameOf(button);
                }
            }
        }));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The main window's toolbar buttons each do what a menu item does, and every menu has a
    // mnemonic: the keyboard reaches all of them through the menu bar.
    void mainToolbarIsReachableThroughTheMenus()
    {
        MainForm main;
        const QHash<QString, QString> itemOfButton{
            {QStringLiteral("New"), QStringLiteral("mnuNewRecord")},
            {QStringLiteral("ForRent"), QStringLiteral("mnuForRent")},
            {QStringLiteral("ForSale"), QStringLiteral("mnuForSale")},
            {QStringLiteral("UploadPicture"), QStringLiteral("mnuUploadPictures")},
            {QStringLiteral("Search"), QStringLiteral("mnuSearchRecords")},
            {QStringLiteral("exit"), QStringLiteral("mnuExit")},
        };
        QToolBar *bar = main.findChild<QToolBar *>(QStringLiteral("ToolBar"));
        QVERIFY(bar);
        for (QToolButton *button : bar->findChildren<QToolButton *>()) {
            if (button->text().isEmpty())
                continue;
            QVERIFY2(itemOfButton.contains(button->objectName()), qPrintable(button->objectName()));
            auto *item = main.findChild<QAction *>(itemOfButton.value(button->objectName()));
            QVERIFY2(item, qPrintable(itemOfButton.value(button->objectName())));
            auto *menu = qobject_cast<QMenu *>(item->parent());
            QVERIFY2(menu && !mnemonicOf(menu->title()).isEmpty(), qPrintable(item->objectName()));
        }
        QStringList titles;
        for (QAction *menu : main.menuBar()->actions())
            titles << mnemonicOf(menu->text());
        QVERIFY(!titles.contains(QString()));
        QCOMPARE(QSet<QString>(titles.begin(), titles.end()).size(), titles.size());
    }

private:
    std::unique_ptr<EveryWindow> m_windows;
};

KELVORA_TEST(WindowKeysTest)
#include "tst_WindowKeys.moc"
