#pragma once

#include <QPointer>
#include <QWidget>

class QTimer;

// The start-up window, shown again as the About box: after three seconds it shows the
// main window (when that is not shown yet) and closes itself.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int DisplayMilliseconds = 3000;

    explicit SplashScreen(QWidget *mainWindow);

private:
    void showMainWindowAndClose();

    QPointer<QWidget> m_mainWindow;
    QTimer *m_timer = nullptr;
};
