#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace bench {

// Lets a window finish what a click started and paints every visible window, as a screen would.
void settle();
// Clicks the window's control of that name (a button, an option) with the mouse.
void clickButton(const QWidget &window, const char *name);
// Presses the window's button of that name as its access key does: its click, without the
// mouse events around it, so only what the button does is timed.
void pressButton(const QWidget &window, const char *name);
// Types `text` into the window's text box of that name, replacing what it holds.
void typeInto(const QWidget &window, const char *name, const QString &text);

struct OpeningFigures {
    double ms = 0;         // median, from construction until shown and painted
    qint64 addedBytes = 0; // resident size the opened window added (the largest of the runs)
};
// Opens the window `make` builds `runs` times, each time closing and deleting it again.
OpeningFigures timeOpening(int runs, const std::function<QWidget *()> &make);

} // namespace bench
