/*
 * Builds a fixed-size frameless start-up window whose labels and picture sit at fixed pixel
 * places, and centres it on the primary screen's free area. A single-shot timer then shows the
 * main window maximised, unless it is already visible, and closes this window. Closing deletes it,
 * and with it the timer and labels, which are its children.
 */
#include "shell/SplashScreen.h"

#include "shell/Appearance.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

using namespace shell;

SplashScreen::SplashScreen(QWidget *mainWindow)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("SplashScreen"));
    // The close() at the end of showMainWindowAndClose therefore frees the window as well.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(480, 300);
    Appearance::useWindowBackground(this);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::NoFrame);
    // This runs after setFixedSize, so rect() is already 480 by 300 and the frame covers the whole
    // window.
    frame->setGeometry(rect());
    Appearance::useWindowBackground(frame);

    auto *title = new QLabel(QStringLiteral("Kelvora"), frame);
    title->setObjectName(QStringLiteral("Label1"));
    title->setFont(Appearance::sansFont(36, false, true));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 20, width(), 80);

    auto *picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/icons/Splash.png")));
    picture->adjustSize();
    // The picture keeps a 24 px margin from the bottom-left corner: a 100 px high picture gets y =
    // 300 - 100 - 24 = 176.
    picture->move(24, height() - picture->height() - 24);

    auto *platform = new QLabel(QStringLiteral("Windows XP"), frame);
    platform->setObjectName(QStringLiteral("lblPlatform"));
    platform->setFont(Appearance::sansFont(15.75, true));
    platform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The right edge lands at 200 + (480 - 224) = 456, the same 24 px margin from the right side.
    platform->setGeometry(200, 150, width() - 224, 36);

    auto *version = new QLabel(QStringLiteral("Ver. 2.3.1"), frame);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setFont(Appearance::sansFont(12, true));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    version->setGeometry(200, 190, width() - 224, 28);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        // The window's centre is moved onto the free area's centre. Without a primary screen it
        // stays wherever Qt places it.
        move(area.center() - rect().center());
    }

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(DisplayMilliseconds);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SplashScreen::showMainWindowAndClose);
    m_timer->start();
}

void SplashScreen::showMainWindowAndClose()
{
    // m_mainWindow is a QPointer, so it is null once the main window is deleted and nothing is
    // shown. A main window that is already visible, as when this window serves as the About box,
    // is not maximised again.
    if (m_mainWindow && !m_mainWindow->isVisible())
        m_mainWindow->showMaximized();
    close();
}
