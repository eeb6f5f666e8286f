#pragma once

#include "BenchSupport.h"

#include "shell/Windows.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QTest>
#include <functional>

namespace bench {

// Notes the paint events of one widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    // Processes events until the widget has painted since the last call (at most ten seconds);
    // false when it never did.
    bool waitForPaint()
    {
        const QDeadlineTimer deadline(10000);
        while (!m_painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool painted = m_painted;
        m_painted = false;
        return painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    QWidget *m_widget;
    bool m_painted = false;
};

// One opening of a modal window by a click, as a user waits for it: from the click to the
// first screen of the window's `shownPart` (a named control; a scrolled one's viewport) drawn.
struct Opening {
    double ms = 0;
    qint64 addedBytes = 0; // resident size when drawn, less the size before the click
    bool drawn = false;
};

// Clicks `opener`, times the window it opens and, while that is still open, runs `whileOpen`
// with the watch of its shown part; then closes the window.
inline Opening openByClick(QAbstractButton *opener, const QString &shownPart,
                           const std::function<void(QDialog *, PaintWatch &)> &whileOpen = {})
{
    Opening opening;
    QElapsedTimer timer;
    shell::Windows::setModalRunner([&](QDialog *window) {
        QWidget *part = window->findChild<QWidget *>(shownPart);
        if (auto *scrolled = qobject_cast<QAbstractScrollArea *>(part))
            part = scrolled->viewport();
        if (!part)
            part = window;
        PaintWatch watch(part);
        window->show();
        opening.drawn = watch.waitForPaint();
        opening.ms = milliseconds(timer);
        opening.addedBytes = residentBytes() - opening.addedBytes;
        if (whileOpen)
            whileOpen(window, watch);
        window->reject();
    });
    opening.addedBytes = residentBytes();
    timer.start();
    QTest::mouseClick(opener, Qt::LeftButton);
    shell::Windows::setModalRunner({});
    return opening;
}

} // namespace bench
