/*
 * Lets the user step through the EMLAK records and close the shown estate, either archiving it to
 * the monthly report or removing it outright. The RecordBar fills every label; its repositioned
 * signal refreshes the price label and m_shownPrice, which the archive step later stores. Closing
 * first checks the database connection, then asks a Yes/No/Cancel question, then runs one of two
 * transactional paths that each begin by requiring the shown row to be unchanged in the store. A
 * failed connection or closing keeps the window open, requerying on a desk conflict; a successful
 * closing or a cancel accepts it.
 */
#include "closing/DeleteRecord.h"

#include "shell/Appearance.h"
#include "shell/Controls.h"
#include "shell/Messages.h"
#include "shell/Regional.h"
#include "shell/FieldGrid.h"
#include "shell/RecordBar.h"
#include "shell/ScreenFit.h"
#include "store/Database.h"
#include "store/EstateColumns.h"
#include "store/ListingClosing.h"
#include "store/PriceLookup.h"
#include "store/StoreError.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;
using namespace shell::Controls;

namespace {

// Yes archives and removes, No only removes, any other answer cancels; each outcome has its own
// message below.
const QString Question = QStringLiteral("Do you want to add this Real Estate to your monthly report?");
const QString Archived =
    QStringLiteral("The record is successfully added to monthly report and removed from the Real Estate list!");
const QString Deleted = QStringLiteral("The record is successfully deleted from the Real Estate list!");
const QString Canceled = QStringLiteral("Update is canceled!");
const QString MessageTitle = QStringLiteral("Message");
const QString DeletedTitle = QStringLiteral("Record Deleted");

// The picture of cmdKayitSil: a "sold" sign hanging from its post.
QIcon soldSignIcon()
{
    // The icon is 48 by 48 pixels, the button's icon size: a brown post at x=8 with an arm along
    // y=6 to x=42, and two grey hangers at x=16 and x=38 dropping to y=16, the top of the red
    // board spanning x 11–45 and y 16–34.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 70, 30), 3));
    p.drawLine(8, 46, 8, 4);
    p.drawLine(8, 6, 42, 6);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawLine(16, 6, 16, 16);
    p.drawLine(38, 6, 38, 16);
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(210, 20, 20));
    p.drawRoundedRect(QRectF(11, 16, 34, 18), 3, 3);
    QFont font = Appearance::sansFont(7, true);
    // The pixel size replaces the 7-point size just set, so the text keeps to the 18-pixel-high
    // board.
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(11, 16, 34, 18), Qt::AlignCenter, QStringLiteral("SOLD"));
    return QIcon(pixmap);
}

} // namespace

DeleteRecord::DeleteRecord(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("DeleteRecord"));
    setWindowTitle(QStringLiteral("Sold or Rented Record"));
    Appearance::useWindowBackground(this);
    buildControls();
    shell::ScreenFit::keepOnScreen(this, {m_soldButton});
    // Loading comes after the controls are built, so the labels and the price slot are in place
    // before the first record shows.
    loadEstates();
}

QWidget *DeleteRecord::estateFrame()
{
    QGroupBox *box = frame(QStringLiteral("Frame4"), QStringLiteral("Real Estate Informartions"), this);
    const QList<shell::FieldRow> rows{
        {QStringLiteral("Label12(1)"), QStringLiteral("Estate Id :"), QStringLiteral("lblEmlakNo"),
         store::Column::EstateId, 0, 0, false, 1200},
        {QStringLiteral("Label3"), QStringLiteral("Type:"), QStringLiteral("lblType"), store::Column::EstateType, 0, 1,
         false, 1200},
        {QStringLiteral("Label12(0)"), QStringLiteral("Address :"), QStringLiteral("lblAdress"), store::Column::Address,
         1, 0, true, 1200},
        {QStringLiteral("Label13(0)"), QStringLiteral("State :"), QStringLiteral("lblState(1)"), store::Column::State,
         2, 0, false, 1200},
        {QStringLiteral("Label5(1)"), QStringLiteral("City :"), QStringLiteral("lblCity(1)"), store::Column::City, 2, 1,
         false, 1200},
    };
    // The labels come back in row order; the five assignments below depend on that order.
    const QList<QLabel *> values = shell::layOutFieldRows(box, rows, m_browser);
    m_estateNo = values.at(0);
    m_type = values.at(1);
    m_address = values.at(2);
    m_state = values.at(3);
    m_city = values.at(4);
    shell::fieldGridOf(box)->setHorizontalSpacing(8);
    return box;
}

QWidget *DeleteRecord::conditionsFrame()
{
    QGroupBox *box = frame(QStringLiteral("Frame3"), QStringLiteral("Conditions"), this);
    const QList<shell::FieldRow> rows{
        {QStringLiteral("Label7"), QStringLiteral("Price :"), QStringLiteral("lblPrice"), QString(), 0, 0, false, 1200},
        {QStringLiteral("Label9"), QStringLiteral("Details :"), QStringLiteral("Label10"), store::Column::Details, 1, 0,
         false, 1200},
    };
    const QList<QLabel *> values = shell::layOutFieldRows(box, rows, m_browser);
    m_price = values.at(0);
    m_details = values.at(1);
    shell::fieldGridOf(box)->setHorizontalSpacing(8);
    return box;
}

