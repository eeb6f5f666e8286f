#pragma once

#include <QSize>
#include <QString>

class QGroupBox;
class QLabel;
class QToolButton;
class QWidget;

// The controls the windows are built of, named and styled as the windows show them.
namespace shell::Controls {

// A command button: its icon above its caption; `minimumTwips` its least size, if any.
QToolButton *commandButton(const QString &objectName, const QString &caption, const QString &icon, int iconSize,
                           QWidget *parent, QSize minimumTwips = QSize());

QLabel *namedLabel(const QString &objectName, const QString &text, QWidget *parent);
QLabel *captionLabel(const QString &objectName, const QString &text, QWidget *parent); // bold, dark blue
QLabel *warningLabel(const QString &objectName, const QString &text, QWidget *parent); // red

// A label showing a stored value on one line, elided with "…" (and whole in its tooltip)
// where it does not fit (ElidedLabel).
QLabel *elidedLabel(const QString &objectName, QWidget *parent);
// A value label at least `minimumTwips` wide; a long text is elided at the frame's edge
// instead of widening the window while the user steps through records.
QLabel *valueLabel(const QString &objectName, int minimumTwips, QWidget *parent);

// A frame with a bold caption; call useNormalFont once its controls are in it, so that
// only the caption and the controls styled on purpose are bold.
QGroupBox *frame(const QString &objectName, const QString &caption, QWidget *parent);
void useNormalFont(QWidget *frame);

} // namespace shell::Controls
