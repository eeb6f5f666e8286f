/*
 * Holds one brochure maker in a function-local static set by install; actions from offer call it
 * through make with the estate ids their callback gives.
 */
#include "shell/BrochureOffer.h"

#include <QAction>
#include <QWidget>

namespace shell {

namespace {

BrochureOffer::Maker &installed()
{
    static BrochureOffer::Maker maker;
    return maker;
}

} // namespace

void BrochureOffer::install(Maker maker)
{
    installed() = std::move(maker);
}

void BrochureOffer::make(QWidget *parent, const QList<qint64> &estateIds)
{
    if (installed() && !estateIds.isEmpty())
        installed()(parent, estateIds);
}

QAction *BrochureOffer::offer(QWidget *window, QWidget *printButton, std::function<QList<qint64>()> estates)
{
    auto *action = new QAction(QStringLiteral("Brochure…"), printButton ? printButton : window);
    action->setObjectName(QStringLiteral("actBrochure"));
    // The window is the connection's context, so the slot goes when the window does; `estates` is
    // asked only when the action is triggered.
    QObject::connect(action, &QAction::triggered, window,
                     [window, estates = std::move(estates)] { make(window, estates()); });
    return action;
}

} // namespace shell
