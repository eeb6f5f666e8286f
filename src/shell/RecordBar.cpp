#include "shell/RecordBar.h"

#include "shell/ColumnText.h"
#include "shell/Messages.h"
#include "store/StoreError.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace shell {

namespace {

QToolButton *arrowButton(const QString &name, Qt::ArrowType arrow, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setToolTip(tip);
    button->setAccessibleName(tip); // what a screen reader says of an arrow
    button->setAutoRepeat(false);
    return button;
}

} // namespace

RecordBar::RecordBar(const QString &objectName, const QString &caption, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    m_first = arrowButton(QStringLiteral("btnFirst"), Qt::LeftArrow, tr("First"), this);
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
    palette.setColor(QPalette::WindowText, Qt::black);
    m_caption->setPalette(palette);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_last);

    connect(m_first, &QToolButton::clicked, this, &RecordBar::moveFirst);
    connect(m_previous, &QToolButton::clicked, this, &RecordBar::movePrevious);
    connect(m_next, &QToolButton::clicked, this, &RecordBar::moveNext);
    connect(m_last, &QToolButton::clicked, this, &RecordBar::moveLast);
    updateArrows();
}

RecordBar::~RecordBar() = default;

void RecordBar::setRecordSource(const QString &source, const QStringList &keyColumns)
{
    m_cursor = std::make_unique<store::RowCursor>(source, keyColumns);
}

QString RecordBar::recordSource() const
{
    return m_cursor ? m_cursor->source() : QString();
}

QString RecordBar::caption() const
{
    return m_caption->text();
}

void RecordBar::bindLabel(QLabel *label, const QString &column)
{
    label->setTextFormat(Qt::PlainText); // a stored text is shown as typed, never as markup
    m_labels.append({label, column});
}

void RecordBar::bindTextBox(QLineEdit *box, const QString &column)
{
    m_boxes.append({box, column});
}

void RecordBar::refresh()
{
    step(&store::RowCursor::first);
}

void RecordBar::requery()
{
    step(&store::RowCursor::reread);
}

bool RecordBar::showKey(const QVariant &key)
{
    if (!m_cursor || !m_cursor->moveToKey(key))
        return false;
    showCurrentRow();
    return true;
}

// Runs a move of the cursor and shows where it stands. Showing the first row or the shown row
// again always tells the window; a step only when it moved. A failed read shows no row.
void RecordBar::step(bool (store::RowCursor::*move)())
{
    if (!m_cursor)
        return;
    bool moved = false;
    try {
        moved = ((*m_cursor).*move)();
    } catch (const store::StoreError &) {
        m_cursor->clear();
        showCurrentRow();
        throw;
    }
    if (!moved && move != &store::RowCursor::first && move != &store::RowCursor::reread) {
        updateArrows(); // at an end: the row stays, the arrows say there is nothing further
        return;
    }
    showCurrentRow();
    emit repositioned();
}

bool RecordBar::isEmpty() const
{
    return !m_cursor || !m_cursor->hasRow();
}

bool RecordBar::hasNext() const
{
    return m_cursor && m_cursor->hasNext();
}

QVariant RecordBar::value(const QString &column) const
{
    if (!m_cursor)
        throw store::StoreError::noCurrentRecord();
    return m_cursor->value(column);
}

QString RecordBar::text(const QString &column) const
{
    return ColumnText::displayText(column, value(column));
}

void RecordBar::requireShownRowStored(const QStringList &columns) const
{
    if (isEmpty())
        throw store::StoreError::noCurrentRecord();
    m_cursor->requireAsRead(columns);
}

void RecordBar::saveBoundTextBoxes(const QStringList &columns)
{
    if (isEmpty())
        throw store::StoreError::noCurrentRecord();
    QList<QPair<QString, QVariant>> values;
    for (const auto &[box, column] : std::as_const(m_boxes)) {
        if (columns.isEmpty() || columns.contains(column))
            values.append({column, ColumnText::fromText(column, box->text())});
    }
    if (values.isEmpty())
        return;
    m_cursor->update(values);
    showCurrentRow();
    emit repositioned();
}

// A move the user asked for. A read that fails is told in words; the bar stays on the row it
// shows and the window keeps everything it shows, typed text included.
void RecordBar::stepOrTell(bool (store::RowCursor::*move)())
{
    if (!m_cursor)
        return;
    bool moved = false;
    try {
        moved = ((*m_cursor).*move)();
    } catch (const store::StoreError &error) {
        updateArrows();
        Messages::showError(error, window());
        return;
    }
    if (!moved) {
        updateArrows();
        return;
    }
    showCurrentRow();
    emit repositioned();
}

void RecordBar::moveFirst()
{
    if (m_cursor && m_cursor->hasPrevious())
        stepOrTell(&store::RowCursor::first);
}

void RecordBar::movePrevious()
{
    stepOrTell(&store::RowCursor::previous);
}

void RecordBar::moveNext()
{
    stepOrTell(&store::RowCursor::next);
}

void RecordBar::moveLast()
{
    if (m_cursor && m_cursor->hasNext())
        stepOrTell(&store::RowCursor::last);
}

void RecordBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_watchedWindow != window()) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
}

bool RecordBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate)
        leaveRowNoLongerStored();
    return QWidget::eventFilter(watched, event);
}

// Another window may have closed the shown estate while this one was behind it: the bar then
// shows the next row rather than one that is gone. A row still stored keeps what it shows,
// edits in its boxes included. A disabled bar stays: its window is editing the row, and
// its save tells the user what became of it.
void RecordBar::leaveRowNoLongerStored()
{
    if (!isEnabled())
        return;
    try {
        if (!isEmpty() && !m_cursor->currentStillStored())
            requery();
    } catch (const store::StoreError &) {
        // The next move reports what is wrong with the file.
    }
}

void RecordBar::showCurrentRow()
{
    const bool shown = !isEmpty();
    for (const auto &[label, column] : std::as_const(m_labels))
        label->setText(shown && m_cursor->hasColumn(column) ? text(column) : QString());
    for (const auto &[box, column] : std::as_const(m_boxes)) {
        box->setText(shown && m_cursor->hasColumn(column) ? text(column) : QString());
        box->setModified(false);
    }
    updateArrows();
}

void RecordBar::updateArrows()
{
    const bool before = m_cursor && m_cursor->hasPrevious();
    const bool after = m_cursor && m_cursor->hasNext();
    m_first->setEnabled(before);
    m_previous->setEnabled(before);
    m_next->setEnabled(after);
    m_last->setEnabled(after);
}

} // namespace shell
