#pragma once

#include <QString>
#include <functional>

namespace store {

// A copy of the desk's database file made page by page on connections of its own, so that it
// can run on any thread while the program goes on saving. On a file in WAL mode the copy reads
// one snapshot from start to end and a save never waits for it; on a file with a rollback
// journal each step holds the file for a moment only, and a save in between makes the copy
// start again (as SQLite's backup does).
class DatabaseCopy {
public:
    // Calls `progress(pagesDone, pagesInAll)` between steps; what it throws stops the copy
    // and goes on to the caller, with the connections closed. The copy at `target` is left
    // to the caller to remove. Throws StoreError naming the file on failure.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    static void copy(const QString &source, const QString &target, const Progress &progress = {});
};

} // namespace store
