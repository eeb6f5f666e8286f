#pragma once

#include <QStringList>

namespace store {

class ServerAddress;

// The tables, views and rules of a database on a shared server (db/server-schema.sql, shipped
// as a resource): the same as a desk file's at the version it names, in the server's dialect,
// with the picture files kept in the database. The version is the one row of DATABASE_VERSION.
class ServerSchema {
public:
    static constexpr int Version = 4;

    // Makes the schema in the empty database at `server`, in one transaction; refuses (throws
    // StoreError, changing nothing) when the database holds tables of the program already.
    static void create(const ServerAddress &server);

    // What a desk does on connecting, before anything else: refuses a database without the
    // program's tables or of a newer version, and makes the search keys that are missing.
    // Throws StoreError.
    static void prepareOpened();

    static QString text();
    // The statements that move every key sequence past the highest key stored, after rows were
    // written with keys of their own (a desk's data copied in keeps its keys).
    static QStringList sequencesPastStoredKeys();
};

} // namespace store
