/*
 * Shows the pictures of one estate. The list holds the picture names from the store. Selecting a
 * name asks the loader for that picture: a picture it already has is shown at once; otherwise
 * "Loading…" stands in until loaded calls showLoadedPicture. m_shown keeps the last good pixmap so
 * that it can be restored when a load fails. Printing and saving as PDF both go through
 * pictureToPrint, which either yields the selected name or tells the user why there is none,
 * closing the window when the estate has no pictures.
 */
#include "pictures/KelvoraPictures.h"

#include "shell/Controls.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureLoader.h"
#include "pictures/PrintPage.h"
#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "shell/Printing.h"
#include "shell/ScreenFit.h"
#include "store/PictureRecords.h"
#include "store/StoreError.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;
using pictures::PictureFile;

KelvoraPictures::KelvoraPictures(qint64 estateId, QWidget *owner)
    : QDialog(owner)
    , m_estateId(estateId)
{
    setObjectName(QStringLiteral("KelvoraPictures"));
    setWindowTitle(QStringLiteral("Real Estate Pictures"));
    Appearance::useWindowBackground(this);
    setFont(Appearance::sansFont(8.25));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstResim"));
    m_list->setAccessibleName(windowTitle());
    // Sorting is off so the names keep the order in which namesOf returns them.
    m_list->setSortingEnabled(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFixedWidth(Appearance::twips(2415));

    // This is shell's commandButton, which takes the icon size and a minimum size in twips.
    m_print = Controls::commandButton(QStringLiteral("cmdDuzenle"), QStringLiteral("&Print"),
                                      QStringLiteral(":/icons/Print.png"), 22, this, QSize(1215, 735));

    m_picture = Controls::namedLabel(QStringLiteral("imgKelvora"), QString(), this);
    // The label's fixed size is also the box the loader fits the picture into, so changing it
    // changes the size the pictures are decoded at.
    m_picture->setFixedSize(Appearance::twips(9000), Appearance::twips(7500));
    m_picture->setScaledContents(true);
    m_picture->setAlignment(Qt::AlignCenter);
    m_loader = new pictures::PictureLoader(this);

    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(m_print, 0, Qt::AlignHCenter);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(m_picture, 0, Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &KelvoraPictures::showSelectedPicture);
    connect(m_print, &QToolButton::clicked, this, &KelvoraPictures::printSelected);
    connect(m_loader, &pictures::PictureLoader::loaded, this, &KelvoraPictures::showLoadedPicture);
    Printing::offerPdf(this, m_print, [this] { saveSelectedAsPdf(); });
    ScreenFit::keepOnScreen(this, {m_print});

    // The list is filled after the signals are connected; adding the items selects nothing, so no
    // picture is shown until the user picks one.
    fillPictureList();
}

void KelvoraPictures::fillPictureList()
{
    m_list->clear();
    try {
        // A store error leaves the list empty, so Print then reports that there are no pictures
        // and closes the window.
        m_list->addItems(store::PictureRecords::namesOf(m_estateId));
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
    }
}

void KelvoraPictures::showSelectedPicture()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // A clear selection also arrives here, as when the list is cleared; the picture shown stays.
    if (selected.isEmpty())
        return;
    const auto known = m_loader->loadKept(selected.first()->text(), m_picture->size(), PictureFile::Fit::Stretch);
    if (known)
        showLoadedPicture(*known);
    else
        m_picture->setText(QStringLiteral("Loading…"));
}

// A picture that cannot be shown is told, and the picture shown before stays.
void KelvoraPictures::showLoadedPicture(const PictureFile::Read &picture)
{
    if (!picture.ok()) {
        // Restoring the last good pixmap replaces the "Loading…" text; with nothing shown before,
        // the label is emptied.
        if (m_shown.isNull())
            m_picture->clear();
        else
            m_picture->setPixmap(m_shown);
        PictureFile::warnAbout(picture, this);
        return;
    }
    m_shown = QPixmap::fromImage(picture.image);
    m_picture->setPixmap(m_shown);
}

// The list makes its first name current, unselected, when it takes the focus; the first
// Up or Down then selects that name instead of moving past it.
bool KelvoraPictures::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress && m_list->selectedItems().isEmpty()
        && m_list->count() > 0) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // currentRow is -1 when no row is current, so qMax selects row 0; with 3 names and row
            // 2 current, row 2 is selected. Returning true drops the key so the list does not also
            // move.
            m_list->setCurrentRow(qMax(m_list->currentRow(), 0), QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<QString> KelvoraPictures::pictureToPrint()
{
    if (m_list->count() == 0) {
        Messages::show(QStringLiteral("You dont have any pictures to print. Please upload pictures!"),
                       QStringLiteral("Warning!"), Buttons::Ok, this);
        // With no pictures there is nothing to choose, so the window is closed after the warning.
        reject();
        return std::nullopt;
    }
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        Messages::show(QStringLiteral("Please Select a Picture"), QStringLiteral("Message"), Buttons::Ok, this);
        return std::nullopt;
    }
    return selected.first()->text();
}

void KelvoraPictures::printSelected()
{
    if (const auto name = pictureToPrint())
        PrintPage::open(*name, parentWidget());
}

void KelvoraPictures::saveSelectedAsPdf()
{
    if (const auto name = pictureToPrint())
        PrintPage::saveAsPdf(*name, parentWidget());
}
