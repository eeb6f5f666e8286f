#include "brochure/BrochurePages.h"

#include "shell/Regional.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace brochure {

namespace {

constexpr qreal MarginMm = 15;
constexpr qreal GapMm = 4;
constexpr qreal LogoWidthMm = 35;
constexpr qreal LogoHeightMm = 22;
constexpr qreal MainPictureShare = 0.62; // of the pictures' height, for the largest
constexpr int Resolution = 1200;         // of the page's coordinates, in dots to the inch

const QString Separator = QStringLiteral("  \u00b7  ");

// The page's coordinates: device dots, with millimetres and inches to convert.
struct Page {
    QPainter &painter;
    QPaintDevice &device;
    QRectF content; // inside the margins

    static qreal mm(qreal millimetres) { return millimetres * Resolution / 25.4; }
};

QFont fontOf(qreal points, bool bold = false)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A text laid out in `width`, wrapped at word boundaries, or anywhere inside a word too long
// for a line, so that nothing is cut; it is drawn as text.
std::unique_ptr<QTextDocument> textBlock(const Page &page, const QString &text, const QFont &font, qreal width,
                                         Qt::Alignment alignment = Qt::AlignLeft)
{
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(&page.device);
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setPlainText(text);
    document->setTextWidth(width);
    return document;
}

// Draws the block with its top left at `at`; returns its height.
qreal drawBlock(const Page &page, QTextDocument &block, QPointF at)
{
    page.painter.save();
    page.painter.translate(at);
    block.drawContents(&page.painter);
    page.painter.restore();
    return block.size().height();
}

// Draws a text from `top` across the width from `left`; returns the height it took.
qreal drawText(const Page &page, const QString &text, const QFont &font, qreal left, qreal top, qreal width)
{
    if (text.trimmed().isEmpty())
        return 0;
    return drawBlock(page, *textBlock(page, text.trimmed(), font, width), QPointF(left, top));
}

QString joined(const QStringList &parts, const QString &separator)
{
    QStringList present;
    for (const QString &part : parts) {
        if (!part.trimmed().isEmpty())
            present.append(part.trimmed());
    }
    return present.join(separator);
}

// The box's size in pixels at PictureDpi, never more.
QSize pixelsFor(QSizeF box)
{
    const qreal scale = qreal(BrochurePages::PictureDpi) / Resolution;
    return QSize(qMax(1, int(std::floor(box.width() * scale))), qMax(1, int(std::floor(box.height() * scale))));
}

// A picture with transparent parts, on white paper: a PDF without transparency prints the same
// everywhere.
QImage onWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// Draws the picture as large as fits in `box`, centred, without distortion; returns the rectangle it took.
QRectF drawFitted(const Page &page, const QImage &image, const QRectF &box)
{
    const QSizeF shown = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    page.painter.drawImage(target, onWhite(image));
    return target;
}

// A picture's place when the picture cannot be shown: its frame, with why and the file's name.
void drawPlaceholder(const Page &page, const QRectF &box, const QString &why, const QString &name)
{
    page.painter.save();
    page.painter.setPen(QPen(QColor(128, 128, 128), Page::mm(0.4), Qt::DashLine));
    page.painter.setBrush(Qt::NoBrush);
    page.painter.drawRect(box);
    page.painter.restore();
    const qreal inset = Page::mm(3);
    const auto block = textBlock(page, joined({why, name}, QStringLiteral("\n")), fontOf(9), box.width() - 2 * inset,
                                 Qt::AlignHCenter);
    const qreal height = block->size().height();
    drawBlock(page, *block, QPointF(box.left() + inset, box.center().y() - height / 2));
}

// The picture read for its box; a missing file is told as such.
shell::PictureFile::Read readFor(const ListingPage::Picture &picture, const QRectF &box)
{
    if (!picture.source) {
        shell::PictureFile::Read missing;
        missing.problem = shell::PictureFile::Problem::Missing;
        return missing;
    }
    return shell::PictureFile::read(
        {*picture.source, pixelsFor(box.size()), shell::PictureFile::Fit::ShrinkToFit, false});
}

// The pictures read for their boxes, side by side on the machine's cores: decoding them is
// most of a page's time.
QList<shell::PictureFile::Read> readAll(const QList<ListingPage::Picture> &pictures, const QList<QRectF> &boxes)
{
    std::vector<std::future<shell::PictureFile::Read>> reading;
    for (qsizetype i = 1; i < boxes.size(); ++i)
        reading.push_back(std::async(std::launch::async, readFor, std::cref(pictures.at(i)), boxes.at(i)));
    QList<shell::PictureFile::Read> reads;
    if (!boxes.isEmpty())
        reads.append(readFor(pictures.at(0), boxes.at(0)));
    for (auto &read : reading)
        reads.append(read.get());
    return reads;
}

void drawPicture(const Page &page, const ListingPage::Picture &picture, const shell::PictureFile::Read &read,
                 const QRectF &box)
{
    if (read.ok())
        drawFitted(page, read.image, box);
    else
        drawPlaceholder(page, box, shell::PictureFile::problemText(read), picture.name);
}

// The boxes of `count` pictures in `area`: the largest picture across the top, the others side
// by side below it.
QList<QRectF> pictureBoxes(const QRectF &area, int count)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return {area};
    const qreal gap = Page::mm(GapMm);
    const qreal mainHeight = (area.height() - gap) * MainPictureShare;
    QList<QRectF> boxes{QRectF(area.left(), area.top(), area.width(), mainHeight)};
    const int below = count - 1;
    const qreal width = (area.width() - gap * (below - 1)) / below;
    const qreal top = area.top() + mainHeight + gap;
    for (int i = 0; i < below; ++i)
        boxes.append(QRectF(area.left() + i * (width + gap), top, width, area.bottom() - top));
    return boxes;
}

