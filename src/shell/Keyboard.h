#pragma once

#include <QObject>

class QDialog;

namespace shell {

// The keys of every window, as on the desktop: a focused push button or command button
// acts on Return and Enter as it does on Space. Installed once, on the application.
class Keyboard : public QObject {
    Q_OBJECT
public:
    static void install();

    // Escape leaves `window` open: a window holding typed input closes only by its own
    // Close button or its close box, never by a stray key.
    static void keepOpenOnEscape(QDialog *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};

} // namespace shell
