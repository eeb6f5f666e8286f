/*
 * Lets the user pick an estate and a picture file and store the picture for that estate. Choosing
 * a file starts a background check through PictureLoader, which also fills the preview; m_check
 * holds the path checked, whether its check still runs, and its result. Save uses that result to
 * refuse unfit files, then calls uploadPicture with the shown estate's id. A Save pressed while
 * the check runs sets m_saveWhenChecked, so the arriving result calls save again.
 */
#include "pictures/UploadPicture.h"

#include "shell/Controls.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureFileChooser.h"
#include "pictures/PictureLoader.h"
#include "pictures/PictureUpload.h"
#include "pictures/PictureStore.h"
#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "shell/FieldGrid.h"
#include "shell/RecordBar.h"
#include "shell/ScreenFit.h"
#include "store/EstateColumns.h"
#include "store/StoreError.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;
using namespace pictures;
using namespace shell::Controls;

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
    // Fixed, because the check decodes the picture stretched to exactly this size.
    m_preview->setFixedSize(Appearance::twips(2295), Appearance::twips(1935));
    m_preview->setScaledContents(true);
    m_preview->setAlignment(Qt::AlignCenter);
    m_loader = new PictureLoader(this);

    QLabel *firstSelect =
        warningLabel(QStringLiteral("Label11"), QStringLiteral("Warning : Please first select the Real Estate."), this);

    auto *pictureFrame = frame(QStringLiteral("FrameResimYukle"), QStringLiteral("Picture Informations"), this);
    buildPictureFrame(pictureFrame);

    auto *top = new QHBoxLayout;
    top->addWidget(estateFrame, 1);
    top->addWidget(m_preview, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(firstSelect);
    layout->addWidget(pictureFrame, 1);

    // showTypeLabel rewrites whatever the type label holds, so it has to run after the label is
    // filled for the new row. Qt calls slots in connection order, and this one is connected after
    // the field rows were laid out.
    connect(m_browser, &shell::RecordBar::repositioned, this, &UploadPicture::showTypeLabel);
    connect(m_loader, &PictureLoader::loaded, this, &UploadPicture::showCheckedFile);
    connect(m_save, &QToolButton::clicked, this, &UploadPicture::save);
    connect(m_close, &QToolButton::clicked, this, &UploadPicture::reject);
    ScreenFit::keepOnScreen(this, {m_save, m_close});

    // The chooser starts in the program's current folder.
    m_chooser->chooseFolder(QDir::currentPath());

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
    const QList<shell::FieldRow> rows{
        {QStringLiteral("Label12(1)"), QStringLiteral("Estate Id:"), QStringLiteral("lblEmlakNo"),
         store::Column::EstateId, 0, 0},
        {QStringLiteral("Label9"), QStringLiteral("Type:"), QStringLiteral("lblType"), store::Column::EstateType, 0, 1},
        {QStringLiteral("Label12(0)"), QStringLiteral("Address :"), QStringLiteral("Label2(1)"), store::Column::Address,
         1, 0, true},
        {QStringLiteral("Label13(0)"), QStringLiteral("State :"), QStringLiteral("Label4(1)"), store::Column::State, 2,
         0},
        {QStringLiteral("Label5(1)"), QStringLiteral("City :"), QStringLiteral("Label6(1)"), store::Column::City, 2, 1},
    };
    const QList<QLabel *> values = shell::layOutFieldRows(estateFrame, rows, m_browser);
    // Index 1 is taken as the value label of the Type row, the second row given.
    m_type = values.at(1);
    // The record bar goes under the fields, in grid row 3 across four columns.
    shell::fieldGridOf(estateFrame)->addWidget(m_browser, 3, 0, 1, 4);
    useNormalFont(estateFrame);
}

