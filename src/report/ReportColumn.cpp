#include "report/ReportColumn.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// The height a plain label of the same font gives `text`.
int plainLabelHeight(const QFont &font, const QString &text)
{
    QLabel probe;
    probe.setTextFormat(Qt::PlainText);
    probe.setFont(font);
    probe.setText(text);
    return probe.sizeHint().height();
}

} // namespace

ReportColumn::ReportColumn(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void ReportColumn::setLines(const QStringList &lines)
{
    m_lines = lines;
    forgetMeasures();
    setText(lines.join(QLatin1Char('\n')));
}

void ReportColumn::forgetMeasures()
{
    m_plain.reset();
    m_metrics.reset();
}

void ReportColumn::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forgetMeasures();
    QLabel::changeEvent(event);
}

// Lines all of one height, each laid out alone as within the whole text: one font's
// letters, from left to right, without tabs. Anything else (and a single line) is left to
// the plain label, which lays the text out whole.
bool ReportColumn::drawnWhole() const
{
    if (!m_plain) {
        const QFontMetrics metrics(font());
        bool plain = m_lines.size() < 2 || text().isRightToLeft() || lineMetrics().step <= 0;
        for (const QString &line : std::as_const(m_lines)) {
            for (const QChar c : line) {
                if (c == QLatin1Char('\t') || (c.unicode() > 0x7f && !metrics.inFont(c)))
                    plain = true;
            }
            if (plain)
                break;
        }
        m_plain = plain;
    }
    return *m_plain;
}

ReportColumn::LineMetrics ReportColumn::lineMetrics() const
{
    if (!m_metrics) {
        const int one = plainLabelHeight(font(), QStringLiteral("x"));
        const int two = plainLabelHeight(font(), QStringLiteral("x\nx"));
        m_metrics = LineMetrics{one, two - one};
    }
    return *m_metrics;
}

int ReportColumn::linesHeight() const
{
    if (drawnWhole())
        return QLabel::sizeHint().height();
    const LineMetrics metrics = lineMetrics();
    const QMargins margins = contentsMargins();
    return metrics.first + metrics.step * (lineCount() - 1) + margins.top() + margins.bottom();
}

QSize ReportColumn::sizeHint() const
{
    return QSize(width(), linesHeight());
}

void ReportColumn::paintEvent(QPaintEvent *event)
{
    if (drawnWhole()) {
        QLabel::paintEvent(event);
        return;
    }
    const LineMetrics metrics = lineMetrics();
    const QRect area = contentsRect();
    const QRect needed = event->rect();
    QStyleOption option;
    option.initFrom(this);
    const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | Qt::TextForceLeftToRight;
    QPainter painter(this);
    const int firstLine = std::max(0, (needed.top() - area.top() - metrics.first) / metrics.step);
    for (int line = firstLine; line < lineCount(); ++line) {
        const int top = area.top() + line * metrics.step;
        if (top > needed.bottom())
            break;
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), metrics.first), flags, option.palette,
                              isEnabled(), m_lines.at(line), foregroundRole());
    }
}
