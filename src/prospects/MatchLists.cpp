/*
 * Shows a list of matches in its own dialog, which can open, print and export each row. A
 * subclass's constructor queries the store, calls addRow() once per match and setSummary(), then
 * calls showRows(). The cells go to m_rows and each row's key and type go to m_keys at the same
 * index. showRows() turns them into model items and stores the key and type on each row's first
 * item; activating a row reads them back and passes them to the virtual openRow(). Printing draws
 * every row through an offscreen TablePaper, and export hands over the same headers and rows. A
 * store error in either constructor is reported and leaves the list empty.
 */
#include "prospects/MatchLists.h"

#include "prospects/ProspectsWindow.h"
#include "shell/Messages.h"
#include "shell/Regional.h"
#include "shell/Windows.h"
#include "store/StoreError.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

using shell::ExportCell;
using shell::Regional;

namespace prospects {

namespace {

// Qt::UserRole + 1 is also the default role of QStandardItem::setData() and data(), so a call
// without a role reaches this value.
constexpr int KeyRole = Qt::UserRole + 1; // QStandardItem::data() without a role
constexpr int TypeRole = Qt::UserRole + 2;
constexpr int CellPadding = 8;
// How many rows showRows() measures when it fits column widths to their contents.
constexpr int FittedRows = 50;

// An amount cell wins over its text: it is shown through Regional's currency format, and only a
// cell without an amount shows its text.
QString cellText(const ExportCell &cell)
{
    if (cell.amount)
        return Regional::currencyText(*cell.amount);
    return cell.text;
}

// The list as paper: a title, the column headers and every row, drawn as text. The rows are
// of one height, so that a sheet may end after any of them.
class TablePaper : public QWidget {
public:
    // Each column is as wide as its widest text, header included, plus CellPadding on both sides;
    // row.value(column) gives an empty cell when a row is shorter than the headers. The height is
    // one line each for the title and the headers plus one per row. For example, 3 rows at a font
    // height of 14 give rowHeight 18 and a height of (3 + 2) * 18 = 90.
    TablePaper(const QString &title, const QStringList &headers, const QList<QList<ExportCell>> &rows,
               const QFont &font)
        : m_title(title)
        , m_headers(headers)
        , m_rows(rows)
    {
        setFont(font);
        // Lets the widget lay out and render for printing without ever showing as a window.
        setAttribute(Qt::WA_DontShowOnScreen);
        const QFontMetrics metrics(font);
        m_rowHeight = metrics.height() + 4;
        for (qsizetype column = 0; column < headers.size(); ++column) {
            int width = metrics.horizontalAdvance(headers.at(column));
            for (const QList<ExportCell> &row : rows)
                width = std::max(width, metrics.horizontalAdvance(cellText(row.value(column))));
            m_widths.append(width + CellPadding * 2);
        }
        int total = 0;
        for (int width : std::as_const(m_widths))
            total += width;
        // The paper is never narrower than the title, even when the columns together are.
        resize(std::max(total, metrics.horizontalAdvance(title) + CellPadding * 2),
               int((rows.size() + 2) * m_rowHeight));
    }

    int rowHeight() const { return m_rowHeight; }
    // The heights below the title and headers, and below each row, where a sheet may end.
    QList<int> breaks() const
    {
        QList<int> heights;
        // There is one break after the headers and one after each row. For example, 2 rows at
        // rowHeight 18 give 36, 54 and 72; the last one is the paper's bottom.
        for (qsizetype row = 0; row <= m_rows.size(); ++row)
            heights.append(int((row + 2) * m_rowHeight));
        return heights;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.drawText(QRect(CellPadding, 0, width(), m_rowHeight), Qt::AlignVCenter, m_title);
        drawRow(painter, 1, m_headers);
        painter.setFont(font());
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            QStringList texts;
            for (const ExportCell &cell : m_rows.at(row))
                texts.append(cellText(cell));
            drawRow(painter, int(row + 2), texts);
        }
    }

private:
    void drawRow(QPainter &painter, int line, const QStringList &texts)
    {
        int x = 0;
        for (qsizetype column = 0; column < m_widths.size(); ++column) {
            // Each text starts CellPadding into its column and may use the rest of the column's
            // width, so the padding on the right is the gap before the next column. texts.value()
            // draws nothing for a missing cell.
            painter.drawText(QRect(x + CellPadding, line * m_rowHeight, m_widths.at(column) - CellPadding, m_rowHeight),
                             Qt::AlignVCenter | Qt::AlignLeft, texts.value(column));
            x += m_widths.at(column);
        }
    }

    QString m_title;
    QStringList m_headers;
    QList<QList<ExportCell>> m_rows;
    QList<int> m_widths;
    int m_rowHeight = 0;
};

QString amountText(const std::optional<store::Money> &amount)
{
    // No amount gives an empty cell rather than a zero.
    return amount ? Regional::currencyText(*amount) : QString();
}

} // namespace

