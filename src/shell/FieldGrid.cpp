/*
 * Lays out caption and value label pairs on a QGridLayout owned by the frame, and hands the value
 * labels back in order. When a record bar is given, labels with a column are bound to it. A row's
 * side picks its column pair: side 0 uses columns 0 and 1, and side 1 uses columns 2 and 3.
 */
#include "shell/FieldGrid.h"

#include "shell/Controls.h"
#include "shell/RecordBar.h"

#include <QGridLayout>
#include <QLabel>

namespace shell {

namespace {

QLabel *valueLabelFor(const FieldRow &field, QWidget *frame)
{
    // A negative minimumTwips, such as the default -1, gives an eliding label. Zero or more gives
    // a value label at least that wide.
    if (field.minimumTwips < 0)
        return Controls::elidedLabel(field.valueName, frame);
    return Controls::valueLabel(field.valueName, field.minimumTwips, frame);
}

} // namespace

QList<QLabel *> layOutFieldRows(QWidget *frame, const QList<FieldRow> &rows, RecordBar *bar)
{
    auto *grid = new QGridLayout(frame);
    QList<QLabel *> values;
    bool rightSideUsed = false;
    for (const FieldRow &field : rows) {
        const int captionColumn = 2 * field.side;
        grid->addWidget(Controls::captionLabel(field.captionName, field.caption, frame), field.row, captionColumn);
        QLabel *value = valueLabelFor(field, frame);
        // A wide value spans three columns, 1 to 3 for side 0, and so covers the right caption
        // column as well.
        grid->addWidget(value, field.row, captionColumn + 1, 1, field.wide ? 3 : 1);
        rightSideUsed = rightSideUsed || field.side == 1 || field.wide;
        if (bar && !field.column.isEmpty())
            bar->bindLabel(value, field.column);
        values.append(value);
    }
    // Only value columns stretch. Column 3 stretches only when a right-side or wide value uses it,
    // so a left-only grid gives all spare width to column 1.
    grid->setColumnStretch(1, 1);
    if (rightSideUsed)
        grid->setColumnStretch(3, 1);
    return values;
}

QGridLayout *fieldGridOf(QWidget *frame)
{
    // Null when the frame has no layout, or has a layout that is not a grid.
    return qobject_cast<QGridLayout *>(frame->layout());
}

} // namespace shell
