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

// What a read inside a write transaction adds so that the rows it read stay as read until the
// transaction ends. A desk's file is locked for writing from the transaction's start already.
QString holdingTheReadRows();

} // namespace Dialect

} // namespace store
