#pragma once

#include "store/EstateRows.h"

#include <QSqlQuery>
#include <QString>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace store {

// The text criteria a search compares as a whole field.
enum class EstateTextField { State, City, CustomerFirstName, CustomerLastName };

// An open result of estates, read once from its first row to its end.
class EstateResult {
public:
    EstateResult(EstateResult &&other) noexcept;
    EstateResult &operator=(EstateResult &&) = delete;
    ~EstateResult();

    // Appends every row to `rows` (or `lines`) in the result's order. A failure part-way throws
    // StoreError and leaves the rows read before it there.
    void readInto(EstateRows &rows);
    void readInto(std::vector<EstateLine> &lines);

private:
    friend class EstateSearch;
    explicit EstateResult(sqlite3_stmt *statement)
        : m_statement(statement)
    {}
    explicit EstateResult(std::unique_ptr<QSqlQuery> query);
    sqlite3_stmt *m_statement = nullptr; // on a desk's own file
    std::unique_ptr<QSqlQuery> m_query;  // on a server
};

// The reads of the search window. Each opens its result at once and throws StoreError
// when the database or the statement fails.
class EstateSearch {
public:
    static EstateResult allEstates(); // in the table's stored order
    static EstateResult allEstatesById();
    static EstateResult allEstatesByPrice(); // through the view SORTBYPRICE
    static EstateResult withId(qint64 estateId);
    // Estates whose whole state or city matches `typed`, in estate-number order (rows that another
    // program wrote since the program last opened the file come after the others), or every estate
    // of every customer whose whole first or last name matches it (customers in key order, each
    // one's estates in link order; a customer without a link row gives none). Texts match when
    // their search keys are equal: letter case, accents and marks aside (SearchKeys::fold).
    static EstateResult matching(EstateTextField field, const QString &typed);

private:
    static EstateResult prepare(const QString &sql, const QVariant &value = QVariant());
};

} // namespace store
