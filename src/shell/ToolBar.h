#pragma once

#include <QList>
#include <QToolBar>
#include <functional>

class QToolButton;

namespace shell {

// A toolbar of captioned buttons, each running its own action when clicked. Placeholders
// are empty gaps with a caption of their own that is not shown and run nothing.
class ToolBar : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        QString caption; // for a placeholder, its hidden caption
        QString key;     // the button's objectName
        QString toolTip;
        QString icon;                 // resource path; empty for a placeholder
        std::function<void()> action; // none for a placeholder
    };

    ToolBar(const QString &objectName, int iconSize, const QList<Button> &buttons, QWidget *parent = nullptr);

    QToolButton *button(const QString &key) const;
    static QString captionOf(const QToolButton *button);
};

} // namespace shell
