#pragma once

#include "pictures/PictureFileChooser.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;
namespace shell {
class RecordBar;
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
    // for the shown estate, and closes. A file that is not a picture is refused.
    void save();

    // What Save tells when it is done; it names the picture's new name when it was renamed.
    static QString savedText(const QString &chosenName, const QString &keptName);

private:
    void buildEstateFrame(QWidget *frame);
    void buildPictureFrame(QWidget *frame);
    void showTypeLabel();
    void showChosenFile(const QString &path);
    void showNextEstate();

    shell::RecordBar *m_browser = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_preview = nullptr;
    pictures::PictureFileChooser *m_chooser = nullptr;
    QLineEdit *m_path = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_close = nullptr;
};