// The agency's name, address and how to reach it, with its logo at the left, and a rule
// under them; returns where the page goes on. Nothing when the agency has no details.
qreal drawHeader(const Page &page, const store::AgencyDetails &agency)
{
    const QRectF &content = page.content;
    if (agency.isEmpty())
        return content.top();
    qreal textLeft = content.left();
    qreal bottom = content.top();
    if (!agency.logo.isEmpty()) {
        const QRectF box(content.left(), content.top(), Page::mm(LogoWidthMm), Page::mm(LogoHeightMm));
        const shell::PictureFile::Read logo =
            shell::PictureFile::read({shell::PictureSource{{}, agency.logo}, pixelsFor(box.size()),
                                      shell::PictureFile::Fit::ShrinkToFit, false});
        if (logo.ok()) {
            const QSizeF shown = QSizeF(logo.image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            page.painter.drawImage(QRectF(box.topLeft(), shown), onWhite(logo.image));
            textLeft = box.left() + shown.width() + Page::mm(GapMm);
            bottom = box.top() + shown.height();
        }
    }
    const qreal width = content.right() - textLeft;
    qreal y = content.top();
    y += drawText(page, agency.name, fontOf(16, true), textLeft, y, width);
    y += drawText(page, agency.address, fontOf(10), textLeft, y, width);
    y += drawText(page, joined({agency.phone, agency.email, agency.web}, Separator), fontOf(10), textLeft, y, width);
    bottom = qMax(bottom, y) + Page::mm(3);
    page.painter.setPen(QPen(Qt::black, Page::mm(0.3)));
    page.painter.drawLine(QPointF(content.left(), bottom), QPointF(content.right(), bottom));
    return bottom + Page::mm(5);
}

// The agency's phone at the left and the day the brochure was made at the right, above the
// bottom margin, under a rule; returns the footer's top.
qreal drawFooter(const Page &page, const store::AgencyDetails &agency, const QDate &made)
{
    const QRectF &content = page.content;
    const qreal half = (content.width() - Page::mm(GapMm)) / 2;
    const auto phone = textBlock(page, agency.phone.trimmed(), fontOf(9), half);
    const auto date = textBlock(page, QStringLiteral("Made on %1").arg(shell::Regional::shortDate(made)), fontOf(9),
                                half, Qt::AlignRight);
    const qreal height = qMax(phone->size().height(), date->size().height());
    const qreal top = content.bottom() - height;
    if (!agency.phone.trimmed().isEmpty())
        drawBlock(page, *phone, QPointF(content.left(), top));
    drawBlock(page, *date, QPointF(content.right() - half, top));
    const qreal rule = top - Page::mm(2);
    page.painter.setPen(QPen(Qt::black, Page::mm(0.3)));
    page.painter.drawLine(QPointF(content.left(), rule), QPointF(content.right(), rule));
    return rule;
}

// The listing's own texts, from `top`; returns where they end.
qreal drawFacts(const Page &page, const ListingPage &listing, qreal top)
{
    const store::ListingSheet &sheet = listing.sheet;
    const qreal left = page.content.left();
    const qreal width = page.content.width();
    qreal y = top;
    y += drawText(page, sheet.type, fontOf(22, true), left, y, width);
    y += Page::mm(1);
    y += drawText(page, sheet.address, fontOf(14), left, y, width);
    y += drawText(page, joined({sheet.city, sheet.state}, QStringLiteral(", ")), fontOf(14), left, y, width);
    y += Page::mm(2);
    y += drawText(page, listing.priceText, fontOf(18, true), left, y, width);
    y += Page::mm(2);
    y += drawText(page, sheet.details, fontOf(11), left, y, width);
    y += drawText(page, QStringLiteral("Estate No. %1").arg(sheet.estateId), fontOf(9), left, y, width);
    return y;
}

void drawListing(const Page &page, const ListingPage &listing, const store::AgencyDetails &agency, const QDate &made)
{
    const qreal factsTop = drawHeader(page, agency);
    const qreal factsBottom = drawFacts(page, listing, factsTop);
    const qreal footerTop = drawFooter(page, agency, made);
    const QRectF area(page.content.left(), factsBottom + Page::mm(GapMm), page.content.width(),
                      footerTop - Page::mm(GapMm) - factsBottom - Page::mm(GapMm));
    if (area.height() < Page::mm(10))
        return; // no room left: the texts come first
    const QList<QRectF> boxes = pictureBoxes(area, int(listing.pictures.size()));
    const QList<shell::PictureFile::Read> reads = readAll(listing.pictures, boxes);
    for (qsizetype i = 0; i < boxes.size(); ++i)
        drawPicture(page, listing.pictures.at(i), reads.at(i), boxes.at(i));
}

} // namespace

