#pragma once

#include "store/DataVersion.h"

#include <QList>
#include <QStringList>

class QSqlDatabase;

namespace store {

class ServerAddress;

// The tables, views and rules of a database on a shared server: the same as a desk file's at
// the same version, in the server's dialect, with the picture files kept in the database.
// db/postgres/4.sql makes the oldest a server database can be, each db/postgres/N.sql brings
// version N-1 to N, and db/postgres/views.sql makes the current version's views (all shipped as
// resources). The version is the one row of DATABASE_VERSION.
class ServerSchema {
public:
    // Makes the schema in the empty database at `server`, in one transaction; refuses (throws
    // StoreError, changing nothing) when the database holds tables of the program already.
    static void create(const ServerAddress &server);

    // What a desk does on connecting, before anything else: refuses a database without the
    // program's tables or of a newer version, brings an older one up to date (see upgrade), and
    // makes the search keys that are missing. Throws StoreError.
    static void prepareOpened();

    // The program's steps, from the one that makes the oldest version from nothing.
    static QList<UpgradeStep> steps();
    // Brings the database on `db` to the version of the last of `steps` in one transaction: runs
    // the steps after the version it holds, with the program's views dropped before them and
    // made anew after them, then writes the version. The transaction first takes a lock of its own and
    // reads the version under it, so that of several desks connecting at once one upgrades and
    // the others find it done. A database without the version table is made by every step.
    // Refuses a newer database, or one older than the first step, changing nothing. Throws
    // StoreError naming `shownLocation`.
    static void upgrade(QSqlDatabase &db, const QList<UpgradeStep> &steps, const QString &shownLocation);
};

} // namespace store
