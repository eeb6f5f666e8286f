#pragma once

#include "pictures/PictureFile.h"

#include <QDialog>
#include <QPixmap>
#include <optional>

class QLabel;
class QListWidget;
class QToolButton;
namespace pictures {
class PictureLoader;
}

// "Real Estate Pictures": the names of one estate's pictures; the one selected is shown
// stretched over the picture area, and Print opens it on a print page of its own. The picture
// is read while the window goes on; "Loading…" shows in its place meanwhile.
class KelvoraPictures : public QDialog {
    Q_OBJECT
public:
    KelvoraPictures(qint64 estateId, QWidget *owner);

    qint64 estateId() const { return m_estateId; }

    // The Print button.
    void printSelected();
    // Save as PDF on the Print button: the selected picture's page into a PDF file.
    void saveSelectedAsPdf();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillPictureList();
    void showSelectedPicture();
    void showLoadedPicture(const pictures::PictureFile::Read &picture);
    // The selected name when there is one to print; otherwise tells the user why not.
    std::optional<QString> pictureToPrint();

    qint64 m_estateId = 0;
    QListWidget *m_list = nullptr;
    QToolButton *m_print = nullptr;
    QLabel *m_picture = nullptr;
    QPixmap m_shown; // the picture shown last
    pictures::PictureLoader *m_loader = nullptr;
};
