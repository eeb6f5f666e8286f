#pragma once

#include "store/EstateRows.h"

#include <QAbstractTableModel>
#include <vector>

// The rows of the search window's result list: one estate a row, seven text columns.
// Holds the estates as read (store::EstateRows); a cell is put into text when shown or sorted.
class EstateListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Id, Type, Address, State, City, Price, Currency, ColumnCount };

    explicit EstateListModel(QObject *parent = nullptr);

    static QString headerText(int column);
    static Qt::Alignment alignment(int column);

    void clear();
    // Replaces every row.
    void setRows(store::EstateRows rows);
    // Orders the rows by the texts of `column`, ascending, case not counted; rows of equal
    // text keep their order.
    void sortByText(int column);

    QString text(int row, int column) const;
    std::optional<store::Money> price(int row) const { return m_rows.price(row); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reorder(const std::vector<qsizetype> &order);

    store::EstateRows m_rows;
};
