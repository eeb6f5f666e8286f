/*
 * Draws a QLabel's value on one line, cut with an ellipsis at the right to fit its width. The
 * tooltip holds the whole value only while the value is cut. A shared helper flattens the value
 * with TextLimit::oneLine before measuring it, so shownText, isElided, sizeHint and paintEvent all
 * judge the same one-line form.
 */
#include "shell/ElidedLabel.h"

#include "shell/TextLimit.h"

#include <QPainter>
#include <QStyle>

namespace shell {

namespace {

QString elided(const QString &text, const QFontMetrics &metrics, int width)
{
    return metrics.elidedText(TextLimit::oneLine(text), Qt::ElideRight, width);
}

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText); // stored texts are shown as typed, never as markup
}

QString ElidedLabel::shownText(int width) const
{
    return elided(text(), fontMetrics(), width);
}

bool ElidedLabel::isElided() const
{
    // Compared with the flattened value rather than text(), so a value that holds a line break but
    // still fits does not count as cut.
    return shownText(contentsRect().width()) != TextLimit::oneLine(text());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins frame = contentsMargins();
    // The width is the whole flattened value plus the frame and both margins, and the height is
    // one line. The hint therefore asks for enough room to show the value uncut.
    return QSize(metrics.horizontalAdvance(TextLimit::oneLine(text())) + frame.left() + frame.right() + 2 * margin(),
                 metrics.height() + frame.top() + frame.bottom() + 2 * margin());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The same as sizeHint, so a layout that honours the minimum hint does not squeeze the label
    // below the full one-line width.
    return sizeHint();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    // The drawing area is the contents rect shrunk by margin() on every side, the same margins
    // sizeHint adds.
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Measured on the painter: a printer's font metrics differ from the screen's.
    const QString shown = elided(text(), painter.fontMetrics(), area.width());
    painter.setClipRect(area);
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
    // Refreshed on each paint, once the label's size is known. The tooltip is set only when it
    // changes, and it is empty while the whole value fits.
    const QString tip = isElided() ? text() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
}

} // namespace shell
