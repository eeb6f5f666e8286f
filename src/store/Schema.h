#pragma once

#include <QString>

namespace store {

// Prepares a new database file from db/schema.sql (shipped as a resource). Used by the
// build's preparation step and by tests; the program itself never creates a database.
class Schema {
public:
    static QString text();
    // Creates `path` with the schema. Refuses (and returns false) when the file exists.
    static bool createDatabase(const QString &path, QString *error = nullptr);
};

} // namespace store
