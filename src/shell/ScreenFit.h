#pragma once

#include <QList>
#include <QRect>

class QDialog;
class QScreen;
class QWidget;

namespace shell {

// Keeps every window whole on the screen it opens on, at any display scale. A window whose
// laid-out size does not fit the screen's free area keeps its layout and sizes inside a
// scroll area (its "form"), with its toolbar above it and the buttons that save or close it
// in a row below it, so that those are always in view.
class ScreenFit {
public:
    // Called by each window once its controls are in place. `alwaysShown`: the buttons that
    // save or close the window (those in its toolbar stay in it).
    static void keepOnScreen(QDialog *window, const QList<QWidget *> &alwaysShown = {});

    // The widget that holds the window's own layout: its scrolled form, or the window itself.
    static QWidget *form(QWidget *window);
    static bool scrolls(const QWidget *window);

    // The free area of the screen `window` opens on, less the room its title bar and
    // borders take.
    static QRect roomOn(const QWidget *window);
};

} // namespace shell
