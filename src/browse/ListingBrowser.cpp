/*
 * Builds a browse window over one record source in one of two configurations, for rent or for
 * sale, and keeps a price label in step with the record shown. The constructor picks a
 * Configuration, creates the RecordBar first so the field frames can bind their labels to it, then
 * lays out the frames and three command buttons, and loads the first record last. Every command
 * goes through currentEstateId(), so with an empty list the pictures and customer commands do
 * nothing and a printout has no subject. Store errors from showKey, the first load and the requery
 * after a closed listing are caught here rather than passed on.
 */
#include "browse/ListingBrowser.h"

#include "browse/CustomerInformations.h"
#include "shell/Appearance.h"
#include "shell/BrochureOffer.h"
#include "shell/Controls.h"
#include "shell/Printing.h"
#include "shell/ScreenFit.h"
#include "shell/Windows.h"
#include "shell/FieldGrid.h"
#include "shell/Messages.h"
#include "shell/RecordBar.h"
#include "shell/ShownPrice.h"
#include "store/EstateColumns.h"
#include "store/PriceLookup.h"
#include "store/StoreError.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;
using namespace shell::Controls;

// What tells the for-rent window from the for-sale window; every other name is shared.
struct ListingBrowser::Configuration {
    QString windowName;
    QString caption; // the window's and the record bar's
    QString browserName;
    QString recordSource;
    QString estateFrame;
    QString conditionsFrame;
};

namespace {

// The estate key column is the RecordBar's key, the Estate Id label's column and the value
// showPrice prices.
const QString KeyColumn = store::Column::EstateId;
const int ButtonIconSize = 32;

} // namespace

// Both configurations are built once, on first call, as function-local statics; any Kind other
// than ForRent yields the for-sale one.
const ListingBrowser::Configuration &ListingBrowser::configurationOf(Kind kind)
{
    static const Configuration forRent{QStringLiteral("KelvoraForRent"),      QStringLiteral("Real Estate For Rent"),
                                       QStringLiteral("Kiralik_Emlaklar"),    QStringLiteral("KIRALIK EMLAK QUERY"),
                                       QStringLiteral("FrameEmlakBilgileri"), QStringLiteral("FrameEmlakSartlari")};
    static const Configuration forSale{QStringLiteral("KelvoraForSale"),   QStringLiteral("Real Estate For Sale"),
                                       QStringLiteral("Satilik_Emlaklar"), QStringLiteral("SATILIK EMLAK QUERY"),
                                       QStringLiteral("Frame4"),           QStringLiteral("Frame3")};
    return kind == Kind::ForRent ? forRent : forSale;
}

// The window gets `owner` as its Qt parent and is returned unshown.
ListingBrowser *ListingBrowser::forRent(QWidget *owner)
{
    return new ListingBrowser(Kind::ForRent, owner);
}

ListingBrowser *ListingBrowser::forSale(QWidget *owner)
{
    return new ListingBrowser(Kind::ForSale, owner);
}

ListingBrowser::ListingBrowser(Kind kind, QWidget *owner)
    : QDialog(owner)
{
    const Configuration &config = configurationOf(kind);
    setObjectName(config.windowName);
    setWindowTitle(config.caption);
    setFont(Appearance::sansFont(8.25));
    Appearance::useWindowBackground(this);

    // The RecordBar must exist before the frames are made: layOutFieldRows binds each
    // column-backed label to it.
    m_browser = new shell::RecordBar(config.browserName, config.caption, this);
    m_browser->setRecordSource(config.recordSource, {KeyColumn});
    layOut(makeEstateFrame(config), makeConditionsFrame(config));
    // Connected after layOut because showPrice writes to m_price, which makeConditionsFrame sets.
    connect(m_browser, &shell::RecordBar::repositioned, this, &ListingBrowser::showPrice);
    shell::ScreenFit::keepOnScreen(this);
    // Runs last, so a repositioned signal from the first refresh already reaches showPrice.
    load();
}

void ListingBrowser::showEstate(qint64 estateId)
{
    // A StoreError from showKey is shown to the user instead of reaching the caller.
    try {
        m_browser->showKey(estateId);
    } catch (const store::StoreError &error) {
        Messages::showError(error, this);
    }
}

QGroupBox *ListingBrowser::makeEstateFrame(const Configuration &config)
{
    QGroupBox *box = frame(config.estateFrame, QStringLiteral("Real Estate Information"), this);
    const QList<shell::FieldRow> rows{
        {QStringLiteral("Label12(1)"), QStringLiteral("Estate Id:"), QStringLiteral("lblEmlakNo"), KeyColumn, 0, 0,
         true, 1500},
        {QStringLiteral("Label12(0)"), QStringLiteral("Address :"), QStringLiteral("Label2"), store::Column::Address, 1,
         0, true, 3900},
        {QStringLiteral("Label13(0)"), QStringLiteral("State :"), QStringLiteral("Label4"), store::Column::State, 2, 0,
         false, 1650},
        {QStringLiteral("Label5"), QStringLiteral("City :"), QStringLiteral("Label6"), store::Column::City, 2, 1, false,
         1650},
    };
    shell::layOutFieldRows(box, rows, m_browser);
    return box;
}