void openModal(QDialog *window)
{
    // If the window is destroyed while it runs modally, the QPointer turns null and the delete
    // that follows does nothing.
    QPointer<QDialog> guard(window);
    shell::Windows::runModal(window);
    delete guard.data();
}

MatchList::MatchList(const QString &name, const QString &title, const QStringList &headers, QWidget *owner)
    : QDialog(owner)
    , m_headers(headers)
{
    setObjectName(name);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblMatchSummary"));
    layout->addWidget(m_summary);

    m_model = new QStandardItemModel(0, int(headers.size()), this);
    m_model->setHorizontalHeaderLabels(headers);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("lstMatches"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_model);
    layout->addWidget(m_list);
    // Both keyboard activation and a double-click end in rowActivated(), which opens the row.
    connect(m_list, &QTreeView::activated, this, &MatchList::rowActivated);
    connect(m_list, &QTreeView::doubleClicked, this, &MatchList::rowActivated);

    auto *commands = new QHBoxLayout;
    auto *printButton = new QPushButton(QStringLiteral("&Print"), this);
    printButton->setObjectName(QStringLiteral("cmdPrint"));
    auto *exportButton = new QPushButton(QStringLiteral("&Export List\u2026"), this);
    exportButton->setObjectName(QStringLiteral("cmdExport"));
    auto *done = new QPushButton(QStringLiteral("&Done"), this);
    done->setObjectName(QStringLiteral("cmdDone"));
    // Clearing auto-default keeps every one of these buttons from being pressed by Enter while the
    // list has focus.
    for (QPushButton *button : {printButton, exportButton, done})
        button->setAutoDefault(false);
    commands->addWidget(printButton);
    commands->addWidget(exportButton);
    commands->addStretch();
    commands->addWidget(done);
    layout->addLayout(commands);
    connect(printButton, &QPushButton::clicked, this, &MatchList::print);
    connect(exportButton, &QPushButton::clicked, this, &MatchList::exportList);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    shell::Printing::offerPdf(this, printButton, [this] { savePdf(); });

    auto *exportAction = new QAction(QStringLiteral("Export List\u2026"), this);
    exportAction->setObjectName(QStringLiteral("mnuExportList"));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportAction->setShortcutContext(Qt::WindowShortcut);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The one action serves both the list's context menu and, through the dialog, the Ctrl+E
    // shortcut anywhere in the window.
    m_list->addAction(exportAction);
    addAction(exportAction);
    connect(exportAction, &QAction::triggered, this, &MatchList::exportList);
    resize(820, 420);
}

MatchList::~MatchList() = default;

void MatchList::addRow(const QList<ExportCell> &cells, qint64 key, const QString &type)
{
    m_rows.append(cells);
    m_keys.append({key, type});
}

void MatchList::setSummary(const QString &summary)
{
    m_summary->setText(summary);
}

// Fills the list with the rows added, the view apart meanwhile (it would lay itself out after
// each row), and makes each column as wide as its widest text among the first rows, the ones a
// user sees first: measuring every row of a long list would keep the window from showing.
void MatchList::showRows()
{
    // With the model detached, the view does no work per appended row; it lays itself out once
    // when the model is set back.
    m_list->setModel(nullptr);
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        QList<QStandardItem *> items;
        for (const ExportCell &cell : m_rows.at(row)) {
            auto *item = new QStandardItem(cellText(cell));
            if (cell.amount || cell.number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items.append(item);
        }
        // The key and the estate type ride on the first column's item, so any click in the row
        // finds them there; m_keys runs parallel to m_rows.
        items.first()->setData(m_keys.at(row).first, KeyRole);
        items.first()->setData(m_keys.at(row).second, TypeRole);
        m_model->appendRow(items);
    }
    m_list->setModel(m_model);
    // Only the first FittedRows rows (50) are measured when each column is fitted, so a long list
    // still opens quickly.
    m_list->header()->setResizeContentsPrecision(FittedRows);
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
}

void MatchList::rowActivated(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The row's first-column item is read whichever column was activated, because only that item
    // carries the key and type.
    const QStandardItem *first = m_model->item(index.row());
    openRow(first->data(KeyRole).toLongLong(), first->data(TypeRole).toString());
}

shell::ExportTable MatchList::table() const
{
    return {m_headers, m_rows};
}

shell::Printout MatchList::printout()
{
    // The printed title is the window title and the summary joined by an en dash. The paper holds
    // every row, not only those scrolled into view.
    auto *paper =
        new TablePaper(windowTitle() + QStringLiteral(" \u2013 ") + m_summary->text(), m_headers, m_rows, font());
    // m_paper owns the paper and keeps it alive after this returns, since the Printout only points
    // at it; a new printout replaces, and so deletes, the previous paper.
    m_paper.reset(paper);
    shell::Printout printout(shell::Printing::jobName(windowTitle()), paper);
    printout.continued = true;
    // Gives the printer the heights at which a sheet may end, so that no row is split across
    // sheets.
    printout.sheetBreaks = paper->breaks();
    return printout;
}

