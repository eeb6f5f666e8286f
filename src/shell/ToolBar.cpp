/*
 * Builds a fixed, non-floating toolbar with one auto-raised tool button per Button entry, in the
 * given order. Each caption is kept as a dynamic property, so captionOf can read it back even for
 * placeholders, which show no text. button() finds a tool by its object name.
 */
#include "shell/ToolBar.h"

#include <QIcon>
#include <QToolButton>

namespace shell {

namespace {
const char *const CaptionProperty = "caption";
}

ToolBar::ToolBar(const QString &objectName, int iconSize, const QList<Button> &buttons, QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(objectName);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(iconSize, iconSize));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const Button &b : buttons) {
        auto *tool = new QToolButton(this);
        // button() searches by this name, so a button without a key is found by its caption.
        tool->setObjectName(b.key.isEmpty() ? b.caption : b.key);
        tool->setProperty(CaptionProperty, b.caption);
        tool->setAutoRaise(true);
        if (!b.action) {
            // A placeholder gap is a third of the icon size and at least 8 px wide. An icon size
            // of 32 gives 10, and 16 gives 8 because 16/3 is 5.
            tool->setFixedWidth(qMax(8, iconSize / 3));
            tool->setFocusPolicy(Qt::NoFocus);
        } else {
            tool->setText(b.caption);
            tool->setToolTip(b.toolTip);
            tool->setIcon(QIcon(b.icon));
            tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            tool->setIconSize(QSize(iconSize, iconSize));
        }
        addWidget(tool);
        if (b.action)
            connect(tool, &QToolButton::clicked, this, b.action);
    }
}

QToolButton *ToolBar::button(const QString &key) const
{
    // findChild searches every descendant and returns nullptr when no button has that name.
    return findChild<QToolButton *>(key);
}

QString ToolBar::captionOf(const QToolButton *button)
{
    return button->property(CaptionProperty).toString();
}

} // namespace shell
