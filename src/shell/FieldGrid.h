#pragma once

#include <QList>
#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

namespace shell {

class RecordBar;

// One caption and the label beside it that shows a value, as the windows' frames lay them
// out: captions in the grid columns 0 and 2, values in 1 and 3.
struct FieldRow {
    QString captionName; // objectName of the caption
    QString caption;
    QString valueName; // objectName of the value label
    QString column;    // the column a record bar shows in it; empty when the window fills it
    int row = 0;
    int side = 0;          // 0: the left caption and value, 1: the right ones
    bool wide = false;     // the value spans the right side too
    int minimumTwips = -1; // a value label at least this wide (Controls::valueLabel); -1: a plain label
};

// Builds `rows` into a grid on `frame`, binds each value label with a column to `bar` (when
// given) and returns the value labels in the order of `rows`. The value columns in use share
// the frame's width.
QList<QLabel *> layOutFieldRows(QWidget *frame, const QList<FieldRow> &rows, RecordBar *bar = nullptr);

// The grid layOutFieldRows made on `frame`, for what a window adds below the rows.
QGridLayout *fieldGridOf(QWidget *frame);

} // namespace shell
