#include "shell/Appearance.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace shell::Appearance {

QFont sansFont(double pointSize, bool bold, bool italic)
{
    // Faces of Arial's widths first: the windows' captions were measured for faces that
    // narrow, and a wider face would cut them short.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QFont captionFont()
{
    return sansFont(8.25, true);
}

QPalette paletteOn(const QColor &background, const QColor &text)
{
    // Buttons in the light grey of classic desktop controls; text boxes white with black text.
    QPalette palette(QColor(240, 240, 240), background);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, text);
    return palette;
}

void paintBackground(QWidget *widget, const QColor &background, const QColor &text)
{
    widget->setPalette(paletteOn(background, text));
    widget->setAutoFillBackground(true);
}

void useWindowBackground(QWidget *window)
{
    paintBackground(window, windowBackground());
}

void styleCaptionLabel(QLabel *label)
{
    label->setFont(captionFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, captionBlue());
    label->setPalette(palette);
}

void styleWarningLabel(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, warningRed());
    label->setPalette(palette);
}

} // namespace shell::Appearance
