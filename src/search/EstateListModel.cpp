#include "search/EstateListModel.h"

#include "shell/Regional.h"

#include <algorithm>

namespace {

const char *const Headers[EstateListModel::ColumnCount] = {"ID", "TYPE", "ADRESS", "STATE", "CITY", "PRICE", "CUR."};

const QString *storedText(const store::EstateLine &line, int column)
{
    switch (column) {
    case EstateListModel::Type:
        return &line.type;
    case EstateListModel::Address:
        return &line.address;
    case EstateListModel::State:
        return &line.state;
    case EstateListModel::City:
        return &line.city;
    case EstateListModel::Currency:
        return &line.currency;
    default:
        return nullptr;
    }
}

QString shownText(const store::EstateLine &line, int column)
{
    if (column == EstateListModel::Id)
        return QString::number(line.id);
    if (column == EstateListModel::Price)
        return line.price ? shell::Regional::currencyText(*line.price) : QString();
    const QString *text = storedText(line, column);
    return text ? *text : QString();
}

} // namespace

EstateListModel::EstateListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QString EstateListModel::headerText(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(Headers[column]) : QString();
}

Qt::Alignment EstateListModel::alignment(int column)
{
    return (column == Id ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
}

void EstateListModel::clear()
{
    setLines({});
}

void EstateListModel::setLines(std::vector<store::EstateLine> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

std::vector<QString> EstateListModel::columnTexts(int column) const
{
    std::vector<QString> texts;
    texts.reserve(m_lines.size());
    for (const store::EstateLine &line : m_lines)
        texts.push_back(shownText(line, column));
    return texts;
}

void EstateListModel::sortByText(int column)
{
    if (column < 0 || column >= ColumnCount || m_lines.size() < 2)
        return;
    // Shared texts (equal types, states, cities) compare equal at once by their data.
    const std::vector<QString> texts = columnTexts(column);
    struct Key {
        QStringView text;
        int row;
    };
    std::vector<Key> keys;
    keys.reserve(texts.size());
    for (size_t row = 0; row < texts.size(); ++row)
        keys.push_back({texts[row], int(row)});
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.text.data() == b.text.data() && a.text.size() == b.text.size())
            return false;
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    std::vector<int> order;
    order.reserve(keys.size());
    for (const Key &key : keys)
        order.push_back(key.row);
    reorder(order);
}

// Puts row order[i] at place i, keeping the selection and the current row on their estates.
void EstateListModel::reorder(const std::vector<int> &order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPlace(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        newPlace[size_t(order[i])] = int(i);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(index.isValid() ? createIndex(newPlace[size_t(index.row())], index.column()) : QModelIndex());
    changePersistentIndexList(before, after);

    std::vector<store::EstateLine> sorted;
    sorted.reserve(m_lines.size());
    for (int from : order)
        sorted.push_back(std::move(m_lines[size_t(from)]));
    m_lines = std::move(sorted);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString EstateListModel::text(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_lines.size())
        return QString();
    return shownText(m_lines[size_t(row)], column);
}

int EstateListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int EstateListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EstateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(alignment(index.column()));
    return {};
}

QVariant EstateListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return headerText(section);
    if (role == Qt::TextAlignmentRole)
        return int(alignment(section));
    return {};
}
