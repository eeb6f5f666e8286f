#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;

namespace store {

// A record bar bound to a table or stored query: first, previous, next and last arrows
// with the bar's caption between them. Labels and text boxes bound to columns show the
// current row; the bound text boxes can be saved back into it. Reads the rows of its
// source when refreshed; a move never writes anything.
class BoundBrowser : public QWidget {
    Q_OBJECT
public:
    BoundBrowser(const QString &objectName, const QString &caption, QWidget *parent = nullptr);

    // The table or view and the column that identifies a row of it.
    void setRecordSource(const QString &source, const QString &keyColumn = QStringLiteral("EMLAK_ID"));
    QString recordSource() const { return m_source; }
    QString caption() const;

    void bindLabel(QLabel *label, const QString &column);
    void bindTextBox(QLineEdit *box, const QString &column);

    // Reads the source anew and makes the first row current. Throws StoreError.
    void refresh();
    // Reads the source anew and stays on the row with the same key (or the nearest).
    void requery();

    bool isEmpty() const { return m_rows.empty(); }
    int rowCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_current; }

    // A column of the current row. Throws StoreError when there is no current row or
    // no such column.
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;

    // Writes the texts of every bound text box into the current row of the source,
    // inside the pending transaction if there is one. Throws StoreError, and writes
    // nothing, unless the source holds the row's key exactly once.
    void saveBoundTextBoxes();

public slots:
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    void moveTo(int row);

signals:
    // After refreshing and after every move.
    void repositioned();

private:
    int columnIndex(const QString &column) const;
    QString whereKey() const;
    void requireStoredOnce(const QVariant &key) const;
    void showCurrentRow();
    void updateArrows();

    QString m_source;
    QString m_keyColumn;
    QStringList m_columns;
    std::vector<QVariantList> m_rows;
    int m_current = -1;
    QList<QPair<QLabel *, QString>> m_labels;
    QList<QPair<QLineEdit *, QString>> m_boxes;
    QLabel *m_caption = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
};

} // namespace store
