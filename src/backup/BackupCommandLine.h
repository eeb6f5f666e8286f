#pragma once

#include <QString>

namespace backup {

// The command forms of backup and restore, for scripts:
//   Kelvora --backup FILE [--data-folder DIR]
//   Kelvora --restore FILE [--data-folder DIR]
// Both work on the data folder start-up chose. A restore from the command line asks nothing;
// it still saves the current data first. Each prints what it did and returns 0, or prints why
// it failed and returns non-zero.
class BackupCommandLine {
public:
    static constexpr int Failed = 1;

    static int backUpTo(const QString &file);
    static int restoreFrom(const QString &file);
};

} // namespace backup
