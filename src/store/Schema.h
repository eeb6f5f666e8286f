#pragma once

#include <QString>

struct sqlite3;

namespace store {

// The database's tables, views and rules: db/schema.sql makes version 1, and each
// db/upgrade-N.sql brings version N-1 to version N (all shipped as resources). The file's
// version is SQLite's user_version. New databases run them all; an older file runs the ones
// it lacks when the program opens it.
class Schema {
public:
    static constexpr int Version = 4;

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

    // The SQL that makes version 1, and the one that brings version - 1 to `version`.
    static QString text();
    static QString upgradeText(int version);
};

} // namespace store
