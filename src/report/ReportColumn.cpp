#include "report/ReportColumn.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPaintEngine>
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

int ReportColumn::lineTop(int line) const
{
    if (drawnWhole())
        return lineCount() > 0 ? int(qint64(height()) * line / lineCount()) : 0;
    return contentsRect().top() + line * lineMetrics().step;
}

QString ReportColumn::shownLine(const QString &line) const
{
    return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
}

QSize ReportColumn::sizeHint() const
{
    return QSize(width(), linesHeight());
}

void ReportColumn::paintEvent(QPaintEvent *event)
{
    const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | Qt::TextForceLeftToRight;
    QStyleOption option;
    option.initFrom(this);
    if (drawnWhole()) {
        QStringList shown;
        for (const QString &line : std::as_const(m_lines))
            shown.append(shownLine(line));
        if (shown == m_lines) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        style()->drawItemText(&painter, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                              option.palette, isEnabled(), shown.join(QLatin1Char('\n')), foregroundRole());
        return;
    }
    const LineMetrics metrics = lineMetrics();
    const QRect area = contentsRect();
    const QRect needed = event->rect();
    QPainter painter(this);
    // On a screen a line partly uncovered is drawn whole, clipped; on a PDF's page the words
    // of a line above its part would still be in its text.
    const bool onPaper = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    int firstLine = std::max(0, (needed.top() - area.top() - metrics.first) / metrics.step);
    while (onPaper && firstLine < lineCount() && area.top() + firstLine * metrics.step < needed.top())
        ++firstLine;
    for (int line = firstLine; line < lineCount(); ++line) {
        const int top = area.top() + line * metrics.step;
        if (top > needed.bottom())
            break;
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), metrics.first), flags, option.palette,
                              isEnabled(), shownLine(m_lines.at(line)), foregroundRole());
    }
}