void MatchList::print()
{
    shell::Printing::print(printout(), this);
}

void MatchList::savePdf()
{
    shell::Printing::saveAsPdf(printout(), this);
}

void MatchList::exportList()
{
    shell::TableExport::offer(this, table());
}

// ---- a wish's listings ------------------------------------------------------------------

WishMatches::WishMatches(const store::Wish &wish, const QString &prospectName, QWidget *owner)
    : MatchList(QStringLiteral("WishMatches"), QStringLiteral("Matching Listings"),
                {QStringLiteral("Estate Id"), QStringLiteral("Type"), QStringLiteral("Address"), QStringLiteral("City"),
                 QStringLiteral("State"), QStringLiteral("Price"), QStringLiteral("Details"), QStringLiteral("Why")},
                owner)
{
    store::EstateMatches matches;
    try {
        matches = store::ProspectMatching::estatesFor(wish);
    } catch (const store::StoreError &error) {
        shell::Messages::showError(error, this);
    }
    // Counts the rows whose reason is not a near miss; the near misses are the rest. For example,
    // 7 rows with 2 near misses give "5 matching, 2 near misses".
    int exact = 0;
    for (const store::EstateMatch &match : std::as_const(matches.rows)) {
        addRow({ExportCell::ofNumber(QString::number(match.estateId)), ExportCell::ofText(match.type),
                ExportCell::ofText(match.address), ExportCell::ofText(match.city), ExportCell::ofText(match.state),
                ExportCell::ofAmount(match.price, match.currency), ExportCell::ofText(match.details),
                ExportCell::ofText(match.reason.text())},
               match.estateId, match.type);
        if (!match.reason.isNearMiss())
            ++exact;
    }
    QString summary = QStringLiteral("%1: %2 matching, %3 near misses")
                          .arg(prospectName.isEmpty() ? QStringLiteral("The wish") : prospectName)
                          .arg(exact)
                          .arg(matches.rows.size() - exact);
    // When the store reports that the result was cut, the summary adds how many were kept of each
    // kind.
    if (matches.cut)
        summary += QStringLiteral(" (the first %1 of each shown)").arg(store::ProspectMatching::MostShown);
    setSummary(summary);
    showRows();
}

void WishMatches::openRow(qint64 estateId, const QString &type)
{
    // Only the exact type "For Rent" opens the rental browser; any other type opens the sale
    // browser.
    const QString browser =
        type == QLatin1String("For Rent") ? QStringLiteral("KelvoraForRent") : QStringLiteral("KelvoraForSale");
    shell::WindowArgs args;
    args.estateId = estateId;
    shell::Windows::open(browser, this, args);
}

// ---- a listing's prospects --------------------------------------------------------------

ListingProspects::ListingProspects(qint64 estateId, QWidget *owner)
    : MatchList(QStringLiteral("ListingProspects"), QStringLiteral("Prospects for Estate %1").arg(estateId),
                {QStringLiteral("First Name"), QStringLiteral("Last Name"), QStringLiteral("Phone 1"),
                 QStringLiteral("Phone 2"), QStringLiteral("Price From"), QStringLiteral("Price To"),
                 QStringLiteral("Words"), QStringLiteral("Entered")},
                owner)
{
    QList<store::ProspectMatch> matches;
    try {
        matches = store::ProspectMatching::prospectsFor(estateId);
    } catch (const store::StoreError &error) {
        shell::Messages::showError(error, this);
    }
    for (const store::ProspectMatch &match : std::as_const(matches))
        addRow({ExportCell::ofText(match.firstName), ExportCell::ofText(match.lastName),
                ExportCell::ofText(match.phone1), ExportCell::ofText(match.phone2),
                ExportCell::ofText(amountText(match.priceFrom)), ExportCell::ofText(amountText(match.priceTo)),
                ExportCell::ofText(match.words), ExportCell::ofText(Regional::shortDate(match.entered))},
               match.prospectId);
    // Picks the singular wording for exactly one prospect, and the plural wording for none or
    // many.
    setSummary(matches.size() == 1 ? QStringLiteral("1 prospect matches estate %1").arg(estateId)
                                   : QStringLiteral("%1 prospects match estate %2").arg(matches.size()).arg(estateId));
    showRows();
}

void ListingProspects::openRow(qint64 prospectId, const QString &)
{
    // The type is not used; the prospect is opened modally and deleted once closed.
    openModal(new ProspectsWindow(this, prospectId));
}

} // namespace prospects
