#pragma once

#include "pictures/PictureFile.h"
#include "pictures/PictureFileChooser.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;
namespace shell {
class RecordBar;
}
namespace pictures {
class PictureLoader;
}

// "Upload Pictures": the user steps the browser to an estate, walks the volume, folder
// and file lists to a picture, sees it in the preview and saves it: the file is copied
// among the kept picture files and a picture record names it for the shown estate.
class UploadPicture : public QDialog {
    Q_OBJECT
public:
    explicit UploadPicture(QWidget *owner);
    ~UploadPicture() override;

    // What the type label shows for a stored estate type.
    static QString typeLabelText(const QString &storedType);

    // The lists, as the user's choices in them drive them.
    void chooseVolume(const QString &rootPath) { m_chooser->chooseVolume(rootPath); }
    void chooseFolder(const QString &folder) { m_chooser->chooseFolder(folder); }
    // Shows the file's folder and selects the file.
    void chooseFile(const QString &filePath) { m_chooser->chooseFile(filePath); }

    QString volume() const { return m_chooser->volume(); }
    QString folder() const { return m_chooser->folder(); }
    QString selectedFileName() const { return m_chooser->selectedFileName(); }

    // The Save button: keeps the selected file among the picture files, then records it
    // for the shown estate, and closes. A file that is not a picture, or a picture too large
    // to be shown, is refused; a cut-off file is saved only when the user agrees. While the
    // chosen file is still being read (its preview shows "Loading…"), Save waits for it.
    void save();

    // What Save tells when it is done; it names the picture's new name when it was renamed.
    static QString savedText(const QString &chosenName, const QString &keptName);
    // What Save tells about a picture too large to be shown.
    static QString tooLargeText(QSize size);

private:
    void buildEstateFrame(QWidget *frame);
    void buildPictureFrame(QWidget *frame);
    void showTypeLabel();
    void showChosenFile(const QString &path);
    void showCheckedFile(const pictures::PictureFile::Read &picture);
    // Tells why the checked file is not saved, or asks about a cut-off one.
    bool mayBeSaved(const pictures::PictureFile::Read &checked);
    void showNextEstate();

    shell::RecordBar *m_browser = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_preview = nullptr;
    pictures::PictureFileChooser *m_chooser = nullptr;
    QLineEdit *m_path = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_close = nullptr;
    pictures::PictureLoader *m_loader = nullptr;

    // The chosen file as read for its preview.
    struct Check {
        QString path;
        bool pending = false;
        pictures::PictureFile::Read picture;
    };
    Check m_check;
    bool m_saveWhenChecked = false;
};
