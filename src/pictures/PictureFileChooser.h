#pragma once

#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QListView;
class QModelIndex;
class QTreeView;

namespace pictures {

class FilesOnly;
class OneVolumeFolders;

// The volume, folder and file lists Upload Pictures walks to a picture: the volume list
// shows the mounted volumes, the folder list the chosen volume's folders, the file list the
// chosen folder's files.
class PictureFileChooser : public QWidget {
    Q_OBJECT
public:
    explicit PictureFileChooser(QWidget *parent = nullptr);
    ~PictureFileChooser() override;

    // The lists, as the user's choices in them drive them.
    void chooseVolume(const QString &rootPath);
    void chooseFolder(const QString &folder);
    void chooseFile(const QString &filePath); // shows the file's folder and selects the file

    QString volume() const { return m_volume; }
    QString folder() const { return m_folder; }
    QString selectedFileName() const;
    // The selected file's full path; empty without a selection.
    QString selectedFilePath() const;

    // The height of the captions above the lists, for controls laid out beside them.
    int captionHeight() const;

signals:
    void folderChosen(const QString &folder);
    void fileChosen(const QString &filePath);

private:
    void buildLists();
    void followLoadingFolders();
    void fillVolumeList();
    void showVolumeInList(const QString &rootPath);
    void showFolderInList();
    void showFolderFiles();
    void followFolderList(const QModelIndex &current);
    void tellChosenFile();
    static QString joinPath(const QString &folder, const QString &name);

    QComboBox *m_volumes = nullptr;
    QTreeView *m_folderList = nullptr;
    QListView *m_fileList = nullptr;
    QWidget *m_firstCaption = nullptr;
    QFileSystemModel *m_folderModel = nullptr;
    OneVolumeFolders *m_oneVolume = nullptr;
    QFileSystemModel *m_fileModel = nullptr;
    FilesOnly *m_files = nullptr;
    QString m_volume;
    QString m_folder;
    bool m_keepFolderInSight = true;
};

} // namespace pictures
