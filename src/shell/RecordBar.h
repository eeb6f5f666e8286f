#pragma once

#include "store/EstateColumns.h"
#include "store/RowCursor.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QToolButton;

namespace shell {

// A record bar bound to a table or stored query: first, previous, next and last arrows with
// the bar's caption between them. Labels and text boxes bound to columns show the current
// row; the bound text boxes can be saved back into it. It steps through the source in the
// order of its key and reads only the row it shows; a move never writes anything. When its
// window comes to the front again and the row it shows was closed or changed away meanwhile,
// it shows the next row.
class RecordBar : public QWidget {
    Q_OBJECT
public:
    RecordBar(const QString &objectName, const QString &caption, QWidget *parent = nullptr);
    ~RecordBar() override;

    // The table or view, and the columns that order and identify its rows (the first is the
    // one a save writes through).
    void setRecordSource(const QString &source, const QStringList &keyColumns = {store::Column::EstateId});
    QString recordSource() const;
    QString caption() const;

    void bindLabel(QLabel *label, const QString &column);
    void bindTextBox(QLineEdit *box, const QString &column);

    // Shows the first row of the source. Throws StoreError.
    void refresh();
    // Reads the shown row again (or the next one, when it is gone). Throws StoreError.
    void requery();
    // Shows the row whose key is `key`; false, keeping the row shown, when there is none.
    // Throws StoreError.
    bool showKey(const QVariant &key);

    bool isEmpty() const;
    bool hasNext() const;

    // A column of the current row. Throws StoreError when there is no current row or no such column.
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;

    // Inside a write transaction, before writing: throws StoreError unless the source still
    // holds the shown row with `columns` as shown (listingClosed(), listingChanged()).
    void requireShownRowStored(const QStringList &columns) const;

    // Writes the texts of the text boxes bound to `columns` (every bound text box when empty)
    // into the current row of the source, inside the pending transaction if there is one, and
    // shows the row as stored. Throws StoreError, and writes nothing, unless the source holds
    // the row's key exactly once.
    void saveBoundTextBoxes(const QStringList &columns = {});

    // The arrows' moves: a read that fails is told in a message, and the bar and the window
    // keep what they show.
public slots:
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();

signals:
    // After refreshing, after every move, and after a save.
    void repositioned();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void step(bool (store::RowCursor::*move)());
    void stepOrTell(bool (store::RowCursor::*move)());
    void leaveRowNoLongerStored();
    void showCurrentRow();
    void updateArrows();

    std::unique_ptr<store::RowCursor> m_cursor;
    QList<QPair<QLabel *, QString>> m_labels;
    QList<QPair<QLineEdit *, QString>> m_boxes;
    QLabel *m_caption = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QWidget *m_watchedWindow = nullptr;
};

} // namespace shell
