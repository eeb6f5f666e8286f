#pragma once

#include <QLabel>
#include <QStringList>
#include <optional>

// One column of the report page: a label whose lines are the column's values. Its height
// comes from its line count, and it draws only the lines a paint reaches, so a month of
// thousands of entries is never laid out whole; what it draws is what a plain label of the
// same text draws, except that a line wider than the column is cut short with "…" (it
// would otherwise run into the next column). Drawn onto a page of a PDF, it draws only the
// lines that begin within the page's part, so no line is in the text of two pages.
class ReportColumn : public QLabel {
    Q_OBJECT
public:
    explicit ReportColumn(QWidget *parent);

    // Shows `lines`, one value a line; text() is them joined by line breaks.
    void setLines(const QStringList &lines);
    int lineCount() const { return int(m_lines.size()); }
    // The height of the lines as a plain label lays them out.
    int linesHeight() const;
    // Where line `line` (0-based) begins, from the column's top.
    int lineTop(int line) const;

    // As wide as it stands, as high as its lines.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The height of one line and the distance from one line to the next, as a label lays them out.
    struct LineMetrics {
        int first = 0;
        int step = 0;
    };
    bool drawnWhole() const;
    void forgetMeasures();
    LineMetrics lineMetrics() const;
    QString shownLine(const QString &line) const;

    QStringList m_lines;
    mutable std::optional<bool> m_plain; // drawn and sized as a plain label
    mutable std::optional<LineMetrics> m_metrics;
};
