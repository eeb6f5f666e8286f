/*
 * Factory functions that create each control with its object name and parent, then apply the fonts
 * and sizes from Appearance. valueLabel builds on elidedLabel, and captionLabel and warningLabel
 * on namedLabel, so a change to the base function reaches them too.
 */
#include "shell/Controls.h"

#include "shell/Appearance.h"
#include "shell/ElidedLabel.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace shell::Controls {

QToolButton *commandButton(const QString &objectName, const QString &caption, const QString &icon, int iconSize,
                           QWidget *parent, QSize minimumTwips)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::StrongFocus);
    // The default QSize() is invalid, so no minimum is set unless the caller gives one; both sides
    // go through Appearance::twips.
    if (minimumTwips.isValid())
        button->setMinimumSize(Appearance::twips(minimumTwips.width()), Appearance::twips(minimumTwips.height()));
    return button;
}

QLabel *namedLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QLabel *captionLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    QLabel *label = namedLabel(objectName, text, parent);
    Appearance::styleCaptionLabel(label);
    return label;
}

QLabel *warningLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    QLabel *label = namedLabel(objectName, text, parent);
    Appearance::styleWarningLabel(label);
    return label;
}

QLabel *elidedLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new ElidedLabel(parent);
    label->setObjectName(objectName);
    return label;
}

QLabel *valueLabel(const QString &objectName, int minimumTwips, QWidget *parent)
{
    QLabel *label = elidedLabel(objectName, parent);
    label->setFont(Appearance::sansFont(8.25));
    label->setMinimumWidth(Appearance::twips(minimumTwips));
    // The Ignored horizontal policy keeps the text's length from widening the layout; only the
    // minimum width holds.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QGroupBox *frame(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(objectName);
    box->setFont(Appearance::captionFont());
    return box;
}

void useNormalFont(QWidget *frame)
{
    // Only direct children without an explicitly set font (WA_SetFont) get the 8.25-point sans
    // font, so the ones styled on purpose keep theirs.
    for (QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->testAttribute(Qt::WA_SetFont))
            child->setFont(Appearance::sansFont(8.25));
    }
}

} // namespace shell::Controls
