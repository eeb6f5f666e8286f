/*
 * Turns a widget into printed output: a screen-resolution image, or PDF pages drawn as vectors.
 * LeftOut hides the widgets a printout skips for as long as a drawing lasts, and NoFocusShown does
 * the same for cursors and focus frames. draw works out a scale that fits the printout's width
 * into the printable area. It then cuts the height into sheets with stripes and renders each
 * sheet. From the second sheet on it adds a continuation heading, and when there is more than one
 * sheet it writes a page number in a footer.
 */
#include "shell/PrintSheets.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace shell::PrintSheets {

namespace {

// Layouts are made in pixels of 1/96 inch (15 twips).
constexpr double PixelsPerInch = 96.0;

QRect areaOf(const Printout &printout)
{
    // An empty area means the whole widget.
    return printout.area.isEmpty() ? printout.source->rect() : printout.area;
}

// Makes the active window inactive for as long as it lives, so that no control of it draws
// a text cursor or a focus frame (the controls keep what they hold: leaving a window is not
// leaving a control), then makes it active again.
class NoFocusShown {
public:
    // A QPointer becomes null if the window is deleted meanwhile, so the destructor never
    // reactivates a deleted window.
    NoFocusShown()
        : m_active(QApplication::activeWindow())
    {
        if (m_active)
            QApplication::setActiveWindow(nullptr);
    }
    ~NoFocusShown()
    {
        if (m_active)
            QApplication::setActiveWindow(m_active);
    }
    NoFocusShown(const NoFocusShown &) = delete;
    NoFocusShown &operator=(const NoFocusShown &) = delete;

private:
    QPointer<QWidget> m_active;
};

} // namespace

LeftOut::LeftOut(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets) {
        // Only widgets this object hid are recorded, so one that was already hidden stays hidden
        // afterwards.
        if (widget && !widget->isHidden()) {
            widget->hide();
            m_hidden.append(widget);
        }
    }
}

LeftOut::~LeftOut()
{
    for (QWidget *widget : std::as_const(m_hidden))
        widget->show();
}

QImage image(const Printout &printout)
{
    if (!printout.source)
        return {};
    const LeftOut leftOut(printout.leftOut);
    // The leftOut guard lives until the grab has finished, so the image lacks those widgets.
    return printout.source->grab(areaOf(printout)).toImage();
}

QList<Stripe> stripes(int height, int sheetHeight, const QList<int> &breaks, int laterSheetHeight)
{
    QList<Stripe> result;
    if (laterSheetHeight <= 0)
        laterSheetHeight = sheetHeight;
    // With nothing to cut, there is one stripe, and a negative height is clamped to 0.
    if (height <= 0 || sheetHeight <= 0)
        return {Stripe{0, std::max(height, 0)}};
    QList<int> sorted = breaks;
    std::sort(sorted.begin(), sorted.end());
    int top = 0;
    // For example, height 250, sheetHeight 100 and breaks {90, 180} give {0,90}, then {90,180},
    // then {180,250}, because the last 70 fit in one sheet.
    for (int room = sheetHeight; height - top > room; room = laterSheetHeight) {
        const int limit = top + room;
        int bottom = limit;
        const auto after = std::upper_bound(sorted.cbegin(), sorted.cend(), limit);
        // upper_bound keeps a break lying exactly at the limit, and a break must lie below `top`
        // no more, so each stripe grows.
        if (after != sorted.cbegin() && *(after - 1) > top)
            bottom = *(after - 1);
        result.append({top, bottom});
        top = bottom;
    }
    result.append({top, height});
    return result;
}

QString pageNumber(int page, int pages)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(pages);
}

bool draw(QPdfWriter &pdf, const Printout &printout)
{
    QWidget *source = printout.source;
    if (!source)
        return false;
    const LeftOut leftOut(printout.leftOut);
    const NoFocusShown noFocus;
    const QRect area = areaOf(printout);

    const QRect printable = pdf.pageLayout().paintRectPixels(pdf.resolution());
    // For example, at 1200 dpi the scale is 12.5; an 800 pixel area is then 10000 device pixels,
    // and if only 9000 fit, the scale drops to 11.25.
    double scale = pdf.resolution() / PixelsPerInch;
    if (area.width() * scale > printable.width())
        scale = printable.width() / double(area.width());
    const int sheetWidth = int(std::floor(printable.width() / scale));
    const int sheetHeight = int(std::floor(printable.height() / scale));
    const QFont footFont = source->font();
    // Room for two lines of the widget's font, in layout pixels, kept free at the bottom for the
    // page number.
    const int footHeight = QFontMetrics(footFont).height() * 2;

    // A printout that is not continued gets one sheet, and whatever lies below its height is not
    // printed.
    QList<Stripe> sheets{{0, std::min(area.height(), sheetHeight)}};
    if (printout.continued && area.height() > sheetHeight) {
        const int heading = printout.continuationHeading ? printout.headingHeight : 0;
        // Later sheets also give up the heading's height.
        sheets =
            stripes(area.height(), sheetHeight - footHeight, printout.sheetBreaks, sheetHeight - footHeight - heading);
    }
    const bool numbered = sheets.size() > 1;

    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // The first page exists once painting begins; each later sheet needs a new one.
        if (i > 0 && !pdf.newPage())
            return false;
        const Stripe &sheet = sheets.at(i);
        const QRect part(area.x(), area.y() + sheet.top, std::min(area.width(), sheetWidth), sheet.bottom - sheet.top);
        painter.save();
        painter.scale(scale, scale);
        int top = 0;
        if (i > 0 && printout.continuationHeading) {
            // The callback is given the sheet's top; when it returns null, no heading is drawn and
            // the content starts at the top.
            if (QWidget *heading = printout.continuationHeading(sheet.top)) {
                heading->render(&painter, QPoint(0, 0),
                                QRegion(0, 0, std::min(heading->width(), sheetWidth),
                                        std::min(heading->height(), printout.headingHeight)));
                top = printout.headingHeight;
            }
        }
        painter.translate(0, top);
        // A widget drawn for a part of its parent draws whole: the sheet itself ends here.
        painter.setClipRect(QRect(QPoint(0, 0), part.size()));
        source->render(&painter, QPoint(0, 0), QRegion(part), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.restore();
        if (numbered) {
            // In the page's own units: a font's points are the paper's points.
            painter.save();
            // Binding the font to the PDF makes its point size that of the paper, not of the
            // screen.
            painter.setFont(QFont(footFont, &pdf));
            painter.setPen(Qt::black);
            // The footer is placed in device units, so layout sizes are multiplied by the scale.
            const QRectF foot(0, (sheetHeight - footHeight) * scale, std::min(area.width(), sheetWidth) * scale,
                              footHeight * scale);
            painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom, pageNumber(int(i + 1), int(sheets.size())));
            painter.restore();
        }
    }
    // False when the PDF could not be finished.
    return painter.end();
}

} // namespace shell::PrintSheets
