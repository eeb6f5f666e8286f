#pragma once

#include <QList>

class QTreeView;

namespace shell::ListColumns {

// Sizes each column of a list to the widest of its header and the texts of its lines (as Qt
// measures them: up to a thousand lines around the shown part), never narrower than its
// least width in twips. A list keeps doing so as lines come and go.
void fitToContents(QTreeView *view, const QList<int> &leastTwips);

} // namespace shell::ListColumns
