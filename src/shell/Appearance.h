#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

class QWidget;
class QLabel;

namespace shell {

// The program's look: its colours, fonts and the twip measures the windows are laid out in.
namespace Appearance {

// 15 twips are one pixel at 96 dpi.
constexpr int twips(int value)
{
    return (value + 7) / 15;
}
inline QRect twipRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// A colour written as &H00BBGGRR& (blue, green, red).
constexpr QRgb fromBgr(unsigned bgr)
{
    return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

inline QColor windowBackground()
{
    return QColor(fromBgr(0xFFC0C0));
} // &H00FFC0C0&
inline QColor captionBlue()
{
    return QColor(fromBgr(0xC00000));
} // &H00C00000&
// The window colour of a light desktop theme: what the pages that go on paper show where
// they take the desktop's colours, whatever the screen's theme.
inline QColor lightDesktopWindow()
{
    return QColor(240, 240, 240);
}
// A red dark enough to read on the window colour and on white (at least 4.5:1).
inline QColor warningRed()
{
    return QColor(160, 0, 0);
}

// Sans-serif fonts standing in for MS Sans Serif, Verdana and Arial.
QFont sansFont(double pointSize, bool bold = false, bool italic = false);
QFont captionFont(); // bold 8.25 point

// A fixed background (a whole window or a frame; white for the print pages) with the text
// colour that goes on it. The widget and its controls get a light palette built on that
// background (buttons, boxes, lists, menu bar), so their texts stay readable whatever
// colours the desktop's theme gives the rest of the program.
void paintBackground(QWidget *widget, const QColor &background, const QColor &text = Qt::black);
void useWindowBackground(QWidget *window);
QPalette paletteOn(const QColor &background, const QColor &text = Qt::black);

// Caption labels: bold, dark blue. Warning labels: red.
void styleCaptionLabel(QLabel *label);
void styleWarningLabel(QLabel *label);

} // namespace Appearance
} // namespace shell
