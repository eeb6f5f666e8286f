#pragma once

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QTreeView;
class QToolButton;
namespace shell { class RecordBar; }
namespace pictures {
class FilesOnly;
class OneVolumeFolders;
} // namespace pictures

// "Upload Pictures": the user steps the browser to an estate, walks the volume, folder
// and file lists to a picture, sees it in the preview and saves it: the file is copied
// into the Pictures folder and a picture record names it for the shown estate.
class UploadPicture : public QDialog {
    Q_OBJECT
public:
    explicit UploadPicture(QWidget *owner);
    ~UploadPicture() override;

    // What the type label shows for a stored estate type.
    static QString typeLabelText(const QString &storedType);

    // The lists, as the user's choices in them drive them.
    void chooseVolume(const QString &rootPath);
    void chooseFolder(const QString &folder);
    void chooseFile(const QString &filePath); // shows the file's folder and selects the file

    QString volume() const { return m_volume; }
    QString folder() const { return m_folder; }
    QString selectedFileName() const;

    // The Save button: keeps the selected file in the Pictures folder, then records it
    // for the shown estate, and closes. A file that is not a picture is refused.
    void save();

    // What Save tells when it is done; it names the picture's new name when it was renamed.
    static QString savedText(const QString &chosenName, const QString &keptName);

private:
    void buildEstateFrame(QWidget *frame);
    void buildPictureFrame(QWidget *frame);
    void fillVolumeList();
    void showVolumeInList(const QString &rootPath);
    void showTypeLabel();
    void showChosenFile();
    void showFolderInList();
    void followFolderList(const QModelIndex &current);
    static QString joinPath(const QString &folder, const QString &name);

    shell::RecordBar *m_browser = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_preview = nullptr;
    QComboBox *m_volumes = nullptr;
    QTreeView *m_folderList = nullptr;
    QListView *m_fileList = nullptr;
    QLineEdit *m_path = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_close = nullptr;
    QFileSystemModel *m_folderModel = nullptr;
    pictures::OneVolumeFolders *m_oneVolume = nullptr;
    QFileSystemModel *m_fileModel = nullptr;
    pictures::FilesOnly *m_files = nullptr;
    QString m_volume;
    QString m_folder;
    bool m_keepFolderInSight = true;
};
