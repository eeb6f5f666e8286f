#pragma once

#include <QList>
#include <functional>

class QAction;
class QWidget;

namespace shell {

// "Brochure…" of a window that shows listings: the window names the estates, and the brochure
// (installed at start-up) makes their pages.
class BrochureOffer {
public:
    using Maker = std::function<void(QWidget *parent, const QList<qint64> &estateIds)>;
    static void install(Maker maker);
    // Makes the brochure of the estates; nothing when there are none or no maker is installed.
    static void make(QWidget *parent, const QList<qint64> &estateIds);

    // The action "actBrochure" ("Brochure…"), making the brochure of the estates `estates`
    // names when it is triggered. With a print button it is a child of the button, so that
    // its context menu shows it after "Save as PDF…"; otherwise a child of the window, for
    // the caller to place.
    static QAction *offer(QWidget *window, QWidget *printButton, std::function<QList<qint64>()> estates);
};

} // namespace shell