void UploadPicture::buildPictureFrame(QWidget *pictureFrame)
{
    m_chooser = new PictureFileChooser(pictureFrame);
    m_path = new QLineEdit(pictureFrame);
    m_path->setObjectName(QStringLiteral("txtResimAdi"));
    // Disabled: the path only shows the chosen folder or file and cannot be typed into.
    m_path->setEnabled(false);

    m_save = commandButton(QStringLiteral("cmdKaydet"), QStringLiteral("&Save"), QStringLiteral(":/icons/Save.png"), 22,
                           pictureFrame, QSize(1215, 735));
    m_close = commandButton(QStringLiteral("cmdKapat"), QStringLiteral("Close"), QStringLiteral(":/icons/Close.png"),
                            22, pictureFrame, QSize(1215, 735));
    m_save->setFont(Appearance::captionFont());
    m_close->setFont(Appearance::captionFont());

    auto *grid = new QGridLayout(pictureFrame);
    grid->addWidget(m_chooser, 0, 0);
    auto *buttons = new QVBoxLayout;
    buttons->addSpacing(m_chooser->captionHeight()); // level with the lists, below their captions
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(namedLabel(QStringLiteral("Label2(0)"), QStringLiteral("Path :"), pictureFrame), 1, 0, 1, 2);
    grid->addWidget(m_path, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    useNormalFont(pictureFrame);

    connect(m_chooser, &PictureFileChooser::folderChosen, this,
            [this](const QString &folder) { m_path->setText(QDir::toNativeSeparators(folder)); });
    connect(m_chooser, &PictureFileChooser::fileChosen, this, &UploadPicture::showChosenFile);
}

// The two stored type codes are shown as Sale and Rent; any other value is shown as stored.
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

void UploadPicture::showChosenFile(const QString &path)
{
    m_path->setText(QDir::toNativeSeparators(path));
    // A new check replaces the old one: its result is pending, and a Save waiting for an earlier
    // file is dropped.
    m_check = Check{path, true, {}};
    m_saveWhenChecked = false;
    m_preview->setText(QStringLiteral("Loading…"));
    // checkEnd asks the reading to report a file that ends before its picture does. Loading a new
    // file stops the reading of the previous one.
    m_loader->loadFile(path, m_preview->size(), PictureFile::Fit::Stretch, true);
}

void UploadPicture::showCheckedFile(const PictureFile::Read &picture)
{
    // The result is kept even when it is a failure, for save to judge.
    m_check.pending = false;
    m_check.picture = picture;
    if (picture.ok())
        m_preview->setPixmap(QPixmap::fromImage(picture.image));
    else
        m_preview->clear();
    // The flag is cleared before save runs, since save sets it again when the selection changed
    // meanwhile and a new check starts.
    if (m_saveWhenChecked) {
        m_saveWhenChecked = false;
        save();
    }
}

QString UploadPicture::tooLargeText(QSize size)
{
    return QStringLiteral("The picture is too large: at %1 x %2 pixels it needs more than %3 MB of memory to be "
                          "shown, so it cannot be saved. Please save it with fewer pixels and choose it again!")
        .arg(size.width())
        .arg(size.height())
        .arg(PictureFile::MemoryLimitMegabytes);
}

bool UploadPicture::mayBeSaved(const PictureFile::Read &checked)
{
    // Refuses only a file that is not a picture or is too large; the other problems fall through
    // to the end check and then the upload.
    switch (checked.problem) {
    case PictureFile::Problem::NotAPicture:
        Messages::show(QStringLiteral("The selected file is not a picture!"), QStringLiteral("Warning!"), Buttons::Ok,
                       this);
        return false;
    case PictureFile::Problem::TooLarge:
        Messages::show(tooLargeText(checked.size), QStringLiteral("Warning!"), Buttons::Ok, this);
        return false;
    case PictureFile::Problem::None:
    case PictureFile::Problem::Missing: // the copy tells it in words that name the file
    case PictureFile::Problem::NotReached:
        break;
    }
    // A file that ends early can still be saved when the user presses OK; Cancel keeps the dialog
    // open for another choice.
    if (!checked.endMissing)
        return true;
    const QString incomplete =
        QStringLiteral("The picture file is incomplete: it ends before the picture does, so its lower part shows "
                       "grey. Press OK to save it as it is, or Cancel to choose another file.");
    return Messages::show(incomplete, QStringLiteral("Message"), Buttons::OkCancel, this) == Answer::Ok;
}

QString UploadPicture::savedText(const QString &chosenName, const QString &keptName)
{
    QString saved = QStringLiteral("Picture is saved to our database!");
    // Chosen "house1.jpg" kept as "house1 (2).jpg" adds a second line naming both; equal names
    // give the first line only.
    if (keptName == chosenName)
        return saved;
    return saved + QLatin1Char('\n')
           + QStringLiteral("Another picture is already named %1, so this one is stored as %2.")
                 .arg(chosenName, keptName);
}

void UploadPicture::save()
{
    const QString name = m_chooser->selectedFileName();
    if (name.isEmpty()) {
        Messages::show(QStringLiteral("Please select a picture!"), QStringLiteral("Warning!"), Buttons::Ok, this);
        return;
    }
    const QString path = m_chooser->selectedFilePath();
    // The selection may differ from the file last checked. A check of the selected file then
    // starts here, and the pending test below puts Save off until it ends.
    if (m_check.path != path)
        showChosenFile(path);
    if (m_check.pending) {
        m_saveWhenChecked = true; // the file is still being read: Save goes on when it is
        return;
    }
    // m_check.picture belongs to this very path, since the path test above would otherwise have
    // restarted the check.
    if (!mayBeSaved(m_check.picture))
        return;
    QString keptName;
    try {
        // The id is read from the row the record bar shows at the moment of saving.
        const qint64 estateId = m_browser->value(store::Column::EstateId).toLongLong();
        keptName = uploadPicture(estateId, path);
    } catch (const store::StoreError &error) {
        Messages::showError(error, this);
        // Only a desk conflict moves the browser; other database errors leave the shown estate as
        // it is.
        if (error.isDeskConflict())
            showNextEstate();
        return;
    } catch (const PictureStore::Failure &failure) {
        Messages::showError(failure.message(), this);
        return;
    }
    Messages::show(savedText(name, keptName), QStringLiteral("Picture Saved"), Buttons::Ok, this);
    accept();
}

// The shown estate was closed at another desk: the browser shows the next one, and the chosen
// picture stays chosen for it.
void UploadPicture::showNextEstate()
{
    try {
        // A failure while reading the estates again leaves the browser as it was and shows no
        // second message.
        m_browser->requery();
    } catch (const store::StoreError &) {
        // The next save reports what is wrong with the file.
    }
}
