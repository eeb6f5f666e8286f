/*
 * A record bar that reads every row of its source into memory and shows one of them. refresh()
 * runs SELECT * on the source and keeps the column names and all row values; showCurrentRow() then
 * copies the current row's texts into the bound labels and boxes and updates the arrows. Moves
 * only change the current index. saveBoundTextBoxes() issues an UPDATE, and requery() re-reads
 * while keeping the row. setRecordSource() must come before refresh(), and widgets must be bound
 * before a refresh to be filled.
 */
#include "store/BoundBrowser.h"

#include "store/Columns.h"
#include "store/Database.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QToolButton>

namespace store {

namespace {

QToolButton *arrowButton(const QString &name, Qt::ArrowType arrow, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setToolTip(tip);
    // A held button moves one row, not many.
    button->setAutoRepeat(false);
    return button;
}

} // namespace

BoundBrowser::BoundBrowser(const QString &objectName, const QString &caption, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    m_first = arrowButton(QStringLiteral("btnFirst"), Qt::LeftArrow, tr("First"), this);
    // First and last show text instead of the arrow, so they look different from previous and
    // next.
    m_first->setText(QStringLiteral("|<"));
    m_first->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_previous = arrowButton(QStringLiteral("btnPrevious"), Qt::LeftArrow, tr("Previous"), this);
    m_next = arrowButton(QStringLiteral("btnNext"), Qt::RightArrow, tr("Next"), this);
    m_last = arrowButton(QStringLiteral("btnLast"), Qt::RightArrow, tr("Last"), this);
    m_last->setText(QStringLiteral(">|"));
    m_last->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Sunken);
    m_caption->setAutoFillBackground(true);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_caption->setPalette(palette);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_last);

    connect(m_first, &QToolButton::clicked, this, &BoundBrowser::moveFirst);
    connect(m_previous, &QToolButton::clicked, this, &BoundBrowser::movePrevious);
    connect(m_next, &QToolButton::clicked, this, &BoundBrowser::moveNext);
    connect(m_last, &QToolButton::clicked, this, &BoundBrowser::moveLast);
    // With no row current, every arrow starts disabled.
    updateArrows();
}

void BoundBrowser::setRecordSource(const QString &source, const QString &keyColumn)
{
    m_source = source;
    m_keyColumn = keyColumn;
}

QString BoundBrowser::caption() const
{
    return m_caption->text();
}

void BoundBrowser::bindLabel(QLabel *label, const QString &column)
{
    label->setTextFormat(Qt::PlainText); // a stored text is shown as typed, never as markup
    m_labels.append({label, column});
}

void BoundBrowser::bindTextBox(QLineEdit *box, const QString &column)
{
    m_boxes.append({box, column});
}

void BoundBrowser::refresh()
{
    m_rows.clear();
    m_columns.clear();
    // Cleared before the read, so a failed read leaves no rows and no current row.
    m_current = -1;
    try {
        QSqlQuery query = Database::exec(QStringLiteral("SELECT * FROM ") + quoteName(m_source));
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            m_columns.append(record.fieldName(i));
        while (query.next()) {
            QVariantList row;
            row.reserve(m_columns.size());
            for (int i = 0; i < m_columns.size(); ++i)
                row.append(query.value(i));
            m_rows.push_back(std::move(row));
        }
    } catch (const StoreError &) {
        m_rows.clear();
        showCurrentRow();
        throw;
    }
    m_current = m_rows.empty() ? -1 : 0;
    showCurrentRow();
    emit repositioned();
}

void BoundBrowser::requery()
{
    // The key is kept only when there was a current row and the key column existed; otherwise it
    // stays a null variant.
    const QVariant key = m_current >= 0 && columnIndex(m_keyColumn) >= 0 ? value(m_keyColumn) : QVariant();
    const int previous = m_current;
    refresh();
    if (m_rows.empty())
        return;
    const int keyAt = columnIndex(m_keyColumn);
    for (int row = 0; keyAt >= 0 && row < rowCount(); ++row) {
        if (m_rows[row][keyAt] == key) {
            moveTo(row);
            return;
        }
    }
    // When no row holds the old key, the old position is clamped into range: previous row 5 with 3
    // rows left gives row 2.
    moveTo(qBound(0, previous, rowCount() - 1));
}

int BoundBrowser::columnIndex(const QString &column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Names match case-insensitively, and the first match wins.
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant BoundBrowser::value(const QString &column) const
{
    if (m_current < 0)
        throw StoreError::noCurrentRecord();
    const int at = columnIndex(column);
    if (at < 0)
        throw StoreError(QStringLiteral("Item not found in this collection: %1").arg(column));
    return m_rows[m_current][at];
}

QString BoundBrowser::text(const QString &column) const
{
    return Columns::displayText(column, value(column));
}

void BoundBrowser::saveBoundTextBoxes()
{
    if (m_current < 0)
        throw StoreError::noCurrentRecord();
    // Without bound boxes, no statement runs.
    if (m_boxes.isEmpty())
        return;
    QStringList assignments;
    QVariantList values;
    // Each assignment's placeholder lines up with its value, and the key value is appended last
    // for the WHERE placeholder. For example, boxes on ADRES and TELEFON1 give "SET ADRES = ?,
    // TELEFON1 = ? WHERE key = ?" with three values.
    for (const auto &[box, column] : m_boxes) {
        assignments.append(quoteName(column) + QStringLiteral(" = ?"));
        values.append(Columns::fromText(column, box->text()));
    }
    // Throws before any write if the key column is not among the read columns.
    values.append(value(m_keyColumn));
    Database::exec(QStringLiteral("UPDATE ") + quoteName(m_source) + QStringLiteral(" SET ")
                       + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + quoteName(m_keyColumn)
                       + QStringLiteral(" = ?"),
                   values);
    // Re-reading shows the row as stored and keeps it current by its key.
    requery();
}

void BoundBrowser::moveFirst()
{
    moveTo(0);
}

void BoundBrowser::movePrevious()
{
    moveTo(m_current - 1);
}

void BoundBrowser::moveNext()
{
    moveTo(m_current + 1);
}

void BoundBrowser::moveLast()
{
    moveTo(rowCount() - 1);
}

void BoundBrowser::moveTo(int row)
{
    // Out-of-range rows and the current row are ignored, so a move that changes nothing emits
    // nothing.
    if (m_rows.empty() || row < 0 || row >= rowCount() || row == m_current)
        return;
    m_current = row;
    showCurrentRow();
    emit repositioned();
}

void BoundBrowser::showCurrentRow()
{
    for (const auto &[label, column] : m_labels)
        label->setText(m_current >= 0 && columnIndex(column) >= 0 ? text(column) : QString());
    for (const auto &[box, column] : m_boxes) {
        box->setText(m_current >= 0 && columnIndex(column) >= 0 ? text(column) : QString());
        // Freshly shown text counts as unmodified.
        box->setModified(false);
    }
    updateArrows();
}

void BoundBrowser::updateArrows()
{
    // With 3 rows and row 2 current, first and previous are enabled and next and last are
    // disabled.
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current >= 0 && m_current < rowCount() - 1);
    m_last->setEnabled(m_current >= 0 && m_current < rowCount() - 1);
}

} // namespace store