void DeleteRecord::buildControls()
{
    m_browser =
        new shell::RecordBar(QStringLiteral("EMLAKLISTESI"), QStringLiteral("Select Real Estate to delete"), this);
    m_browser->setRecordSource(QStringLiteral("EMLAK"));

    m_soldButton = new QToolButton(this);
    m_soldButton->setObjectName(QStringLiteral("cmdKayitSil"));
    m_soldButton->setText(QStringLiteral("&Sold or Rented Record"));
    m_soldButton->setIcon(soldSignIcon());
    m_soldButton->setIconSize(QSize(48, 48));
    m_soldButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The button keeps a fixed width but grows vertically to the height of the frames beside it.
    m_soldButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_soldButton->setMinimumWidth(Appearance::twips(2400));
    connect(m_soldButton, &QToolButton::clicked, this, &DeleteRecord::closeShownEstate);

    auto *left = new QVBoxLayout;
    left->addWidget(estateFrame());
    left->addWidget(conditionsFrame());
    left->addWidget(m_browser);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(m_soldButton);
    // Only the width is chosen here; the height follows the layout's size hint.
    resize(Appearance::twips(8400), sizeHint().height());

    connect(m_browser, &shell::RecordBar::repositioned, this, &DeleteRecord::showPrice);
}

void DeleteRecord::loadEstates()
{
    try {
        m_browser->refresh();
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
    }
}

void DeleteRecord::showPrice()
{
    // An estate without a price (or one that can no longer be read) shows no price; closing
    // it reports what is wrong.
    m_shownPrice.reset();
    // The stored amount and the label are both cleared first, so a lookup that throws leaves
    // neither showing the previous estate's price.
    m_price->clear();
    try {
        const store::Money price = store::PriceLookup::price(m_browser->value(store::Column::EstateId));
        m_price->setText(Regional::currencyText(price));
        // m_shownPrice keeps the amount as rounded for display, which is what an archive entry
        // records.
        m_shownPrice = Regional::shownAmount(price);
    } catch (const store::StoreError &) {
        // The price stays as shown; the closing reports what is wrong with the file.
    }
}

void DeleteRecord::closeShownEstate()
{
    // A file that cannot be opened is reported before the user is asked anything.
    try {
        // The connection is only opened or fetched, its result unused; a failure here ends the
        // command before any question is asked.
        store::Database::connection();
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
        return;
    }
    switch (Messages::show(Question, MessageTitle, Buttons::YesNoCancel, this)) {
    case Answer::Yes:
        if (!archiveAndRemoveShownEstate())
            return;
        Messages::show(Archived, MessageTitle, Buttons::Ok, this);
        break;
    case Answer::No:
        if (!removeShownEstate())
            return;
        Messages::show(Deleted, DeletedTitle, Buttons::Ok, this);
        break;
    // Cancel, or any other answer, only tells that nothing changed; the window still closes
    // through accept().
    default:
        Messages::show(Canceled, MessageTitle, Buttons::Ok, this);
        break;
    }
    // Reached only after a successful closing or a cancel; a failed closing has returned above
    // with the window still open.
    accept();
}

// What the window shows of the estate. A closing is refused when another desk has changed
// any of it since: the report entry would keep what is no longer stored.
const QStringList ShownColumns{store::Column::EstateType, store::Column::Address, store::Column::State,
                               store::Column::City,       store::Column::Details, store::Column::Price};

bool DeleteRecord::archiveAndRemoveShownEstate()
{
    try {
        // The key is read before the transaction; requireShownRowStored then refuses, by a
        // StoreError, a row whose ShownColumns no longer match the store, so nothing is written
        // for an estate changed elsewhere.
        const qint64 estateId = m_browser->value(store::Column::EstateId).toLongLong();
        store::Transaction transaction;
        m_browser->requireShownRowStored(ShownColumns);
        // The report entry takes the labels' texts and the shown price rather than fresh values
        // from the store, which is why the row check must pass first.
        store::ListingClosing::archiveAndRemove(
            estateId, Regional::today(),
            {m_address->text(), m_type->text(), m_city->text(), m_state->text(), m_shownPrice});
        // commit() is reached only when the check and the archiving both succeeded; a throw skips
        // it.
        transaction.commit();
        return true;
    } catch (const store::StoreError &error) {
        tellClosingFailed(error);
        return false;
    }
}

bool DeleteRecord::removeShownEstate()
{
    try {
        const qint64 estateId = m_browser->value(store::Column::EstateId).toLongLong();
        store::Transaction transaction;
        m_browser->requireShownRowStored(ShownColumns);
        // The same check and transaction as archiving, but nothing goes to the monthly report.
        store::ListingClosing::remove(estateId);
        transaction.commit();
        return true;
    } catch (const store::StoreError &error) {
        tellClosingFailed(error);
        return false;
    }
}

// The window stays open as it was, except that a listing closed at another desk meanwhile
// gives way to the next one.
void DeleteRecord::tellClosingFailed(const store::StoreError &error)
{
    Messages::showError(error, this);
    // Only a desk conflict rereads the list; any other error leaves the window on the same record.
    if (!error.isDeskConflict())
        return;
    try {
        m_browser->requery();
    } catch (const store::StoreError &) {
        // The next closing reports what is wrong with the file.
    }
}
