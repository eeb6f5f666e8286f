#include "pictures/RemovePicture.h"

#include "shell/Controls.h"
#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "shell/FieldGrid.h"
#include "shell/RecordBar.h"
#include "shell/ScreenFit.h"
#include "store/EstateColumns.h"
#include "store/PictureRecords.h"
#include "store/StoreError.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;
using namespace shell::Controls;

// Lets the user detach a picture name from an estate. The record bar steps through the estate
// rows, and each time it repositions, fillPictureList reads that estate's picture names into the
// list. removeSelected deletes one record of the selected name for the estate's id, then refills
// the list. Database errors are shown as messages and leave the dialog open.
RemovePicture::RemovePicture(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("RemovePicture"));
    setWindowTitle(QStringLiteral("Remove Picture"));
    Appearance::useWindowBackground(this);
    setFont(Appearance::sansFont(8.25));
    setMinimumWidth(Appearance::twips(5500));

    auto *layout = new QVBoxLayout(this);
    // buildEstateFrame must run first: it creates m_browser, which the field rows bind to and
    // which buildBrowserFrame later moves into the bottom frame.
    layout->addWidget(buildEstateFrame());
    layout->addWidget(buildPictureFrame(), 1);
    layout->addWidget(buildBrowserFrame());

    // Connected before the first refresh, so any repositioning that refresh causes already fills
    // the list.
    connect(m_browser, &shell::RecordBar::repositioned, this, &RemovePicture::fillPictureList);
    connect(m_remove, &QToolButton::clicked, this, &RemovePicture::removeSelected);
    connect(m_close, &QToolButton::clicked, this, &RemovePicture::reject);
    followReadingOrder();
    shell::ScreenFit::keepOnScreen(this, {m_remove, m_close});

    try {
        // A failed first read is reported, and the dialog still opens.
        m_browser->refresh();
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
    }
}

// Tab goes as the window reads: the picture list, the record bar below it, then its buttons.
void RemovePicture::followReadingOrder()
{
    QWidget *previous = m_list;
    // Every tool button inside the record bar is chained in the order findChildren returns them,
    // starting right after the list.
    for (QToolButton *step : m_browser->findChildren<QToolButton *>()) {
        QWidget::setTabOrder(previous, step);
        previous = step;
    }
    QWidget::setTabOrder(previous, m_remove);
    QWidget::setTabOrder(m_remove, m_close);
}

QWidget *RemovePicture::buildEstateFrame()
{
    QGroupBox *estateFrame = frame(QStringLiteral("Frame4"), QStringLiteral("Real Estate Informations"), this);
    m_browser = new shell::RecordBar(QStringLiteral("EMLAKLISTESI"), QStringLiteral("Select the Real Estate"), this);
    m_browser->setRecordSource(QStringLiteral("EMLAK"));
    // The two numbers of each row place it in the grid, row first: Estate Id and Type share row 0,
    // Address takes row 1, and State and City share row 2.
    const QList<shell::FieldRow> rows{
        {QStringLiteral("Label12(1)"), QStringLiteral("Estate Id :"), QStringLiteral("lblEmlakNo"),
         store::Column::EstateId, 0, 0},
        {QStringLiteral("Label3"), QStringLiteral("Type:"), QStringLiteral("lblType"), store::Column::EstateType, 0, 1},
        {QStringLiteral("Label12(0)"), QStringLiteral("Address :"), QStringLiteral("Label2"), store::Column::Address, 1,
         0, true},
        {QStringLiteral("Label13(0)"), QStringLiteral("State :"), QStringLiteral("Label4(1)"), store::Column::State, 2,
         0},
        {QStringLiteral("Label5(1)"), QStringLiteral("City :"), QStringLiteral("Label6(1)"), store::Column::City, 2, 1},
    };
    shell::layOutFieldRows(estateFrame, rows, m_browser);
    useNormalFont(estateFrame);
    return estateFrame;
}

QWidget *RemovePicture::buildPictureFrame()
{
    QGroupBox *pictureFrame =
        frame(QStringLiteral("frmRemovePicture"), QStringLiteral("Select the Picture to remove"), this);
    m_list = new QListWidget(pictureFrame);
    m_list->setObjectName(QStringLiteral("lstRemovePicture"));
    m_list->setAccessibleName(pictureFrame->title());
    m_list->setSortingEnabled(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *layout = new QVBoxLayout(pictureFrame);
    layout->addWidget(m_list);
    useNormalFont(pictureFrame);
    return pictureFrame;
}

QWidget *RemovePicture::buildBrowserFrame()
{
    QGroupBox *bottom = frame(QStringLiteral("Frame1"), QString(), this);
    // The record bar was made inside the estate frame; here it is moved into the bottom frame,
    // above the two buttons.
    m_browser->setParent(bottom);
    m_remove = commandButton(QStringLiteral("cmdRemove"), QStringLiteral("&Remove"),
                             QStringLiteral(":/icons/Remove.png"), 22, bottom, QSize(1215, 735));
    m_close = commandButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"), QStringLiteral(":/icons/Close.png"),
                            22, bottom, QSize(1215, 735));
    auto *grid = new QGridLayout(bottom);
    grid->addWidget(m_browser, 0, 0, 1, 3);
    grid->addWidget(m_remove, 1, 0, Qt::AlignLeft);
    grid->addWidget(m_close, 1, 2, Qt::AlignRight);
    // The stretching empty middle column pushes Remove to the left edge and Close to the right.
    grid->setColumnStretch(1, 1);
    useNormalFont(bottom);
    return bottom;
}

void RemovePicture::fillPictureList()
{
    // Cleared first, so an empty estate table or a failed read never leaves another estate's names
    // in the list.
    m_list->clear();
    if (m_browser->isEmpty())
        return;
    try {
        // The names are looked up by the shown row's EstateId value, read as a 64-bit number.
        m_list->addItems(store::PictureRecords::namesOf(m_browser->value(store::Column::EstateId).toLongLong()));
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
    }
}

void RemovePicture::removeSelected()
{
    // The list allows one selection at most, so the first selected item is the only one.
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        Messages::show(QStringLiteral("Please select a picture!"), QStringLiteral("Warning!"), Buttons::Ok, this);
        return;
    }
    try {
        // Only one record of that name for this estate is deleted; no picture file is touched
        // here.
        store::PictureRecords::removeOne(m_browser->value(store::Column::EstateId).toLongLong(),
                                         selected.first()->text());
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
        return;
    }
    Messages::show(QStringLiteral("Picture is successfully removed!"), QStringLiteral("Success"), Buttons::Ok, this);
    // Refilled so the removed name disappears, or shows again when the estate still has another
    // record of it.
    fillPictureList();
}
