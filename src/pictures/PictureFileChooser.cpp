#include "pictures/PictureFileChooser.h"

#include "shell/Controls.h"
#include "shell/Messages.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

using namespace shell;
using namespace shell::Controls;

namespace pictures {

namespace {

bool isReadableVolume(const QString &rootPath)
{
    const QStorageInfo volume(rootPath);
    return volume.isValid() && volume.isReady() && QDir(rootPath).isReadable();
}

} // namespace

// The folders of one volume: the volume's root with everything below it, and the folders
// on the way down to it (whose other folders belong to other volumes or to none).
class OneVolumeFolders : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setVolume(const QString &rootPath)
    {
        m_root = QDir::cleanPath(rootPath);
        invalidateFilter();
    }

    static bool isAtOrBelow(const QString &path, const QString &folder)
    {
        if (path == folder)
            return true;
        const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        return path.startsWith(prefix);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *folders = static_cast<const QFileSystemModel *>(sourceModel());
        const QString path = QDir::cleanPath(folders->filePath(folders->index(row, 0, parent)));
        return isAtOrBelow(path, m_root) || isAtOrBelow(m_root, path);
    }

private:
    QString m_root;
};

// The files of one folder. The file system model shows a folder it was once asked for by
// path even where its filter leaves folders out, so the folder's folders are left out here.
class FilesOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void listFolder(const QString &folder)
    {
        m_folder = folder;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = static_cast<const QFileSystemModel *>(sourceModel());
        if (QDir::cleanPath(files->filePath(parent)) != m_folder)
            return true; // the folders on the way down to the listed one
        return !files->isDir(files->index(row, 0, parent));
    }

private:
    QString m_folder;
};

PictureFileChooser::PictureFileChooser(QWidget *parent)
    : QWidget(parent)
{
    buildLists();
    followLoadingFolders();
    fillVolumeList();
}

PictureFileChooser::~PictureFileChooser() = default;

void PictureFileChooser::buildLists()
{
    m_volumes = new QComboBox(this);
    m_volumes->setObjectName(QStringLiteral("driveLetters"));

    m_folderModel = new QFileSystemModel(this);
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folderModel->setReadOnly(true);
    m_folderModel->setRootPath(QStringLiteral("/"));
    m_oneVolume = new OneVolumeFolders(this);
    m_oneVolume->setSourceModel(m_folderModel);
    m_folderList = new QTreeView(this);
    m_folderList->setObjectName(QStringLiteral("DirResim"));
    m_folderList->setModel(m_oneVolume);
    m_folderList->setHeaderHidden(true);
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        m_folderList->hideColumn(column);
    m_folderList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_folderList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_fileModel = new QFileSystemModel(this);
    // The folders stay in the file model, so the listed folder's row is never dropped from it
    // as a row its filter leaves out; FilesOnly hides the listed folder's own folders.
    m_fileModel->setFilter(QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot);
    m_fileModel->setReadOnly(true);
    m_fileList = new QListView(this);
    m_fileList->setObjectName(QStringLiteral("FileResim"));
    m_files = new FilesOnly(this);
    m_files->setSourceModel(m_fileModel);
    m_fileList->setModel(m_files);
    m_fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    QLabel *directoryCaption =
        warningLabel(QStringLiteral("Label1(1)"), QStringLiteral("Please Select a Directory"), this);
    directoryCaption->setBuddy(m_volumes);
    m_firstCaption = directoryCaption;
    grid->addWidget(m_firstCaption, 0, 0);
    grid->addWidget(m_volumes, 1, 0);
    QLabel *folderCaption = warningLabel(QStringLiteral("Label1(0)"), QStringLiteral("Please Select a Folder"), this);
    folderCaption->setBuddy(m_folderList);
    m_folderList->setAccessibleName(folderCaption->text());
    grid->addWidget(folderCaption, 2, 0);
    grid->addWidget(m_folderList, 3, 0);
    QLabel *fileCaption = warningLabel(QStringLiteral("Label8"), QStringLiteral("Please Select a Picture"), this);
    fileCaption->setBuddy(m_fileList);
    m_fileList->setAccessibleName(fileCaption->text());
    grid->addWidget(fileCaption, 0, 1);
    grid->addWidget(m_fileList, 1, 1, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    connect(m_volumes, &QComboBox::activated, this,
            [this](int index) { chooseVolume(m_volumes->itemData(index).toString()); });
    connect(m_folderList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &PictureFileChooser::followFolderList);
    connect(m_fileList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PictureFileChooser::tellChosenFile);
}

void PictureFileChooser::followLoadingFolders()
{
    // The folders on the way down to the chosen one load in the background, and each load
    // moves the rows below it: the chosen one is selected and brought into sight again once
    // the rows have settled.
    connect(m_folderModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        const QString folder = QDir::cleanPath(loaded);
        if (folder != m_folder && OneVolumeFolders::isAtOrBelow(m_folder, folder))
            QTimer::singleShot(0, this, &PictureFileChooser::showFolderInList);
    });
    // Sorting the loaded folders moves rows too, after their load is reported: until the user
    // turns to the folder list, it keeps the chosen folder in sight.
    const auto keepFolderInSight = [this] {
        if (m_keepFolderInSight)
            QTimer::singleShot(0, this, &PictureFileChooser::showFolderInList);
    };
    connect(m_oneVolume, &QAbstractItemModel::layoutChanged, this, keepFolderInSight);
    connect(m_oneVolume, &QAbstractItemModel::rowsInserted, this, keepFolderInSight);
    connect(m_folderList->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { m_keepFolderInSight = false; });
    connect(m_folderList, &QTreeView::pressed, this, [this] { m_keepFolderInSight = false; });
    connect(m_files, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_fileList->rootIndex().isValid())
            showFolderFiles();
    });
}

