#include "pictures/UploadPicture.h"

#include "shell/Controls.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureUpload.h"
#include "pictures/PicturesFolder.h"
#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "shell/FieldGrid.h"
#include "shell/RecordBar.h"
#include "store/StoreError.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

using namespace shell;
using namespace pictures;
using namespace shell::Controls;

namespace pictures {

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

} // namespace pictures

namespace {

bool isReadableVolume(const QString &rootPath)
{
    const QStorageInfo volume(rootPath);
    return volume.isValid() && volume.isReady() && QDir(rootPath).isReadable();
}

} // namespace

UploadPicture::UploadPicture(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("UploadPicture"));
    setWindowTitle(QStringLiteral("Upload Pictures"));
    Appearance::useWindowBackground(this);
    setFont(Appearance::sansFont(8.25));

    auto *estateFrame = frame(QStringLiteral("Frame4"), QStringLiteral("Real Estate Informations"), this);
    buildEstateFrame(estateFrame);

    m_preview = namedLabel(QStringLiteral("imgSmall"), QString(), this);
    m_preview->setFixedSize(Appearance::twips(2295), Appearance::twips(1935));
    m_preview->setScaledContents(true);

    QLabel *firstSelect = warningLabel(QStringLiteral("Label11"),
                                       QStringLiteral("Warning : Please first select the Real Estate."), this);

    auto *pictureFrame = frame(QStringLiteral("FrameResimYukle"), QStringLiteral("Picture Informations"), this);
    buildPictureFrame(pictureFrame);

    auto *top = new QHBoxLayout;
    top->addWidget(estateFrame, 1);
    top->addWidget(m_preview, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(firstSelect);
    layout->addWidget(pictureFrame, 1);

    connect(m_browser, &shell::RecordBar::repositioned, this, &UploadPicture::showTypeLabel);
    connect(m_save, &QToolButton::clicked, this, &UploadPicture::save);
    connect(m_close, &QToolButton::clicked, this, &UploadPicture::reject);

    fillVolumeList();
    chooseFolder(QDir::currentPath());

    try {
        m_browser->refresh();
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
    }
}

UploadPicture::~UploadPicture() = default;

void UploadPicture::buildEstateFrame(QWidget *estateFrame)
{
    m_browser = new shell::RecordBar(QStringLiteral("datEmlakSec"),
                                     QStringLiteral("Select the Real Estate to Upload Picture"), estateFrame);
    m_browser->setRecordSource(QStringLiteral("EMLAK"));
    const QList<QLabel *> values = shell::layOutFieldRows(
        estateFrame,
        {
            {QStringLiteral("Label12(1)"), QStringLiteral("Estate Id:"), QStringLiteral("lblEmlakNo"),
             QStringLiteral("EMLAK_ID"), 0, 0},
            {QStringLiteral("Label9"), QStringLiteral("Type:"), QStringLiteral("lblType"), QStringLiteral("EMLAKTIPI"), 0, 1},
            {QStringLiteral("Label12(0)"), QStringLiteral("Address :"), QStringLiteral("Label2(1)"), QStringLiteral("ADRES"),
             1, 0, true},
            {QStringLiteral("Label13(0)"), QStringLiteral("State :"), QStringLiteral("Label4(1)"), QStringLiteral("IL"), 2, 0},
            {QStringLiteral("Label5(1)"), QStringLiteral("City :"), QStringLiteral("Label6(1)"), QStringLiteral("ILCE"), 2, 1},
        },
        m_browser);
    m_type = values.at(1);
    shell::fieldGridOf(estateFrame)->addWidget(m_browser, 3, 0, 1, 4);
    useNormalFont(estateFrame);
}

