#pragma once

#include <QLabel>

namespace shell {

// A label showing a stored value on one line. A value wider than the label is shown cut
// with "…" at the end, never mid-letter, and whole in the label's tooltip; line breaks and
// tabs of old data show as spaces. text() is the value as stored. A printout draws it the
// same way, measured on the printer's own font metrics, so it never reaches past its label.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // What the label shows in a width of `width` pixels of its font.
    QString shownText(int width) const;
    // Whether the value is cut at the label's width.
    bool isElided() const;

    // One line high, however many line breaks the value holds.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace shell
