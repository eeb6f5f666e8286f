/*
 * Drives Qt widgets for the window benchmarks. It finds a window's named child controls, clicks
 * them or types into them through QTest, and times how long a window takes to be built, shown and
 * painted. settle delivers pending events and repaints every visible top-level window at once.
 * timeOpening calls it after showing and again after deleting, so each run starts with nothing
 * pending.
 */
#include "WindowDriver.h"

#include "BenchSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace bench {

void settle()
{
    QApplication::processEvents();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->repaint();
    }
}

namespace {

template <typename Control>
Control *control(const QWidget &window, const char *name)
{
    // findChild searches every descendant by object name, so nested controls are found too. A
    // missing name throws, naming both the control and the window.
    auto *found = window.findChild<Control *>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control ") + name + " in " + window.objectName().toStdString());
    return found;
}

} // namespace

void clickButton(const QWidget &window, const char *name)
{
    QTest::mouseClick(control<QAbstractButton>(window, name), Qt::LeftButton);
}

void pressButton(const QWidget &window, const char *name)
{
    control<QAbstractButton>(window, name)->click();
}

void typeInto(const QWidget &window, const char *name, const QString &text)
{
    auto *box = control<QLineEdit>(window, name);
    // Selecting all first makes the typed keys replace the box's text instead of being inserted at
    // the cursor.
    box->selectAll();
    QTest::keyClicks(box, text);
}

OpeningFigures timeOpening(int runs, const std::function<QWidget *()> &make)
{
    OpeningFigures figures;
    std::vector<double> times;
    // qMax makes a zero or negative run count still do one run, so the median has a value.
    for (int run = 0; run < qMax(1, runs); ++run) {
        const qint64 before = residentBytes();
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QWidget> window(make());
        window->show();
        settle();
        times.push_back(milliseconds(timer));
        // Keeps the largest growth of the runs, not a median. Because the field starts at 0, a run
        // whose resident size shrank leaves it unchanged.
        figures.addedBytes = qMax(figures.addedBytes, residentBytes() - before);
        window->close();
        window.reset();
        settle();
    }
    figures.ms = median(times);
    return figures;
}

} // namespace bench
