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
    // `estateId` is the estate shown by the opener; 0 leaves the card empty.
    CustomerInformations(qint64 estateId, QWidget *owner);

    void printCard();
    shell::Printout printout();

private:
    QGroupBox *makeCustomerFrame();
    void loadCustomer(qint64 estateId);

    // In the order the card fills them: ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2.
    QList<QLabel *> m_values;
};
