/*
 * Serves a seven-column table of customers, taken from a static column table, to the picker's
 * view. Rows come from CustomerPages in pages of PageSize, each page starting after the id of the
 * last row held. readFirstPage resets the model to its first page. After that the view drives
 * canFetchMore and fetchMore while scrolling, appending pages until a short one sets m_atEnd.
 * Every cell is shown as one line, and pickedValues gives the six values after the id.
 */
#include "records/CustomerListModel.h"

#include "shell/TextLimit.h"
#include "store/StoreError.h"

#include <iterator>

namespace {

struct Column {
    const char *header;
    int widthTwips;
    Qt::Alignment alignment;
};

// Entry order is the column index, and valueOf's case numbers must follow it. The widths are the
// minimums that CustomerList hands to fitToContents.
const Column Columns[] = {
    {"ID", 400, Qt::AlignLeft},          {"FIRSTNAME", 1000, Qt::AlignHCenter}, {"LASTNAME", 1000, Qt::AlignHCenter},
    {"ADRESS", 1000, Qt::AlignHCenter},  {"ADRESS", 1000, Qt::AlignHCenter},    {"PHONE 1", 1000, Qt::AlignHCenter},
    {"PHONE 2", 1000, Qt::AlignHCenter},
};
constexpr int ColumnCount = int(std::size(Columns));

QString valueOf(const store::CustomerRecord &c, int column)
{
    switch (column) {
    case 0:
        return QString::number(c.id);
    case 1:
        return c.firstName;
    case 2:
        return c.lastName;
    case 3:
        return c.address;
    case 4:
        return c.address2;
    case 5:
        return c.phone1;
    case 6:
        return c.phone2;
    default:
        return {};
    }
}

} // namespace

CustomerListModel::CustomerListModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

void CustomerListModel::readFirstPage()
{
    beginResetModel();
    m_customers.clear();
    // If the read throws, the reset is still ended before rethrowing, so views are not left
    // mid-reset and the list stays empty.
    try {
        m_customers = readNextPage();
    } catch (const store::StoreError &) {
        endResetModel();
        throw;
    }
    endResetModel();
}

QList<store::CustomerRecord> CustomerListModel::readNextPage()
{
    m_atEnd = true; // a failed read ends the list where it is
    // An empty list pages from key 0; otherwise paging continues after the id of the last row
    // held.
    const qint64 lastKey = m_customers.isEmpty() ? 0 : m_customers.last().id;
    QList<store::CustomerRecord> page = m_pages.after(lastKey, PageSize);
    // A full page of 200 leaves the end open for another fetch, while 150 marks the end. A last
    // page of exactly 200 costs one more fetch that comes back empty.
    m_atEnd = page.size() < PageSize;
    return page;
}

int CustomerListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_customers.size());
}

int CustomerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CustomerListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes that are invalid, out of range or belong to a child of a row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole) // one line, as the boxes it fills hold it
        return shell::TextLimit::oneLine(valueOf(m_customers.at(index.row()), index.column()));
    if (role == Qt::TextAlignmentRole)
        return int(columnAlignment(index.column()) | Qt::AlignVCenter);
    return {};
}

QVariant CustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(Columns[section].header);
    if (role == Qt::TextAlignmentRole)
        return int(columnAlignment(section) | Qt::AlignVCenter);
    return {};
}

bool CustomerListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void CustomerListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<store::CustomerRecord> page;
    try {
        page = readNextPage();
    } catch (const store::StoreError &error) {
        // m_atEnd was set at the start of readNextPage and stays set, so the view stops asking for
        // more after a failure.
        emit readFailed(error.message());
        return;
    }
    // An empty page inserts nothing, since an insert must cover at least one row.
    if (page.isEmpty())
        return;
    // With 200 rows held and 150 read, this inserts rows 200 to 349.
    beginInsertRows({}, int(m_customers.size()), int(m_customers.size() + page.size() - 1));
    m_customers.append(page);
    endInsertRows();
}

// column must lie in 0..6.
int CustomerListModel::columnWidthTwips(int column)
{
    return Columns[column].widthTwips;
}

Qt::Alignment CustomerListModel::columnAlignment(int column)
{
    return Columns[column].alignment;
}

QStringList CustomerListModel::pickedValues(int row) const
{
    QStringList values;
    // Starts at 1, leaving out the id, so the result holds six values.
    for (int column = 1; column < ColumnCount; ++column)
        values.append(valueOf(m_customers.at(row), column));
    return values;
}
