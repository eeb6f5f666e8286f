#pragma once

#include <QString>

namespace backup {

// The command forms of backup and restore, for scripts:
//   Kelvora --backup FILE [--force] [--data-folder DIR]
//   Kelvora --restore FILE [--data-folder DIR]
// Both work on the data folder start-up chose. A backup never replaces an existing file unless
// forced, and never goes among the data itself. A restore from the command line asks nothing;
// it still saves the current data first (or keeps unreadable data whole), and works on a data
// folder that holds no data yet. Each prints what it did and returns 0, or prints why it failed
// and returns non-zero.
class BackupCommandLine {
public:
    static constexpr int Failed = 1;

    static int backUpTo(const QString &file, bool force = false);
    static int restoreFrom(const QString &file);
};

} // namespace backup
