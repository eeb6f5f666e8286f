#pragma once

#include "shell/PictureFile.h"
#include "store/AgencyDetails.h"
#include "store/ListingSheet.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QPageSize>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;

namespace brochure {

// One listing's page as it is drawn: the estate, its price as the program shows it, and up to
// four of its pictures, largest first (a picture that cannot be read keeps its place as a
// frame that says why).
struct ListingPage {
    store::ListingSheet sheet;
    QString priceText;
    struct Picture {
        QString name;
        std::optional<shell::PictureSource> source; // none: the file is missing
        QSize size;                                 // its own size, upright; invalid when unknown
    };
    QList<Picture> pictures;
};

// Draws brochure pages into a PDF: one page per listing, on the paper of the user's region, as
// vectors with text that stays text. Pictures are embedded at no more than 300 dots to the inch
// at the size they are printed.
class BrochurePages {
public:
    static constexpr int MostPictures = 4;
    static constexpr int PictureDpi = 300;

    BrochurePages(store::AgencyDetails agency, QDate made);

    // A4, or Letter where the locale measures in US units.
    static QPageSize paperFor(const QLocale &locale);

    // The page of the stored estate: its sheet, price and pictures, read on the calling
    // thread; none when the estate is no longer stored. Throws store::StoreError.
    static std::optional<ListingPage> read(qint64 estateId);
    // Of the pictures, the MostPictures largest, largest first; missing ones after the rest.
    static QList<ListingPage::Picture> largestFirst(QList<ListingPage::Picture> pictures);

    // Writes the pages of the estates into `device`, asking `page` for each in turn (none: it
    // is left out) and `carryOn` after each page (false: stop; the output is then of no use).
    // False when nothing could be drawn.
    bool write(QIODevice &device, int count, const std::function<std::optional<ListingPage>(int)> &page,
               const std::function<bool(int done)> &carryOn = {}) const;

private:
    store::AgencyDetails m_agency;
    QDate m_made;
};

} // namespace brochure
