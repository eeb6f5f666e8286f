#pragma once

#include "store/Customers.h"

#include <QAbstractTableModel>
#include <QList>

// The lines of the customer picker: every customer in key order, read a page at a time as
// the list scrolls towards its end, so that opening it costs one page whatever the table's size.
class CustomerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Customers read at a time: a few screens of the picker.
    static constexpr int PageSize = 200;

    explicit CustomerListModel(QObject *parent = nullptr);

    // Reads the first page. Throws StoreError.
    void readFirstPage();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The widths (twips) and alignments of the columns.
    static int columnWidthTwips(int column);
    static Qt::Alignment columnAlignment(int column);
    // The six values a pick copies, in the order of the boxes it fills.
    QStringList pickedValues(int row) const;
    const store::CustomerRecord &customerAt(int row) const { return m_customers.at(row); }

signals:
    // A later page could not be read; the list keeps the lines it has.
    void readFailed(const QString &message);

private:
    // The page after the last line read; marks the end when it falls short. Throws StoreError.
    QList<store::CustomerRecord> readNextPage();

    store::CustomerPages m_pages;
    QList<store::CustomerRecord> m_customers;
    bool m_atEnd = false;
};