void UploadPicture::buildPictureFrame(QWidget *pictureFrame)
{
    m_volumes = new QComboBox(pictureFrame);
    m_volumes->setObjectName(QStringLiteral("driveLetters"));

    m_folderModel = new QFileSystemModel(this);
    m_folderModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folderModel->setReadOnly(true);
    m_folderModel->setRootPath(QStringLiteral("/"));
    m_oneVolume = new pictures::OneVolumeFolders(this);
    m_oneVolume->setSourceModel(m_folderModel);
    m_folderList = new QTreeView(pictureFrame);
    m_folderList->setObjectName(QStringLiteral("DirResim"));
    m_folderList->setModel(m_oneVolume);
    m_folderList->setHeaderHidden(true);
    for (int column = 1; column < m_folderModel->columnCount(); ++column)
        m_folderList->hideColumn(column);
    m_folderList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_folderList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_fileModel = new QFileSystemModel(this);
    m_fileModel->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    m_fileModel->setReadOnly(true);
    m_fileList = new QListView(pictureFrame);
    m_fileList->setObjectName(QStringLiteral("FileResim"));
    m_files = new pictures::FilesOnly(this);
    m_files->setSourceModel(m_fileModel);
    m_fileList->setModel(m_files);
    m_fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_path = new QLineEdit(pictureFrame);
    m_path->setObjectName(QStringLiteral("txtResimAdi"));
    m_path->setEnabled(false);

    m_save = commandButton(QStringLiteral("cmdKaydet"), QStringLiteral("&Save"), QStringLiteral(":/icons/Save.png"), 22, pictureFrame, QSize(1215, 735));
    m_close = commandButton(QStringLiteral("cmdKapat"), QStringLiteral("Close"), QStringLiteral(":/icons/Close.png"), 22, pictureFrame, QSize(1215, 735));
    m_save->setFont(Appearance::captionFont());
    m_close->setFont(Appearance::captionFont());

    auto *grid = new QGridLayout(pictureFrame);
    grid->addWidget(warningLabel(QStringLiteral("Label1(1)"), QStringLiteral("Please Select a Directory"), pictureFrame),
                    0, 0);
    grid->addWidget(m_volumes, 1, 0);
    grid->addWidget(warningLabel(QStringLiteral("Label1(0)"), QStringLiteral("Please Select a Folder"), pictureFrame), 2,
                    0);
    grid->addWidget(m_folderList, 3, 0);
    grid->addWidget(warningLabel(QStringLiteral("Label8"), QStringLiteral("Please Select a Picture"), pictureFrame), 0, 1);
    grid->addWidget(m_fileList, 1, 1, 3, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 2, 3, 1);
    grid->addWidget(namedLabel(QStringLiteral("Label2(0)"), QStringLiteral("Path :"), pictureFrame), 4, 0, 1, 3);
    grid->addWidget(m_path, 5, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    useNormalFont(pictureFrame);

    connect(m_volumes, &QComboBox::activated, this,
            [this](int index) { chooseVolume(m_volumes->itemData(index).toString()); });
    connect(m_folderList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &UploadPicture::followFolderList);
    // The folders on the way down to the chosen one load in the background, and each load
    // moves the rows below it: the chosen one is selected and brought into sight again once
    // the rows have settled.
    connect(m_folderModel, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        const QString folder = QDir::cleanPath(loaded);
        if (folder != m_folder && pictures::OneVolumeFolders::isAtOrBelow(m_folder, folder))
            QTimer::singleShot(0, this, &UploadPicture::showFolderInList);
    });
    // Sorting the loaded folders moves rows too, after their load is reported: until the user
    // turns to the folder list, it keeps the chosen folder in sight.
    const auto keepFolderInSight = [this] {
        if (m_keepFolderInSight)
            QTimer::singleShot(0, this, &UploadPicture::showFolderInList);
    };
    connect(m_oneVolume, &QAbstractItemModel::layoutChanged, this, keepFolderInSight);
    connect(m_oneVolume, &QAbstractItemModel::rowsInserted, this, keepFolderInSight);
    connect(m_folderList->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { m_keepFolderInSight = false; });
    connect(m_folderList, &QTreeView::pressed, this, [this] { m_keepFolderInSight = false; });
    connect(m_fileList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UploadPicture::showChosenFile);
}

QString UploadPicture::typeLabelText(const QString &storedType)
{
    if (storedType == QLatin1String("SATILIK"))
        return QStringLiteral("Sale");
    if (storedType == QLatin1String("KIRALIK"))
        return QStringLiteral("Rent");
    return storedType;
}

void UploadPicture::showTypeLabel()
{
    m_type->setText(typeLabelText(m_type->text()));
}

void UploadPicture::fillVolumeList()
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
void UploadPicture::showVolumeInList(const QString &rootPath)
{
    m_volume = rootPath;
    if (m_volumes->findData(rootPath) < 0)
        m_volumes->addItem(rootPath, rootPath);
    m_volumes->setCurrentIndex(m_volumes->findData(rootPath));
    m_oneVolume->setVolume(rootPath);
    m_folderList->setRootIndex(m_oneVolume->mapFromSource(m_folderModel->index(rootPath).parent()));
}

