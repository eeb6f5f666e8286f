#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace shell {

// What an opener hands to the window it opens.
struct WindowArgs {
    qint64 estateId = 0; // the opener's current estate, where the window needs one
};

// The windows the main window (and other windows) open by name. Each subsystem adds its
// windows at start-up (registerWindows in app/WindowList.cpp); tests add doubles.
class Windows {
public:
    using Factory = std::function<QDialog *(QWidget *owner, const WindowArgs &args)>;
    using ModalRunner = std::function<void(QDialog *)>;

    static void add(const QString &name, const Factory &factory);
    static bool has(const QString &name);
    static void clear();

    // Opens the named window modal over `owner` and returns when it has closed.
    // False when no such window is registered.
    static bool open(const QString &name, QWidget *owner, const WindowArgs &args = {});

    // Shows a window modal and waits for it to close (QDialog::exec by default);
    // tests replace the runner to inspect or close the window without a nested loop.
    static void runModal(QDialog *window);
    static void setModalRunner(ModalRunner runner); // an empty runner restores exec()

    // The main window: the owner of every modal window of the program.
    static QWidget *mainWindow();
    static void setMainWindow(QWidget *window);
};

} // namespace shell
