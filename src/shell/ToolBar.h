#pragma once

#include <QToolBar>
#include <QList>

class QToolButton;

namespace shell {

// A toolbar whose click hands over the clicked button's caption, as the windows
// dispatch on it. Placeholders are empty gaps with a caption of their own that is not
// shown and matches no action.
class ToolBar : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        QString caption; // dispatched on; for a placeholder, its hidden caption
        QString key;     // the button's objectName
        QString toolTip;
        QString icon;    // resource path; empty for a placeholder
        bool placeholder = false;
    };

    ToolBar(const QString &objectName, int iconSize, const QList<Button> &buttons, QWidget *parent = nullptr);

    QToolButton *button(const QString &key) const;
    static QString captionOf(const QToolButton *button);

signals:
    void buttonClicked(const QString &caption);
};

} // namespace shell