void UploadPicture::chooseVolume(const QString &rootPath)
{
    if (!isReadableVolume(rootPath)) {
        Messages::show(QStringLiteral("This device is not available."), QString(), Buttons::Ok, this);
        m_volumes->setCurrentIndex(m_volumes->findData(m_volume));
        return;
    }
    showVolumeInList(rootPath);
    chooseFolder(rootPath);
}

void UploadPicture::chooseFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (path == m_folder)
        return;
    m_folder = path;
    // A folder outside the shown volume (volumes mounted below it belong to its folders).
    if (m_volume.isEmpty() || !pictures::OneVolumeFolders::isAtOrBelow(path, m_volume))
        showVolumeInList(QStorageInfo(path).rootPath());
    if (m_folderList->currentIndex() != m_oneVolume->mapFromSource(m_folderModel->index(path)))
        showFolderInList(); // chosen elsewhere than in the folder list
    m_path->setText(QDir::toNativeSeparators(path));
    m_fileList->clearSelection();
    m_fileModel->setRootPath(path);
    m_files->listFolder(path);
    m_fileList->setRootIndex(m_files->mapFromSource(m_fileModel->index(path)));
}

// Selects the chosen folder in the folder list and scrolls to it, opening the folders above it.
void UploadPicture::showFolderInList()
{
    const QModelIndex inList = m_oneVolume->mapFromSource(m_folderModel->index(m_folder));
    if (!inList.isValid())
        return;
    if (m_folderList->currentIndex() != inList)
        m_folderList->setCurrentIndex(inList);
    m_folderList->scrollTo(inList, QAbstractItemView::PositionAtCenter);
}

void UploadPicture::followFolderList(const QModelIndex &current)
{
    if (current.isValid())
        chooseFolder(m_folderModel->filePath(m_oneVolume->mapToSource(current)));
}

void UploadPicture::chooseFile(const QString &filePath)
{
    const QFileInfo file(filePath);
    chooseFolder(file.absolutePath());
    const QModelIndex inList = m_files->mapFromSource(m_fileModel->index(file.absoluteFilePath()));
    m_fileList->selectionModel()->setCurrentIndex(inList, QItemSelectionModel::ClearAndSelect);
}

QString UploadPicture::selectedFileName() const
{
    const QModelIndexList selected = m_fileList->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : m_fileModel->fileName(m_files->mapToSource(selected.first()));
}

QString UploadPicture::joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void UploadPicture::showChosenFile()
{
    const QString name = selectedFileName();
    if (name.isEmpty())
        return;
    const QString path = joinPath(m_folder, name);
    m_path->setText(QDir::toNativeSeparators(path));
    const PictureFile::Read picture = PictureFile::read(path, m_preview->size(), PictureFile::Fit::Stretch);
    if (picture.ok())
        m_preview->setPixmap(QPixmap::fromImage(picture.image));
    else
        m_preview->clear();
}

QString UploadPicture::savedText(const QString &chosenName, const QString &keptName)
{
    const QString saved = QStringLiteral("Picture is saved to our database!");
    if (keptName == chosenName)
        return saved;
    return saved + QLatin1Char('\n')
           + QStringLiteral("Another picture is already named %1, so this one is stored as %2.")
                 .arg(chosenName, keptName);
}

void UploadPicture::save()
{
    const QString name = selectedFileName();
    if (name.isEmpty()) {
        Messages::show(QStringLiteral("Please select a picture!"), QStringLiteral("Warning!"), Buttons::Ok, this);
        return;
    }
    const QString path = joinPath(m_folder, name);
    if (PictureFile::read(path, m_preview->size(), PictureFile::Fit::Stretch).problem
        == PictureFile::Problem::NotAPicture) {
        m_preview->clear();
        Messages::show(QStringLiteral("The selected file is not a picture!"), QStringLiteral("Warning!"), Buttons::Ok,
                       this);
        return;
    }
    QString keptName;
    try {
        const qint64 estateId = m_browser->value(QStringLiteral("EMLAK_ID")).toLongLong();
        keptName = uploadPicture(estateId, path);
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
        return;
    } catch (const PicturesFolder::Failure &failure) {
        Messages::showError(failure.message(), this);
        return;
    }
    Messages::show(savedText(name, keptName), QStringLiteral("Picture Saved"), Buttons::Ok, this);
    accept();
}
