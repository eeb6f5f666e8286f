#include "shell/PrintSheets.h"

#include <QPainter>
#include <QPdfWriter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace shell::PrintSheets {

namespace {

// Layouts are made in pixels of 1/96 inch (15 twips).
constexpr double PixelsPerInch = 96.0;

QRect areaOf(const Printout &printout)
{
    return printout.area.isEmpty() ? printout.source->rect() : printout.area;
}

} // namespace

LeftOut::LeftOut(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets) {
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
    return printout.source->grab(areaOf(printout)).toImage();
}

QList<Stripe> stripes(int height, int sheetHeight, const QList<int> &breaks)
{
    QList<Stripe> result;
    if (height <= 0 || sheetHeight <= 0)
        return {Stripe{0, std::max(height, 0)}};
    QList<int> sorted = breaks;
    std::sort(sorted.begin(), sorted.end());
    int top = 0;
    while (height - top > sheetHeight) {
        const int limit = top + sheetHeight;
        int bottom = limit;
        const auto after = std::upper_bound(sorted.cbegin(), sorted.cend(), limit);
        if (after != sorted.cbegin() && *(after - 1) > top)
            bottom = *(after - 1);
        result.append({top, bottom});
        top = bottom;
    }
    result.append({top, height});
    return result;
}

bool draw(QPdfWriter &pdf, const Printout &printout)
{
    QWidget *source = printout.source;
    if (!source)
        return false;
    const LeftOut leftOut(printout.leftOut);
    const QRect area = areaOf(printout);

    const double scale = pdf.resolution() / PixelsPerInch;
    const QRect printable = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const int sheetWidth = int(std::floor(printable.width() / scale));
    const int sheetHeight = int(std::floor(printable.height() / scale));

    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    const QList<Stripe> sheets = printout.continued ? stripes(area.height(), sheetHeight, printout.sheetBreaks)
                                                    : QList<Stripe>{{0, std::min(area.height(), sheetHeight)}};
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (i > 0 && !pdf.newPage())
            return false;
        const Stripe &sheet = sheets.at(i);
        const QRect part(area.x(), area.y() + sheet.top, std::min(area.width(), sheetWidth), sheet.bottom - sheet.top);
        painter.save();
        painter.scale(scale, scale);
        // A widget drawn for a part of its parent draws whole: the sheet itself ends here.
        painter.setClipRect(QRect(QPoint(0, 0), part.size()));
        source->render(&painter, QPoint(0, 0), QRegion(part), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter.restore();
    }
    return painter.end();
}

} // namespace shell::PrintSheets
