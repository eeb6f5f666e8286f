#pragma once

#include <QString>

namespace store {

// Where the SQL of a desk's own file (SQLite) and of a shared server (PostgreSQL) differ; the
// rest of the store's SQL is written once for both.
namespace Dialect {

// The year of a date column, as an integer.
QString yearOf(const QString &column);
// Every estate in the order the table keeps them (the key order), read from the table itself.
QString estatesInStoredOrder(const QString &columns);

} // namespace Dialect

} // namespace store
