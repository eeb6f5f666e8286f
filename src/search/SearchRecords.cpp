#include "search/SearchRecords.h"

#include "search/EstateListModel.h"
#include "shell/Appearance.h"
#include "shell/BrochureOffer.h"
#include "shell/ListColumns.h"
#include "shell/ExportTable.h"
#include "shell/Messages.h"
#include "shell/Regional.h"
#include "shell/ScreenFit.h"
#include "shell/TextLimit.h"
#include "store/EstateSearch.h"
#include "store/StoreError.h"

#include <QAction>
#include <algorithm>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeView>
#include <optional>

using shell::Buttons;
using shell::Messages;
using shell::Appearance::twipRect;
using shell::Appearance::twips;

namespace {

struct Criterion {
    const char *labelName;
    const char *caption;
    int labelWidth;
    const char *refusal; // shown when the keyword is refused
};

const Criterion Criteria[SearchRecords::CriteriaCount] = {
    {"Label3", "by Real Estate Id :", 2055, "Please enter an Estate ID!"},
    {"Label1", "by Real Estate State :", 2055, "Please enter a state!"},
    {"Label2", "by Real Estate City :", 1815, "Please enter a city!"},
    {"Label4", "by Customer Firstname :", 2055, "Please enter a Customer Name!"},
    {"Label5", "by Customer Lastname :", 2055, "Please enter a Customer Lastname!"},
};

enum CriterionIndex { ByEstateId, ByState, ByCity, ByFirstName, ByLastName };

// The least widths of the result list's columns, in twips; a wider text widens its column.
const int ColumnWidths[EstateListModel::ColumnCount] = {400, 800, 2000, 1000, 1000, 1000, 900};

const int KeywordLength = 15;

// The list as shown, in its order, for "Export List…".
shell::ExportTable tableOf(const EstateListModel &model)
{
    shell::ExportTable table;
    for (int column = 0; column < EstateListModel::ColumnCount; ++column)
        table.headers.append(EstateListModel::headerText(column));
    for (int row = 0; row < model.rowCount(); ++row) {
        QList<shell::ExportCell> cells;
        for (int column = 0; column < EstateListModel::ColumnCount; ++column) {
            if (column == EstateListModel::Price)
                cells.append(shell::ExportCell::ofAmount(model.price(row), model.text(row, EstateListModel::Currency)));
            else if (column == EstateListModel::Id)
                cells.append(shell::ExportCell::ofNumber(model.text(row, column)));
            else
                cells.append(shell::ExportCell::ofText(model.text(row, column)));
        }
        table.rows.append(cells);
    }
    return table;
}

store::EstateTextField textFieldOf(int criterion)
{
    switch (criterion) {
    case ByState:
        return store::EstateTextField::State;
    case ByCity:
        return store::EstateTextField::City;
    case ByFirstName:
        return store::EstateTextField::CustomerFirstName;
    default:
        return store::EstateTextField::CustomerLastName;
    }
}

const QString Warning = QStringLiteral("Warning!");
const QString Information = QStringLiteral("Information");
const QString NoRecordFound = QStringLiteral(" No current record found!");
const QString NoRecordsFound = QStringLiteral("No current records found!");

// The whole number an accepted estate-number keyword reads as; none when it has a fraction,
// however far behind the decimal point (reading an amount rounds past the fourth decimal),
// or is too large to be a key.
std::optional<qint64> estateNumber(const QString &keyword)
{
    const std::optional<store::Money> amount = shell::Regional::readAmount(keyword);
    if (!amount)
        return std::nullopt;
    const store::Money number = *amount;
    if (number.tenThousandths() % store::Money::Scale != 0)
        return std::nullopt;
    const qsizetype firstDigit = keyword.indexOf(QRegularExpression(QStringLiteral("[0-9]")));
    const QString point = shell::Regional::locale().decimalPoint();
    const qsizetype at = keyword.indexOf(point, firstDigit);
    if (at >= 0 && keyword.mid(at + point.size()).contains(QRegularExpression(QStringLiteral("[1-9]"))))
        return std::nullopt;
    return number.tenThousandths() / store::Money::Scale;
}

QString indexed(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

QGroupBox *captionedFrame(const QString &name, const QString &caption, const QRect &place, QWidget *parent)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setFont(shell::Appearance::captionFont());
    frame->setGeometry(place);
    // The caption sits on the frame's top line, as the layout's positions inside the frame
    // expect; the style's own frame would start below the caption, under the first row.
    // A style sheet gives the frame and its controls the desktop's colours again: the
    // captions on the window colour are set black here.
    frame->setStyleSheet(
        QStringLiteral("QGroupBox { border: 2px groove rgb(160, 160, 176); margin-top: 6px; color: black; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0px 2px;"
                       " background-color: %1; color: black; }"
                       "QRadioButton { color: black; }")
            .arg(shell::Appearance::windowBackground().name()));
    return frame;
}

} // namespace