QGroupBox *ListingBrowser::makeConditionsFrame(const Configuration &config)
{
    QGroupBox *box = frame(config.conditionsFrame, QStringLiteral("Conditions"), this);
    const QList<shell::FieldRow> rows{
        {QStringLiteral("Label7"), QStringLiteral("Price :"), QStringLiteral("Label8"), QString(), 0, 0, false, 2400},
        {QStringLiteral("Label9"), QStringLiteral("Details :"), QStringLiteral("Label10"), store::Column::Details, 1, 0,
         false, 3900},
    };
    // The Price row names no column, so the RecordBar does not fill it; its label, the first one
    // returned, is kept for showPrice.
    m_price = shell::layOutFieldRows(box, rows, m_browser).at(0);
    return box;
}

QToolButton *ListingBrowser::makeCommandButton(const QString &name, const QString &caption, const QString &icon)
{
    // Every command button shares one icon size and a fixed vertical size policy, so only the
    // width follows the layout.
    QToolButton *button = commandButton(name, caption, icon, ButtonIconSize, this, QSize(1455, 900));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

void ListingBrowser::layOut(QGroupBox *estateFrame, QGroupBox *conditionsFrame)
{
    auto *pictures = makeCommandButton(QStringLiteral("cmdResim"), QStringLiteral("Show P&icture"),
                                       QStringLiteral(":/icons/UploadPicture.png"));
    auto *customer = makeCommandButton(QStringLiteral("cmdMusteriBilgileri"), QStringLiteral("&Customer Info"),
                                       QStringLiteral(":/icons/Customer.png"));
    auto *printing =
        makeCommandButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), QStringLiteral(":/icons/Print.png"));
    connect(pictures, &QToolButton::clicked, this, &ListingBrowser::showPictures);
    connect(customer, &QToolButton::clicked, this, &ListingBrowser::showCustomerCard);
    connect(printing, &QToolButton::clicked, this, &ListingBrowser::print);
    // The print button also offers saving the same printout as a PDF and a brochure of the shown
    // estate; the brochure gets an empty list when nothing is shown.
    Printing::offerPdf(this, printing, [this] { Printing::saveAsPdf(printout(), this); });
    shell::BrochureOffer::offer(this, printing, [this] {
        const std::optional<qint64> estate = currentEstateId();
        return estate ? QList<qint64>{*estate} : QList<qint64>{};
    });

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(pictures);
    buttons->addWidget(customer);
    buttons->addWidget(printing);
    buttons->addStretch(1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(estateFrame, 0, 0);
    grid->addWidget(conditionsFrame, 1, 0);
    grid->addWidget(m_browser, 2, 0);
    // The button column spans all three rows at the right; SetFixedSize holds the window at its
    // layout's size hint.
    grid->addLayout(buttons, 0, 1, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

// Shows the first estate of the list; with nothing to show (an empty list, the database
// unavailable) the labels stay empty and the window stays usable.
void ListingBrowser::load()
{
    try {
        m_browser->refresh();
    } catch (const store::StoreError &) {
        // Nothing to show: the labels stay empty.
    }
}

// With no estate left to show (every one closed elsewhere), the price empties with the
// other labels.
void ListingBrowser::showPrice()
{
    // The price is derived from the shown key through ShownPrice rather than read from the record
    // source.
    m_price->setText(m_browser->isEmpty() ? QString() : shell::ShownPrice::shownPriceText(m_browser->value(KeyColumn)));
}

std::optional<qint64> ListingBrowser::currentEstateId() const
{
    // value() is read only when the RecordBar holds a record.
    if (m_browser->isEmpty())
        return std::nullopt;
    return m_browser->value(KeyColumn).toLongLong();
}

void ListingBrowser::showPictures()
{
    // On an empty list nothing opens; the pictures window opens under this window's parent, not
    // under this window, with the estate id as its argument.
    if (const auto estate = currentEstateId())
        Windows::open(QStringLiteral("KelvoraPictures"), parentWidget(), WindowArgs{*estate});
}

void ListingBrowser::showCustomerCard()
{
    const auto estate = currentEstateId();
    if (!estate)
        return;
    // Only a ListingClosed outcome needs more: the card found the estate gone, so the list is
    // reread. Every other outcome, a failure included, leaves the browser as it is.
    if (CustomerInformations::showFor(*estate, parentWidget()) != CustomerInformations::Shown::ListingClosed)
        return;
    try {
        m_browser->requery(); // the estate beside the closed one
    } catch (const store::StoreError &) {
        // The next move reports what is wrong with the file.
    }
}

// Named after the estate shown: "Kelvora – Real Estate For Rent No. 17, 12 Oak Street".
Printout ListingBrowser::printout()
{
    // With no estate shown the subject passed to jobName stays empty.
    QString subject;
    if (const auto estate = currentEstateId())
        subject = QStringLiteral("No. %1, %2").arg(*estate).arg(m_browser->value(store::Column::Address).toString());
    return {Printing::jobName(windowTitle(), subject), this};
}

void ListingBrowser::print()
{
    // Prints the same printout that the PDF offer saves.
    Printing::print(printout(), this);
}
