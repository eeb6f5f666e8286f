#include "report/ReportColumn.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

namespace {

// What a plain label of the same font makes of `text`.
QSize plainLabelSize(const QFont &font, const QString &text)
{
    QLabel probe;
    probe.setTextFormat(Qt::PlainText);
    probe.setFont(font);
    probe.setText(text);
    return probe.sizeHint();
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
    m_widest.reset();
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
        bool plain = m_lines.size() < 2 || text().isRightToLeft();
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
        const int one = plainLabelSize(font(), QStringLiteral("x")).height();
        const int two = plainLabelSize(font(), QStringLiteral("x\nx")).height();
        m_metrics = LineMetrics{one, two - one};
    }
    return *m_metrics;
}

// A line's advance is its laid-out width to within a pixel or so: only the lines whose
// advance comes near the greatest are laid out, and lines of one value (a city, a date)
// are measured once.
int ReportColumn::widestLine() const
{
    if (!m_widest) {
        constexpr qreal Tolerance = 3;
        const QFontMetricsF metrics(font());
        QHash<QString, qreal> advances;
        qreal greatest = 0;
        for (const QString &line : m_lines) {
            if (line.isEmpty() || advances.contains(line))
                continue;
            const qreal advance = metrics.horizontalAdvance(line);
            advances.insert(line, advance);
            greatest = std::max(greatest, advance);
        }
        int widest = 0;
        for (auto it = advances.cbegin(); it != advances.cend(); ++it) {
            if (it.value() >= greatest - Tolerance)
                widest = std::max(widest, plainLabelSize(font(), it.key()).width());
        }
        m_widest = widest;
    }
    return *m_widest;
}

QSize ReportColumn::sizeHint() const
{
    if (drawnWhole())
        return QLabel::sizeHint();
    const LineMetrics metrics = lineMetrics();
    const QMargins margins = contentsMargins();
    return QSize(widestLine() + margins.left() + margins.right(),
                 metrics.first + metrics.step * (lineCount() - 1) + margins.top() + margins.bottom());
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
