/*
 * A dialog showing one estate's customer as read-only values: first and last name, two address
 * lines and two phones, under a toolbar with Close and Print, plus a PDF offer on Print.
 * loadCustomer fills the value labels through the static read. read maps the store's result to a
 * Shown outcome and shows a message for every case other than a customer. showFor builds the card
 * with id 0, loads it itself and runs it modally only when a customer was found. printout names
 * the print job after the first two values.
 */
#include "browse/CustomerInformations.h"

#include "shell/Appearance.h"
#include "shell/Controls.h"
#include "shell/FieldGrid.h"
#include "shell/Messages.h"
#include "shell/Printing.h"
#include "shell/ScreenFit.h"
#include "shell/ToolBar.h"
#include "shell/Windows.h"
#include "store/CustomerCard.h"
#include "store/StoreError.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shell;
using namespace shell::Controls;

namespace {

const QString CloseCaption = QStringLiteral("&Close");
const QString PrintCaption = QStringLiteral("&Print");
const int ToolbarIconSize = 24;
const QString Information = QStringLiteral("Information");

} // namespace

CustomerInformations::CustomerInformations(qint64 estateId, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CustomerInformations"));
    setWindowTitle(QStringLiteral("Customer Informations"));
    setFont(Appearance::sansFont(8.25));
    Appearance::useWindowBackground(this);

    auto *toolbar = new ToolBar(QStringLiteral("Toolbar"), ToolbarIconSize,
                                {{CloseCaption, QStringLiteral("Close"), QStringLiteral("Close"),
                                  QStringLiteral(":/icons/Close.png"), [this] { close(); }},
                                 {PrintCaption, QStringLiteral("Print"), QStringLiteral("Print"),
                                  QStringLiteral(":/icons/Print.png"), [this] { printCard(); }}},
                                this);
    // The PDF route uses the same printout() as printCard, so both carry the same job name.
    Printing::offerPdf(this, toolbar->button(QStringLiteral("Print")),
                       [this] { Printing::saveAsPdf(printout(), this); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(9, 6, 9, 9);
    body->addWidget(makeCustomerFrame());
    layout->addLayout(body);
    // SetFixedSize sizes the window to its contents and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ScreenFit::keepOnScreen(this, {toolbar});

    // An id of 0 loads nothing; showFor relies on this so it can load the card itself and learn
    // the outcome.
    if (estateId != 0)
        loadCustomer(estateId);
}

QGroupBox *CustomerInformations::makeCustomerFrame()
{
    QGroupBox *box = frame(QStringLiteral("Frame2"), QStringLiteral("Customer Informations"), this);
    const QList<shell::FieldRow> rows{
        {QStringLiteral("Label3(0)"), QStringLiteral("Firstname :"), QStringLiteral("lblIsim"), QString(), 0, 0, false,
         1500},
        {QStringLiteral("Label4"), QStringLiteral("Lastname :"), QStringLiteral("lblSoyad"), QString(), 0, 1, false,
         1500},
        {QStringLiteral("Label6(0)"), QStringLiteral("Address :"), QStringLiteral("lblAdres"), QString(), 1, 0, true,
         3600},
        {QStringLiteral("Label6(1)"), QStringLiteral("Address :"), QStringLiteral("lblAdres2"), QString(), 2, 0, true,
         3600},
        {QStringLiteral("Label5"), QStringLiteral("Phone 1 :"), QStringLiteral("lblTelefon1"), QString(), 3, 0, false,
         1500},
        {QStringLiteral("Label8"), QStringLiteral("Phone 2 :"), QStringLiteral("lblTelefon2"), QString(), 3, 1, false,
         1500},
    };
    // printout reads m_values at 0 and 1 as the first and last name, so the two name rows come
    // first.
    m_values = shell::layOutFieldRows(box, rows);
    return box;
}

CustomerInformations::Shown CustomerInformations::showFor(qint64 estateId, QWidget *owner)
{
    // The card is built unloaded, so the outcome of loading is known before deciding whether to
    // show it.
    CustomerInformations card(0, owner);
    const Shown shown = card.loadCustomer(estateId);
    // For a closed listing, a missing customer or a failure, read has already shown a message, so
    // no empty card is shown.
    if (shown == Shown::Card)
        Windows::runModal(&card);
    return shown;
}

// Reads the customer of the estate into `values`; says why when there is none.
CustomerInformations::Shown CustomerInformations::read(qint64 estateId, QVariantList &values, QWidget *messageOwner)
{
    try {
        const store::CustomerCard::Reading reading = store::CustomerCard::read(estateId);
        // The three Found cases each return; any other value, like a StoreError, ends at Failed.
        switch (reading.found) {
        case store::CustomerCard::Reading::Found::Customer:
            values = reading.values;
            return Shown::Card;
        case store::CustomerCard::Reading::Found::NoEstate:
            Messages::show(QStringLiteral("This listing no longer exists: it was closed at another desk."), Information,
                           Buttons::Ok, messageOwner);
            return Shown::ListingClosed;
        case store::CustomerCard::Reading::Found::NoCustomer:
            Messages::show(QStringLiteral("No customer is linked to this estate."), Information, Buttons::Ok,
                           messageOwner);
            return Shown::NoCustomer;
        }
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), messageOwner);
    }
    return Shown::Failed;
}

CustomerInformations::Shown CustomerInformations::loadCustomer(qint64 estateId)
{
    QVariantList values;
    // Messages are owned by the card's owner, since showFor's card is not yet on screen when this
    // runs.
    const Shown shown = read(estateId, values, parentWidget());
    // The loop stops at the shorter list: after a failure values is empty and the labels stay as
    // they were, and any extra values are ignored.
    for (int i = 0; i < m_values.size() && i < values.size(); ++i)
        m_values.at(i)->setText(store::CustomerCard::shownText(values.at(i)));
    return shown;
}

// Named after the customer: "Kelvora – Customer Informations John Smith".
Printout CustomerInformations::printout()
{
    // With no customer loaded both labels are empty, so the name part is a single space.
    return {Printing::jobName(windowTitle(), m_values.at(0)->text() + QLatin1Char(' ') + m_values.at(1)->text()), this};
}

void CustomerInformations::printCard()
{
    // Uses the same printout as the PDF offer, so printing and saving carry the same job name.
    Printing::print(printout(), this);
}
