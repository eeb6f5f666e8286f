/*
 * Builds the widgets the picture windows are made of. Each function creates its widget as a child
 * of parent, names it and applies the shared fonts and styles from shell::Appearance. The two
 * styled labels are built on namedLabel, and useNormalFont undoes the bold caption font a group
 * box passes on to its controls.
 */
#include "pictures/Controls.h"

#include "shell/Appearance.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

using namespace shell;

namespace pictures {

QToolButton *commandButton(const QString &objectName, const QString &caption, const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(22, 22));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFont(Appearance::sansFont(8.25, true));
    button->setFocusPolicy(Qt::StrongFocus);
    // The minimum size is given in twips and converted by Appearance, so the button keeps the
    // proportions of the old window.
    button->setMinimumSize(Appearance::twips(1215), Appearance::twips(735));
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

QGroupBox *frame(const QString &objectName, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(objectName);
    box->setFont(Appearance::captionFont());
    return box;
}

void useNormalFont(QWidget *frame)
{
    // Only direct children are reset, and those whose font was set explicitly (WA_SetFont, for
    // example bold command buttons) are skipped. Deeper controls inherit the normal font from
    // these children.
    for (QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->testAttribute(Qt::WA_SetFont))
            child->setFont(Appearance::sansFont(8.25));
    }
}

} // namespace pictures
