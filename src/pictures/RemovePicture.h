#pragma once

#include <QDialog>

class QListWidget;
class QToolButton;
namespace shell {
class RecordBar;
}

// "Remove Picture": the browser steps through the estates, the list shows the shown
// estate's picture names, and Remove detaches the selected one from that estate. The
// picture files stay where they are kept (PictureStore).
class RemovePicture : public QDialog {
    Q_OBJECT
public:
    explicit RemovePicture(QWidget *owner);

    // The Remove button: deletes one record of the selected name of the shown estate.
    void removeSelected();

private:
    QWidget *buildEstateFrame();
    void followReadingOrder();
    QWidget *buildPictureFrame();
    QWidget *buildBrowserFrame();
    void fillPictureList();

    shell::RecordBar *m_browser = nullptr;
    QListWidget *m_list = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_close = nullptr;
};
