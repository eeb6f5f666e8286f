/*
 * Builds a customer picker dialog over a CustomerListModel, shown as a single-selection row view.
 * The constructor reads the first page and only then sizes the columns. A double-click emits
 * customerPicked with the selected record, then accepts the dialog. A failed first read shows its
 * error directly, while failures on later pages arrive through the model's readFailed signal.
 * fillBoxes is the helper an opener uses to put a picked customer into its line edits.
 */
#include "records/CustomerList.h"

#include "records/CustomerListModel.h"
#include "shell/Appearance.h"
#include "shell/ListColumns.h"
#include "shell/Messages.h"
#include "shell/ScreenFit.h"
#include "store/StoreError.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

using namespace shell;

namespace {} // namespace

CustomerList::CustomerList(Target kind, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(kind == Target::NewRecord ? QStringLiteral("CustomerList") : QStringLiteral("CustomerListForEdit"));
    setWindowTitle(QStringLiteral("Customer List"));
    Appearance::useWindowBackground(this);
    resize(Appearance::twips(7400), Appearance::twips(3600));
    if (kind == Target::NewRecord)
        move(Appearance::twips(5445), Appearance::twips(4935));

    // The model is parented to the dialog, so it lives and dies with it.
    m_customers = new CustomerListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("lstCustomerList"));
    m_list->setAccessibleName(windowTitle());
    m_list->setModel(m_customers);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true); // every line is one line high: no line is measured
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSortingEnabled(false);
    m_list->setAllColumnsShowFocus(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    // With SelectRows, the first press of the double-click already selects the whole row, so
    // pickSelectedLine can read the selection rather than the clicked index.
    connect(m_list, &QTreeView::doubleClicked, this, &CustomerList::pickSelectedLine);
    // Later pages are read by fetchMore while the view scrolls, so their failures come as this
    // signal rather than as an exception here.
    connect(m_customers, &CustomerListModel::readFailed, this, &CustomerList::tellReadFailed);

    // loadCustomers catches the store error itself, so the dialog still opens, with an empty list,
    // after a failed first read.
    loadCustomers();
    setUpColumns(); // after the first read, which resets the header
    ScreenFit::keepOnScreen(this);
}

void CustomerList::setUpColumns()
{
    m_list->header()->setStretchLastSection(false); // every column keeps its own width
    QList<int> least;
    for (int i = 0; i < m_customers->columnCount(); ++i)
        least.append(CustomerListModel::columnWidthTwips(i));
    ListColumns::fitToContents(m_list, least);
}

void CustomerList::loadCustomers()
{
    // On failure readFirstPage has already ended its reset with no rows, and the "no records"
    // notice is skipped.
    try {
        m_customers->readFirstPage();
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
        return;
    }
    if (m_customers->rowCount() == 0)
        Messages::show(QStringLiteral("No current records found!"), QStringLiteral("Information"), Buttons::Ok, this);
}

void CustomerList::tellReadFailed(const QString &message)
{
    Messages::showError(message, this);
}

void CustomerList::pickSelectedLine()
{
    // Under SingleSelection at most one row is selected, so first() is the chosen line.
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // The signal goes out before accept(), so receivers handle the pick while the dialog is still
    // open.
    emit customerPicked(m_customers->customerAt(selected.first().row()));
    accept();
}

void CustomerList::fillBoxes(const QList<QLineEdit *> &boxes, const store::CustomerRecord &customer)
{
    const QStringList values{customer.firstName, customer.lastName, customer.address,
                             customer.address2,  customer.phone1,   customer.phone2};
    // Only the shorter of the two lists is used: four boxes get first name, last name, address and
    // address 2, and boxes past six stay untouched.
    for (int i = 0; i < qMin(boxes.size(), values.size()); ++i) {
        boxes.at(i)->setText(values.at(i));
        // The filled text is marked as edited, as if typed, for any later isModified check.
        boxes.at(i)->setModified(true);
    }
}