// Lists the chosen folder's files. The folder's row may reach the file list's model only after
// the file system model has loaded the folders above it: the list then follows it once it comes.
void PictureFileChooser::showFolderFiles()
{
    const QModelIndex folder = m_files->mapFromSource(m_fileModel->index(m_folder));
    if (m_fileList->rootIndex() != folder || !folder.isValid())
        m_fileList->setRootIndex(folder);
}

int PictureFileChooser::captionHeight() const
{
    return m_firstCaption->sizeHint().height();
}

void PictureFileChooser::fillVolumeList()
{
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::stable_sort(volumes.begin(), volumes.end(), [](const QStorageInfo &a, const QStorageInfo &b) {
        if (a.isRoot() != b.isRoot())
            return a.isRoot();
        return a.rootPath() < b.rootPath();
    });
    for (const QStorageInfo &volume : volumes) {
        if (!volume.isValid() || !QFileInfo(volume.rootPath()).isDir() || m_volumes->findData(volume.rootPath()) >= 0)
            continue;
        const QString name = volume.name();
        m_volumes->addItem(name.isEmpty() ? volume.rootPath() : QStringLiteral("%1 [%2]").arg(volume.rootPath(), name),
                           volume.rootPath());
    }
}

// Makes the volume the list's choice and the folder list's volume.
void PictureFileChooser::showVolumeInList(const QString &rootPath)
{
    m_volume = rootPath;
    if (m_volumes->findData(rootPath) < 0)
        m_volumes->addItem(rootPath, rootPath);
    m_volumes->setCurrentIndex(m_volumes->findData(rootPath));
    m_oneVolume->setVolume(rootPath);
    m_folderList->setRootIndex(m_oneVolume->mapFromSource(m_folderModel->index(rootPath).parent()));
}

void PictureFileChooser::chooseVolume(const QString &rootPath)
{
    if (!isReadableVolume(rootPath)) {
        Messages::show(QStringLiteral("This device is not available."), QString(), Buttons::Ok, this);
        m_volumes->setCurrentIndex(m_volumes->findData(m_volume));
        return;
    }
    showVolumeInList(rootPath);
    chooseFolder(rootPath);
}

void PictureFileChooser::chooseFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (path == m_folder)
        return;
    m_folder = path;
    // A folder outside the shown volume (volumes mounted below it belong to its folders).
    if (m_volume.isEmpty() || !OneVolumeFolders::isAtOrBelow(path, m_volume))
        showVolumeInList(QStorageInfo(path).rootPath());
    if (m_folderList->currentIndex() != m_oneVolume->mapFromSource(m_folderModel->index(path)))
        showFolderInList(); // chosen elsewhere than in the folder list
    m_fileList->clearSelection();
    m_fileModel->setRootPath(path);
    m_files->listFolder(path);
    showFolderFiles();
    emit folderChosen(path);
}

// Selects the chosen folder in the folder list and scrolls to it, opening the folders above it.
void PictureFileChooser::showFolderInList()
{
    const QModelIndex inList = m_oneVolume->mapFromSource(m_folderModel->index(m_folder));
    if (!inList.isValid())
        return;
    if (m_folderList->currentIndex() != inList)
        m_folderList->setCurrentIndex(inList);
    m_folderList->scrollTo(inList, QAbstractItemView::PositionAtCenter);
}

void PictureFileChooser::followFolderList(const QModelIndex &current)
{
    if (current.isValid())
        chooseFolder(m_folderModel->filePath(m_oneVolume->mapToSource(current)));
}

void PictureFileChooser::chooseFile(const QString &filePath)
{
    const QFileInfo file(filePath);
    chooseFolder(file.absolutePath());
    const QModelIndex inList = m_files->mapFromSource(m_fileModel->index(file.absoluteFilePath()));
    m_fileList->selectionModel()->setCurrentIndex(inList, QItemSelectionModel::ClearAndSelect);
}

QString PictureFileChooser::selectedFileName() const
{
    const QModelIndexList selected = m_fileList->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : m_fileModel->fileName(m_files->mapToSource(selected.first()));
}

QString PictureFileChooser::joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString PictureFileChooser::selectedFilePath() const
{
    const QString name = selectedFileName();
    return name.isEmpty() ? QString() : joinPath(m_folder, name);
}

void PictureFileChooser::tellChosenFile()
{
    const QString path = selectedFilePath();
    if (!path.isEmpty())
        emit fileChosen(path);
}

} // namespace pictures
