#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

// The order in which QString::compare(a, b, Qt::CaseInsensitive) puts the texts of many rows,
// rows of equal text keeping their order, found in n log n steps without folding a text more
// than once: each distinct text is folded once into a key that compares as plain numbers.
class CaselessOrder {
public:
    // The rows' texts: `group(row)` numbers the rows so that rows of one number hold equal texts
    // (rows of equal texts may have different numbers); `text(row)` is the text of a row, asked
    // once for each number.
    struct Source {
        qsizetype rows = 0;
        std::function<quint32(qsizetype row)> group;
        std::function<QByteArrayView(qsizetype row)> utf8; // the text as UTF-8, kept in place meanwhile, or
        std::function<QString(qsizetype row)> text;        // as a QString, when there is no UTF-8
    };

    // The rows in ascending text order: place i holds row order[i].
    static std::vector<qsizetype> ascending(const Source &source);
};
