#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace store {

// The version of the program's data, the same for a desk's file (SQLite's user_version) and a
// database on a server (the row of DATABASE_VERSION). Version N is made by one step per
// engine, db/sqlite/N.sql and db/postgres/N.sql (shipped as resources), each bringing data of
// version N-1 to N; the views are made anew after the last step (views.sql of each engine).
struct DataVersion {
    static constexpr int Current = 5;
    // The oldest version a server database can be: db/postgres/4.sql makes it from nothing.
    static constexpr int OldestOnServer = 4;
};

// The SQL that brings data of version - 1 to `version`.
struct UpgradeStep {
    int version = 0;
    QString sql;
};

// The text of a resource of the program's SQL (":/db/" + `name`); empty when it is missing.
QString schemaResource(const QString &name);

// The statements that drop every view `viewsSql` makes (each "DROP VIEW IF EXISTS" with the
// name as written there), so that views of the database's other users are kept.
QStringList droppingViewsOf(const QString &viewsSql);

} // namespace store
