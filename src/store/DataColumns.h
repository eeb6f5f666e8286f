#pragma once

#include <QList>
#include <QString>

// Every table the program stores, with each column's name and kind, described once. The copy
// to a server, the export, the texts that come from column names and the search keys read
// their columns from here; the schema scripts (db/) must make the same columns on both engines,
// which the store tests check against each engine's own catalogue.
namespace store {

enum class ColumnKind {
    Key,       // the number of the row, given by the store
    Reference, // another table's key
    Text,      // at most `limit` characters
    Money,     // exact ten-thousandths (store::Money::toColumn)
    Date,
    Integer,
    Blob,
    SearchKey, // the folded `source` text (see SearchKeys), made by the program
};

struct DataColumn {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int limit = 0;    // of a text (characters) or a blob (bytes)
    QString source;   // a search key's text column; a money column's currency column, if any
    QString exported; // the heading of the column in the export of every estate, or empty
};

enum class TableUse {
    Data,        // the office's rows: in a desk's file and on a server, copied between them
    ServerData,  // the office's rows that only a server database holds (a desk keeps files)
    Bookkeeping, // the store's own notes, which each database writes for itself
    ServerBookkeeping,
};

struct DataTable {
    QString name;
    TableUse use = TableUse::Data;
    // The column that numbers the rows, in their order; "rowid" where a desk's file has only
    // its own row numbers and a server database a column of that name. Empty: no order.
    QString rowKey;
    QString rows; // what its rows are called, counted: "estates"
    QList<DataColumn> columns;

    const DataColumn *column(const QString &name) const;
    QList<DataColumn> columnsOf(ColumnKind kind) const;
    bool onDesk() const { return use == TableUse::Data || use == TableUse::Bookkeeping; }
};

class DataColumns {
public:
    // Every table, estates first, each one's columns in the order the program shows them.
    static const QList<DataTable> &tables();
    // A described table by name; throws StoreError for a name that is not described.
    static const DataTable &table(const QString &name);
    // True when a column of this name, in any table or in a stored query that shows it, holds money.
    static bool isMoney(const QString &column);

    static inline const QString Estates = QStringLiteral("EMLAK");
    static inline const QString Customers = QStringLiteral("MUSTERI");
    static inline const QString Links = QStringLiteral("MUSTERI_EMLAK");
    static inline const QString PictureRecords = QStringLiteral("RESIM");
    static inline const QString ReportEntries = QStringLiteral("REPORT");
};

} // namespace store
