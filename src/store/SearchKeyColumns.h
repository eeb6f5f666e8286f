#pragma once

#include "store/DataColumns.h"

#include <QStringList>

namespace store {

// A table with search keys (DataColumns), and the SQL pieces both engines make and refill its
// keys with.
class SearchKeyColumns {
public:
    QString table;
    QString rowKey;
    QList<DataColumn> keys;

    static const QList<SearchKeyColumns> &everyTable();

    // True for a row one of whose keys is cleared while its text is not; `row` prefixes the
    // column names ("NEW." in a trigger).
    QString clearedCondition(const QString &row = QString()) const;
    // "K1 = <made from T1>, K2 = ...": `made` with %1 for the text column's name ("?" alone
    // for a bound value).
    QString assignments(const QString &made) const;
    QString clearEveryKey() const;
    QStringList keyNames() const;
    QStringList textNames() const;
};

} // namespace store
