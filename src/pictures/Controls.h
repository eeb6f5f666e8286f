#pragma once

#include <QString>

class QGroupBox;
class QLabel;
class QToolButton;
class QWidget;

// Controls the picture windows are built of, named and styled as the windows show them.
namespace pictures {

// A command button: its icon above its bold caption.
QToolButton *commandButton(const QString &objectName, const QString &caption, const QString &icon, QWidget *parent);

QLabel *namedLabel(const QString &objectName, const QString &text, QWidget *parent);
QLabel *captionLabel(const QString &objectName, const QString &text, QWidget *parent); // bold, dark blue
QLabel *warningLabel(const QString &objectName, const QString &text, QWidget *parent); // red

// A frame with a bold caption; call useNormalFont once its controls are in it, so that
// only the caption and the controls styled on purpose are bold.
QGroupBox *frame(const QString &objectName, const QString &caption, QWidget *parent);
void useNormalFont(QWidget *frame);

} // namespace pictures
