#include "shell/ListColumns.h"

#include "shell/Appearance.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace shell::ListColumns {

namespace {

// The room the widest line's text takes in its column, with the margins the list's delegate
// puts around it. Measured on the lines the model holds, so that no line is read for it.
int widestLine(QTreeView *view, int column, int fromRow, int toRow)
{
    const QAbstractItemModel *model = view->model();
    if (fromRow > toRow)
        return 0;
    const QFontMetrics metrics(view->font());
    QModelIndex widest;
    int widestAdvance = -1;
    for (int row = fromRow; row <= toRow; ++row) {
        const QModelIndex line = model->index(row, column);
        const int advance = metrics.horizontalAdvance(line.data(Qt::DisplayRole).toString());
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widest = line;
        }
    }
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.features = QStyleOptionViewItem::HasDisplay;
    return view->itemDelegateForIndex(widest)->sizeHint(option, widest).width();
}

// Widens the columns to the lines from `fromRow` to `toRow`; from the least widths again when
// `anew`.
void fit(QTreeView *view, const QList<int> &leastTwips, int fromRow, int toRow, bool anew)
{
    QHeaderView *header = view->header();
    for (int column = 0; column < leastTwips.size() && column < header->count(); ++column) {
        const int least = qMax(Appearance::twips(leastTwips.at(column)), header->sectionSizeHint(column));
        const int now = anew ? least : qMax(least, view->columnWidth(column));
        view->setColumnWidth(column, qMax(now, widestLine(view, column, fromRow, toRow)));
    }
}

void fitAll(QTreeView *view, const QList<int> &leastTwips)
{
    fit(view, leastTwips, 0, view->model()->rowCount() - 1, true);
}

} // namespace

void fitToContents(QTreeView *view, const QList<int> &leastTwips)
{
    fitAll(view, leastTwips);
    QAbstractItemModel *model = view->model();
    const auto refitAll = [view, leastTwips] { fitAll(view, leastTwips); };
    QObject::connect(model, &QAbstractItemModel::modelReset, view, refitAll);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, view, refitAll);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, refitAll);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, view,
                     [view, leastTwips](const QModelIndex &parent, int first, int last) {
                         if (!parent.isValid())
                             fit(view, leastTwips, first, last, false);
                     });
}

} // namespace shell::ListColumns
