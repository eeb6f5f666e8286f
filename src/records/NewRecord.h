#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include "shell/Printing.h"

class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
namespace shell {
class ToolBar;
}

// Entry of a whole new listing: the customer who offers it, its type, the property's
// address and its price and details. Save writes a new customer, a new estate and the
// link row between them in one transaction and closes the window.
class NewRecord : public QDialog {
    Q_OBJECT
public:
    explicit NewRecord(QWidget *owner = nullptr);

    void save();
    void printNewRecord();
    // The window as it prints, named after the estate typed in.
    shell::Printout printout();
    void showCustomers();

private:
    void buildToolBar();
    QGroupBox *buildCustomerFrame();
    QGroupBox *buildTypeFrame();
    QGroupBox *buildEstateFrame();
    QGroupBox *buildConditionFrame();
    QGroupBox *newFrame(const QString &name, const QString &caption);
    QLineEdit *addBox(QGridLayout *grid, int row, const QString &labelName, const QString &caption,
                      const QString &boxName, const QString &column, int limit, int widthTwips);
    QRadioButton *addTypeOption(QGridLayout *grid, int column, int index, const QString &labelName,
                                const QString &caption);
    void arrangeTabOrder();

    // The two faults Save tests, in the order they are reported; true when there is none.
    bool entriesAreComplete();

    shell::ToolBar *m_toolBar = nullptr;
    QButtonGroup *m_typeOptions = nullptr;
    QList<QLineEdit *> m_customerBoxes; // first name, last name, address, address 2, phone 1, phone 2
    QLineEdit *m_estateAddress = nullptr;
    QLineEdit *m_estateState = nullptr;
    QLineEdit *m_estateCity = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_details = nullptr;
    QToolButton *m_showCustomers = nullptr;
    QHash<QString, QString> m_captionOfColumn; // the caption beside each column's box
    QString m_typeText;                        // "For Rent" or "For Sale" once an option is selected
};
