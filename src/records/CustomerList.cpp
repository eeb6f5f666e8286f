#include "records/CustomerList.h"

#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "store/Customers.h"
#include "store/StoreError.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace shell;

namespace {

struct Column {
    const char *header;
    int widthTwips;
    Qt::Alignment alignment;
};

const Column Columns[] = {
    {"ID", 400, Qt::AlignLeft},          {"FIRSTNAME", 1000, Qt::AlignHCenter}, {"LASTNAME", 1000, Qt::AlignHCenter},
    {"ADRESS", 1000, Qt::AlignHCenter},  {"ADRESS", 1000, Qt::AlignHCenter},    {"PHONE 1", 1000, Qt::AlignHCenter},
    {"PHONE 2", 1000, Qt::AlignHCenter},
};

// The boxes a pick fills, in the order of the list's sub-items 1 to 6.
const char *const TargetBoxes[] = {"txtIsim", "txtSoyad", "txtAdres", "txtAdres2", "txtTelefon1", "txtTelefon2"};

} // namespace

CustomerList::CustomerList(Target kind, QWidget *target, QWidget *owner)
    : QDialog(owner)
    , m_target(target)
{
    setObjectName(kind == Target::NewRecord ? QStringLiteral("CustomerList") : QStringLiteral("CustomerListForEdit"));
    setWindowTitle(QStringLiteral("Customer List"));
    Appearance::useWindowBackground(this);
    resize(Appearance::twips(7400), Appearance::twips(3600));
    if (kind == Target::NewRecord)
        move(Appearance::twips(5445), Appearance::twips(4935));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstCustomerList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSortingEnabled(false);
    m_list->setAllColumnsShowFocus(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CustomerList::pickSelectedLine);

    setUpColumns();
    loadCustomers();
}

void CustomerList::setUpColumns()
{
    QStringList headers;
    for (const Column &c : Columns)
        headers.append(QString::fromLatin1(c.header));
    m_list->setHeaderLabels(headers);
    m_list->header()->setStretchLastSection(false); // every column keeps its own width
    for (int i = 0; i < int(std::size(Columns)); ++i) {
        m_list->setColumnWidth(i, Appearance::twips(Columns[i].widthTwips));
        m_list->headerItem()->setTextAlignment(i, Columns[i].alignment | Qt::AlignVCenter);
    }
}

void CustomerList::loadCustomers()
{
    m_list->clear();
    QList<store::CustomerRecord> customers;
    try {
        customers = store::Customers::all();
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), this);
        return;
    }
    if (customers.isEmpty()) {
        Messages::show(QStringLiteral("No current records found!"), QStringLiteral("Information"), Buttons::Ok, this);
        return;
    }
    for (const store::CustomerRecord &c : customers) {
        auto *line = new QTreeWidgetItem(m_list, {QString::number(c.id), c.firstName, c.lastName, c.address,
                                                  c.address2, c.phone1, c.phone2});
        for (int i = 0; i < int(std::size(Columns)); ++i)
            line->setTextAlignment(i, Columns[i].alignment | Qt::AlignVCenter);
    }
}

void CustomerList::pickSelectedLine()
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty() || !m_target)
        return;
    QTreeWidgetItem *line = selected.first();
    for (int i = 0; i < int(std::size(TargetBoxes)); ++i) {
        if (auto *box = m_target->findChild<QLineEdit *>(QString::fromLatin1(TargetBoxes[i]))) {
            box->setText(line->text(i + 1));
            box->setModified(true);
        }
    }
    accept();
}
