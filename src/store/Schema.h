#pragma once

#include "store/DataVersion.h"

#include <QString>

struct sqlite3;

namespace store {

// The tables, views and rules of a desk's database file: db/sqlite/1.sql makes version 1, each
// db/sqlite/N.sql brings version N-1 to N, and db/sqlite/views.sql makes the views of the
// current version (all shipped as resources; the version is DataVersion::Current). The file's
// version is SQLite's user_version. A new file runs every step; an older file runs the ones it
// lacks when the program opens it. Either way the views of views.sql are dropped before the
// steps and made anew after them.
class Schema {
public:
    // Creates `path` at the current version. Used by the build's preparation step and by tests;
    // the program itself never creates a database. Refuses (and returns false) when the file exists.
    static bool createDatabase(const QString &path, QString *error = nullptr);

    // What the program does on opening the file, before anything else: refuses a file of a newer
    // version without writing to it, brings an older one up to date in one transaction, and
    // prepares the connection's search keys (see SearchKeys). Throws StoreError.
    static void prepareOpened(sqlite3 *db);
    // Does the same to the database file at `path` (one not yet the program's, such as a
    // restored copy), through a connection of its own. Throws StoreError naming the file.
    static void prepareFile(const QString &path);

    // The SQL that brings a file of version - 1 to `version` (version 1: makes it from nothing).
    static QString stepText(int version);
};

} // namespace store
