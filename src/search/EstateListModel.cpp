/*
 * Presents a store::EstateRows as a flat table of seven columns: the id, stored texts such as
 * type, address, state, city and currency, and the price formatted as currency text. setRows and
 * clear replace all rows inside a model reset. sortByText builds a case-insensitive order through
 * CaselessOrder, and reorder applies it while moving persistent indexes, so selections stay on
 * their estates. data and headerData share headerText and alignment, which work from column
 * numbers alone. Display text is passed through shell::TextLimit::oneLine first.
 */
#include "search/EstateListModel.h"

#include "shell/Regional.h"
#include "shell/TextLimit.h"

#include "search/CaselessOrder.h"

#include <optional>

namespace {

// Indexed by the column numbers; ColumnCount fixes how many there are.
const char *const Headers[EstateListModel::ColumnCount] = {"ID", "TYPE", "ADRESS", "STATE", "CITY", "PRICE", "CUR."};

// The stored text a column shows, if it shows one.
std::optional<store::EstateRows::Text> storedText(int column)
{
    switch (column) {
    case EstateListModel::Type:
        return store::EstateRows::Type;
    case EstateListModel::Address:
        return store::EstateRows::Address;
    case EstateListModel::State:
        return store::EstateRows::State;
    case EstateListModel::City:
        return store::EstateRows::City;
    case EstateListModel::Currency:
        return store::EstateRows::Currency;
    default:
        return std::nullopt;
    }
}

// Id and Price come from their values; an estate without a price shows empty text, and any other
// column without a stored text shows empty text too.
QString shownText(const store::EstateRows &rows, qsizetype row, int column)
{
    if (column == EstateListModel::Id)
        return QString::number(rows.id(row));
    if (column == EstateListModel::Price) {
        const std::optional<store::Money> price = rows.price(row);
        return price ? shell::Regional::currencyText(*price) : QString();
    }
    const std::optional<store::EstateRows::Text> stored = storedText(column);
    return stored ? rows.text(row, *stored) : QString();
}

} // namespace

EstateListModel::EstateListModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

QString EstateListModel::headerText(int column)
{
    // A column outside 0 to ColumnCount - 1 has an empty header.
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(Headers[column]) : QString();
}

Qt::Alignment EstateListModel::alignment(int column)
{
    // The Id column is left-aligned, every other column is centered, and all are vertically
    // centered.
    return (column == Id ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}

void EstateListModel::clear()
{
    setRows({});
}

void EstateListModel::setRows(store::EstateRows rows)
{
    // The reset around the swap makes views drop every index into the old rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void EstateListModel::sortByText(int column)
{
    // Fewer than two rows are already in order, and an unknown column leaves the order as it is.
    if (column < 0 || column >= ColumnCount || m_rows.size() < 2)
        return;
    CaselessOrder::Source source;
    source.rows = m_rows.size();
    // Stored texts are handed over as UTF-8 in place. Id and Price are ordered by their shown text
    // instead, so the order follows characters rather than numbers: id 10 comes before id 9.
    if (const std::optional<store::EstateRows::Text> stored = storedText(column)) {
        // Rows that share a stored text (a type, state, city) have its number: it is folded once.
        if (store::EstateRows::sharesTexts(*stored))
            source.group = [this, stored](qsizetype row) { return m_rows.textNumber(row, *stored); };
        // Without a group each row's text is folded on its own.
        source.utf8 = [this, stored](qsizetype row) { return m_rows.utf8(row, *stored); };
    } else {
        source.text = [this, column](qsizetype row) { return shownText(m_rows, row, column); };
    }
    reorder(CaselessOrder::ascending(source));
}

// Puts row order[i] at place i, keeping the selection and the current row on their estates.
void EstateListModel::reorder(const std::vector<qsizetype> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Inverts the order: order {2,0,1} gives newPlace {1,2,0}, so the estate at row 2 moves to
    // place 0. It stays empty when no persistent index exists, which skips the work.
    std::vector<int> newPlace(before.isEmpty() ? 0 : order.size());
    for (size_t i = 0; i < newPlace.size(); ++i)
        newPlace[size_t(order[i])] = int(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(index.isValid() ? createIndex(newPlace[size_t(index.row())], index.column()) : QModelIndex());
    // The persistent indexes are moved to the estates' new places before the rows themselves move,
    // and both steps happen between the two layout signals.
    changePersistentIndexList(before, after);

    m_rows.reorder(order);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString EstateListModel::text(int row, int column) const
{
    // A row outside the list shows empty text.
    if (row < 0 || row >= m_rows.size())
        return QString();
    return shownText(m_rows, row, column);
}

QModelIndex EstateListModel::index(int row, int column, const QModelIndex &parent) const
{
    // The view asks for every row's index when it lays the list out: no virtual calls here.
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return {};
    return createIndex(row, column);
}

int EstateListModel::rowCount(const QModelIndex &parent) const
{
    // The table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EstateListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EstateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) // a line break or tab of old data shows as a space
        return shell::TextLimit::oneLine(text(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole)
        return int(alignment(index.column()));
    return {};
}

QVariant EstateListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers get no data from this model.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole)
        return int(alignment(section));
    return {};
}
