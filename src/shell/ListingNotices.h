#pragma once

#include <QObject>

namespace shell {

// Tells whoever listens (the main window) that a window saved a listing whose matching
// conditions may have changed: a new listing, or a change of its price, type or place.
class ListingNotices : public QObject {
    Q_OBJECT
public:
    static ListingNotices &instance();
    static void tellSaved(qint64 estateId) { emit instance().listingSaved(estateId); }

signals:
    void listingSaved(qint64 estateId);
};

} // namespace shell
