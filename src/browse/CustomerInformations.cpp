#include "browse/CustomerInformations.h"

#include "shell/Appearance.h"
#include "shell/Controls.h"
#include "shell/Messages.h"
#include "shell/Printing.h"
#include "shell/ToolBar.h"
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
                                  QStringLiteral(":/icons/Close.png")},
                                 {PrintCaption, QStringLiteral("Print"), QStringLiteral("Print"),
                                  QStringLiteral(":/icons/Print.png")}},
                                this);
    connect(toolbar, &ToolBar::buttonClicked, this, &CustomerInformations::runToolbarButton);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (estateId != 0)
        loadCustomer(estateId);
}

QGroupBox *CustomerInformations::makeCustomerFrame()
{
    QGroupBox *box = frame(QStringLiteral("Frame2"), QStringLiteral("Customer Informations"), this);

    auto *firstName = valueLabel(QStringLiteral("lblIsim"), 1500, box);
    auto *lastName = valueLabel(QStringLiteral("lblSoyad"), 1500, box);
    auto *address = valueLabel(QStringLiteral("lblAdres"), 3600, box);
    auto *address2 = valueLabel(QStringLiteral("lblAdres2"), 3600, box);
    auto *phone1 = valueLabel(QStringLiteral("lblTelefon1"), 1500, box);
    auto *phone2 = valueLabel(QStringLiteral("lblTelefon2"), 1500, box);
    m_values = {firstName, lastName, address, address2, phone1, phone2};

    auto *grid = new QGridLayout(box);
    grid->addWidget(captionLabel(QStringLiteral("Label3(0)"), QStringLiteral("Firstname :"), box), 0, 0);
    grid->addWidget(firstName, 0, 1);
    grid->addWidget(captionLabel(QStringLiteral("Label4"), QStringLiteral("Lastname :"), box), 0, 2);
    grid->addWidget(lastName, 0, 3);
    grid->addWidget(captionLabel(QStringLiteral("Label6(0)"), QStringLiteral("Address :"), box), 1, 0);
    grid->addWidget(address, 1, 1, 1, 3);
    grid->addWidget(captionLabel(QStringLiteral("Label6(1)"), QStringLiteral("Address :"), box), 2, 0);
    grid->addWidget(address2, 2, 1, 1, 3);
    grid->addWidget(captionLabel(QStringLiteral("Label5"), QStringLiteral("Phone 1 :"), box), 3, 0);
    grid->addWidget(phone1, 3, 1);
    grid->addWidget(captionLabel(QStringLiteral("Label8"), QStringLiteral("Phone 2 :"), box), 3, 2);
    grid->addWidget(phone2, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

// Fills the labels one by one; a failure is shown and leaves the labels filled before it.
void CustomerInformations::loadCustomer(qint64 estateId)
{
    try {
        const qint64 customer = store::CustomerCard::customerOf(estateId);
        const QVariantList values = store::CustomerCard::customerValues(customer);
        for (int i = 0; i < m_values.size(); ++i)
            m_values.at(i)->setText(store::CustomerCard::shownText(values.value(i)));
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), parentWidget());
    }
}

void CustomerInformations::runToolbarButton(const QString &caption)
{
    if (caption == CloseCaption)
        close();
    else if (caption == PrintCaption)
        printCard();
}

// Named after the customer: "Kelvora – Customer Informations John Smith".
Printout CustomerInformations::printout()
{
    return {Printing::jobName(windowTitle(), m_values.at(0)->text() + QLatin1Char(' ') + m_values.at(1)->text()),
            this};
}

void CustomerInformations::printCard()
{
    Printing::print(printout(), this);
}
