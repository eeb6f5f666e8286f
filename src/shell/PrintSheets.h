#pragma once

#include "shell/Printing.h"

#include <QImage>
#include <QList>

class QPdfWriter;
class QWidget;

namespace shell::PrintSheets {

// One sheet's stripe of a printout: from `top` to `bottom` (exclusive), in its area's pixels.
struct Stripe {
    int top = 0;
    int bottom = 0;
    bool operator==(const Stripe &) const = default;
};

// Hides the widgets a printout leaves out for as long as it lives, then shows them again.
class LeftOut {
public:
    explicit LeftOut(const QList<QWidget *> &widgets);
    ~LeftOut();
    LeftOut(const LeftOut &) = delete;
    LeftOut &operator=(const LeftOut &) = delete;

private:
    QList<QWidget *> m_hidden;
};

// The part of the printout's widget that prints, as shown, at screen resolution.
QImage image(const Printout &printout);

// Cuts a printout `height` pixels high into sheets at most `sheetHeight` high (the sheets
// after the first at most `laterSheetHeight` when given). A sheet ends at the last of
// `breaks` that fits on it; where none fits it is cut at its full height.
QList<Stripe> stripes(int height, int sheetHeight, const QList<int> &breaks, int laterSheetHeight = -1);

// "Page 2 of 5".
QString pageNumber(int page, int pages);

// Draws the printout into a PDF as vectors (text stays text), each sheet from the top left
// of the printable area at 96 pixels to the inch, cut at the printable area; a printout wider
// than the printable area is made smaller to fit its width. While it draws, no text cursor or
// focus frame shows. False when the pages could not be drawn. (A widget drawn onto a QPrinter
// would become one bitmap.)
bool draw(QPdfWriter &pdf, const Printout &printout);

} // namespace shell::PrintSheets
