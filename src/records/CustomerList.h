#pragma once

#include "store/Customers.h"

#include <QDialog>
#include <QList>

class CustomerListModel;
class QLineEdit;
class QTreeView;

// The customer picker: lists every stored customer, reading them as the list scrolls; a
// double-click hands the customer to the window that opened it and closes.
// Serves NewRecord (as "CustomerList", at a fixed place on the screen) and EditRecord
// (as "CustomerListForEdit", where the system places a new window).
class CustomerList : public QDialog {
    Q_OBJECT
public:
    enum class Target { NewRecord, EditRecord };

    // `owner` is the main window.
    CustomerList(Target kind, QWidget *owner);

    // Hands the selected line's customer over and closes; nothing without a selection.
    void pickSelectedLine();

    // What an opener does with a picked customer: its six values go into the six boxes (first
    // name, last name, address, address 2, phone 1, phone 2) as if typed there.
    static void fillBoxes(const QList<QLineEdit *> &boxes, const store::CustomerRecord &customer);

signals:
    void customerPicked(const store::CustomerRecord &customer);

private:
    void setUpColumns();
    void loadCustomers();
    void tellReadFailed(const QString &message);

    QTreeView *m_list = nullptr;
    CustomerListModel *m_customers = nullptr;
};
