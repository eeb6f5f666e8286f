#pragma once

#include <QDialog>
#include <QList>

#include "shell/Printing.h"

class QGroupBox;
class QLabel;

// The customer card: the first name, last name, two address lines and two phone numbers
// of the customer who offers an estate, read once when the card opens. It only reads,
// and can print itself.
class CustomerInformations : public QDialog {
    Q_OBJECT
public:
    // `estateId` is the estate shown by the opener; 0 leaves the card empty. An estate
    // closed meanwhile, or without a customer, is told in words and leaves it empty.
    CustomerInformations(qint64 estateId, QWidget *owner);

    // How showFor ended.
    enum class Shown { Card, ListingClosed, NoCustomer, Failed };
    // Shows the card of the estate's customer, modal and owned by `owner`; when there is no
    // customer to show it says why instead, and opens no empty card.
    static Shown showFor(qint64 estateId, QWidget *owner);

    void printCard();
    shell::Printout printout();

private:
    QGroupBox *makeCustomerFrame();
    // Fills the labels; says why when there is nothing to show.
    Shown loadCustomer(qint64 estateId);
    static Shown read(qint64 estateId, QVariantList &values, QWidget *messageOwner);

    // In the order the card fills them: ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2.
    QList<QLabel *> m_values;
};