SearchRecords::SearchRecords(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("SearchRecords"));
    setWindowTitle(QStringLiteral("Search & List Records"));
    setFont(shell::Appearance::sansFont(8.25));
    shell::Appearance::useWindowBackground(this);
    setFixedSize(twips(7665), twips(6825));

    buildCriteriaFrame();
    buildResultsFrame();
    m_options[ByEstateId]->setChecked(true);
    shell::ScreenFit::keepOnScreen(this);
}

void SearchRecords::buildCriteriaFrame()
{
    QGroupBox *frame =
        captionedFrame(QStringLiteral("frameSearckCriteria"),
                       QStringLiteral("Please select the criteria, write the keyword and hit Search button"),
                       twipRect(120, 120, 7455, 2055), this);
    for (int i = 0; i < CriteriaCount; ++i) {
        const int top = 240 + 360 * i;
        // The caption is there but hidden by the button's size, as the labels say what each one chooses.
        auto *option = new QRadioButton(QStringLiteral("Option1"), frame);
        option->setObjectName(indexed("Option1", i));
        option->setFont(shell::Appearance::sansFont(8.25));
        option->setGeometry(twipRect(120, top, 255, 255));
        m_options[i] = option;

        auto *label = new QLabel(QString::fromLatin1(Criteria[i].caption), frame);
        label->setObjectName(QString::fromLatin1(Criteria[i].labelName));
        shell::Appearance::styleCaptionLabel(label);
        label->setFont(shell::Appearance::captionFont());
        label->setGeometry(twipRect(480, top, Criteria[i].labelWidth, 255));

        auto *keyword = new QLineEdit(frame);
        keyword->setObjectName(indexed("txtKeyword", i));
        keyword->setFont(shell::Appearance::sansFont(8.25));
        shell::TextLimit::apply(keyword, KeywordLength);
        keyword->setGeometry(twipRect(2760, top, 2055, 285));
        m_keywords[i] = keyword;
    }

    auto *searchButton = new QToolButton(frame);
    searchButton->setObjectName(QStringLiteral("cmdSearch"));
    searchButton->setText(QStringLiteral("&Search"));
    searchButton->setFont(shell::Appearance::sansFont(8.25));
    searchButton->setIcon(QIcon(QStringLiteral(":/icons/Search.png")));
    searchButton->setIconSize(QSize(24, 24));
    searchButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    searchButton->setGeometry(twipRect(5400, 360, 1815, 750));
    connect(searchButton, &QToolButton::clicked, this, &SearchRecords::search);

    auto *listAllButton = new QPushButton(QStringLiteral("&List All Real Estates"), frame);
    listAllButton->setObjectName(QStringLiteral("cmdListAll"));
    listAllButton->setFont(shell::Appearance::sansFont(8.25));
    listAllButton->setAutoDefault(false); // Enter in a keyword box must not list everything
    listAllButton->setGeometry(twipRect(5400, 1080, 1815, 750));
    connect(listAllButton, &QPushButton::clicked, this, &SearchRecords::listAll);
}

void SearchRecords::buildResultsFrame()
{
    QGroupBox *frame = captionedFrame(QStringLiteral("frameSearchResults"), QStringLiteral("Search Results:"),
                                      twipRect(120, 2160, 7455, 4575), this);
    m_model = new EstateListModel(this);
    m_list = new QTreeView(frame);
    m_list->setObjectName(QStringLiteral("lstRecords"));
    m_list->setAccessibleName(frame->title());
    m_list->setFont(shell::Appearance::sansFont(8.25));
    m_list->setGeometry(twipRect(120, 360, 7215, 4095));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true); // keeps a list of many thousand rows quick
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(false); // header clicks sort as sortByHeader says
    m_list->setModel(m_model);

    QHeaderView *header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    shell::ListColumns::fitToContents(m_list, QList<int>(std::begin(ColumnWidths), std::end(ColumnWidths)));
    connect(header, &QHeaderView::sectionClicked, this, &SearchRecords::sortByHeader);

    // The list's own menu (right click, or Ctrl+E in the window) saves it for a spreadsheet.
    auto *exportList = new QAction(QStringLiteral("Export List\u2026"), this);
    exportList->setObjectName(QStringLiteral("mnuExportList"));
    exportList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportList->setShortcutContext(Qt::WindowShortcut);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->addAction(exportList);
    addAction(exportList);
    connect(exportList, &QAction::triggered, this, [this] { shell::TableExport::offer(this, tableOf(*m_model)); });
    // ... and makes a brochure of the listings selected in it.
    m_list->addAction(shell::BrochureOffer::offer(this, nullptr, [this] { return selectedEstates(); }));
}