BrochurePages::BrochurePages(store::AgencyDetails agency, QDate made)
    : m_agency(std::move(agency))
    , m_made(made)
{}

QPageSize BrochurePages::paperFor(const QLocale &locale)
{
    return QPageSize(locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

std::optional<ListingPage> BrochurePages::read(qint64 estateId)
{
    std::optional<store::ListingSheet> sheet = store::ListingSheet::read(estateId);
    if (!sheet)
        return std::nullopt;
    ListingPage page;
    page.priceText = sheet->price ? shell::Regional::currencyText(*sheet->price) : QString();
    for (const QString &name : sheet->pictureNames) {
        ListingPage::Picture picture{name, shell::PictureFile::kept(name), QSize()};
        if (picture.source)
            picture.size = shell::PictureFile::shownSize(*picture.source);
        page.pictures.append(picture);
    }
    page.pictures = largestFirst(page.pictures);
    page.sheet = std::move(*sheet);
    return page;
}

QList<ListingPage::Picture> BrochurePages::largestFirst(QList<ListingPage::Picture> pictures)
{
    auto area = [](const ListingPage::Picture &picture) {
        return picture.size.isValid() ? qint64(picture.size.width()) * picture.size.height() : qint64(0);
    };
    auto rank = [](const ListingPage::Picture &picture) { return picture.source ? 0 : 1; };
    std::stable_sort(pictures.begin(), pictures.end(), [&](const auto &a, const auto &b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return area(a) > area(b);
    });
    if (pictures.size() > MostPictures)
        pictures.resize(MostPictures);
    return pictures;
}

bool BrochurePages::write(QIODevice &device, int count, const std::function<std::optional<ListingPage>(int)> &page,
                          const std::function<bool(int)> &carryOn) const
{
    QPdfWriter pdf(&device);
    pdf.setCreator(QStringLiteral("Kelvora"));
    pdf.setTitle(QStringLiteral("Brochure"));
    // Without transparency: print filters that meet it turn whole regions, text and all,
    // into pictures.
    pdf.setPdfVersion(QPdfWriter::PdfVersion_A1b);
    pdf.setResolution(Resolution);
    pdf.setPageLayout(QPageLayout(paperFor(shell::Regional::locale()), QPageLayout::Portrait,
                                  QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter));
    QPainter painter;
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
        const std::optional<ListingPage> listing = page(i);
        if (listing) {
            if (drawn)
                pdf.newPage();
            else if (!painter.begin(&pdf))
                return false;
            drawn = true;
            const Page canvas{painter, pdf, QRectF(0, 0, pdf.width(), pdf.height())};
            drawListing(canvas, *listing, m_agency, m_made);
        }
        if (carryOn && !carryOn(i + 1))
            break;
    }
    if (drawn)
        painter.end();
    return drawn;
}

} // namespace brochure
