#pragma once

#include <QDialog>
#include <QPointer>

class CustomerListModel;
class QTreeView;

// The customer picker: lists every stored customer, reading them as the list scrolls; a
// double-click copies the customer's six values into the six customer boxes of the window
// that opened it and closes.
// Serves NewRecord (as "CustomerList", at a fixed place on the screen) and EditRecord
// (as "CustomerListForEdit", where the system places a new window).
class CustomerList : public QDialog {
    Q_OBJECT
public:
    enum class Target { NewRecord, EditRecord };

    // `target` is the window whose boxes txtIsim, txtSoyad, txtAdres, txtAdres2,
    // txtTelefon1 and txtTelefon2 a pick fills; `owner` the main window.
    CustomerList(Target kind, QWidget *target, QWidget *owner);

    // Copies the selected line into the target's boxes and closes; nothing without a selection.
    void pickSelectedLine();

private:
    void setUpColumns();
    void loadCustomers();
    void tellReadFailed(const QString &message);

    QPointer<QWidget> m_target;
    QTreeView *m_list = nullptr;
    CustomerListModel *m_customers = nullptr;
};