QList<qint64> SearchRecords::selectedEstates() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QList<qint64> estates;
    for (const QModelIndex &row : rows)
        estates.append(m_model->text(row.row(), EstateListModel::Id).toLongLong());
    return estates;
}

int SearchRecords::chosenCriterion() const
{
    for (int i = 0; i < CriteriaCount; ++i) {
        if (m_options[i]->isChecked())
            return i;
    }
    return ByEstateId;
}

void SearchRecords::emptyKeywordsBut(int criterion)
{
    for (int i = 0; i < CriteriaCount; ++i) {
        if (i != criterion)
            m_keywords[i]->clear();
    }
}

void SearchRecords::search()
{
    const int criterion = chosenCriterion();
    emptyKeywordsBut(criterion);
    m_model->clear();

    const QString keyword = m_keywords[criterion]->text();
    const bool accepted = criterion == ByEstateId ? shell::Regional::isNumeric(keyword) : !keyword.isEmpty();
    if (!accepted) {
        Messages::show(QString::fromLatin1(Criteria[criterion].refusal), Warning, Buttons::Ok, this);
        return;
    }
    bool found = false;
    try {
        found = showMatches(criterion, keyword);
    } catch (const store::StoreError &error) {
        // Told, so that a database that cannot be read never reads as "no match".
        Messages::showError(error, this);
        return;
    }
    if (!found)
        Messages::show(NoRecordFound, Information, Buttons::Ok, this);
}

// Lists the estates the accepted keyword finds; false when there are none. Throws StoreError.
bool SearchRecords::showMatches(int criterion, const QString &keyword)
{
    using store::EstateSearch;
    if (criterion == ByEstateId) {
        const std::optional<qint64> number = estateNumber(keyword);
        if (!number)
            return false; // an estate number with a fraction, or too large to be a key, names no estate
        store::EstateResult result = EstateSearch::withId(*number);
        return fillList(result);
    }
    store::EstateResult result = EstateSearch::matching(textFieldOf(criterion), keyword);
    return fillList(result);
}

void SearchRecords::listAll()
{
    listEveryEstate(&store::EstateSearch::allEstates);
}

bool SearchRecords::ListAllById()
{
    return listEveryEstate(&store::EstateSearch::allEstatesById);
}

bool SearchRecords::ListAllByPrice()
{
    return listEveryEstate(&store::EstateSearch::allEstatesByPrice);
}

// Lists every estate that `open` yields; false when reading failed, which is told: the list
// then holds what it held, or the rows read before the failure.
bool SearchRecords::listEveryEstate(store::EstateResult (*open)())
{
    std::optional<store::EstateResult> result;
    try {
        result.emplace(open());
    } catch (const store::StoreError &error) {
        Messages::showError(error, this);
        return false;
    }
    m_model->clear();
    try {
        if (!fillList(*result))
            Messages::show(NoRecordsFound, Information, Buttons::Ok, this);
    } catch (const store::StoreError &error) {
        Messages::showError(error, this);
        return false;
    }
    return true;
}

// Shows the estates of `result` in the order read; true when there was at least one. A read
// failing part-way shows the rows read before it and throws. Rows are never put into sort
// order as they come, so the "ID" and "PRICE" relists show their own order.
bool SearchRecords::fillList(store::EstateResult &result)
{
    store::EstateRows rows;
    try {
        result.readInto(rows);
    } catch (const store::StoreError &) {
        m_model->setRows(std::move(rows));
        throw;
    }
    const bool any = !rows.isEmpty();
    m_model->setRows(std::move(rows));
    return any;
}

void SearchRecords::sortByHeader(int column)
{
    m_sortKey = column;
    m_sortsAutomatically = true;
    const QString header = EstateListModel::headerText(column);
    const bool relists = header == QLatin1String("PRICE") || header == QLatin1String("ID");
    if (m_model->rowCount() == 0 || !relists) {
        m_model->sortByText(column);
        return;
    }
    // The relist replaces every row, so sorting them by the column's text first would be
    // wasted. A failed relist ends the click there: the list keeps sorting by the column's text.
    const bool relisted = header == QLatin1String("PRICE") ? ListAllByPrice() : ListAllById();
    if (relisted)
        m_sortsAutomatically = false;
    else
        m_model->sortByText(column);
}
