#pragma once

#include "shell/ExportTable.h"
#include "shell/Printing.h"
#include "store/ProspectMatching.h"

#include <QDialog>
#include <QPair>
#include <memory>

class QLabel;
class QModelIndex;
class QStandardItemModel;
class QTreeView;

namespace prospects {

// Shows `window` modal over its owner and deletes it once closed.
void openModal(QDialog *window);

// A list of matches in a window of its own: double-click opens a row, and the list prints,
// saves as a PDF (Ctrl+Shift+P, or the Print button's context menu) and exports (Ctrl+E, or
// the list's context menu) as the search list does.
class MatchList : public QDialog {
    Q_OBJECT
public:
    void print();
    void savePdf();
    void exportList();
    shell::ExportTable table() const;
    shell::Printout printout();

protected:
    MatchList(const QString &name, const QString &title, const QStringList &headers, QWidget *owner);
    ~MatchList() override;
    // Adds a row of cells, opened by `key` (and the estate's `type`); showRows() lists them.
    void addRow(const QList<shell::ExportCell> &cells, qint64 key, const QString &type = QString());
    void showRows();
    void setSummary(const QString &summary);
    virtual void openRow(qint64 key, const QString &type) = 0;

private:
    void rowActivated(const QModelIndex &index);

    QStringList m_headers;
    QList<QList<shell::ExportCell>> m_rows;
    QList<QPair<qint64, QString>> m_keys; // of each row: what a double-click opens
    QStandardItemModel *m_model = nullptr;
    QTreeView *m_list = nullptr;
    QLabel *m_summary = nullptr;
    std::unique_ptr<QWidget> m_paper; // what prints: every row, not only those on screen
};

// The listings that match a wish, best first, then its near misses with their reasons; a
// double-click opens the listing in its browser.
class WishMatches : public MatchList {
    Q_OBJECT
public:
    WishMatches(const store::Wish &wish, const QString &prospectName, QWidget *owner);

protected:
    void openRow(qint64 estateId, const QString &type) override;
};

// The open wishes a listing matches, with the prospects' names and phones; a double-click
// opens the prospect in the Prospects window.
class ListingProspects : public MatchList {
    Q_OBJECT
public:
    ListingProspects(qint64 estateId, QWidget *owner);

protected:
    void openRow(qint64 prospectId, const QString &type) override;
};

} // namespace prospects
