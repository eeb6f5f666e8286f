#pragma once

#include <QStringList>

namespace backup {

// The command forms of backup and restore, for scripts:
//   Kelvora --backup FILE [--data-folder DIR]
//   Kelvora --restore FILE [--data-folder DIR]
// A restore from the command line asks nothing; it still saves the current data first.
// Each prints what it did and returns 0, or prints why it failed and returns non-zero.
class BackupCommandLine {
public:
    static constexpr int Failed = 1;
    static constexpr int Usage = 2;

    static bool isRequested(int argc, char **argv);
    static int run(const QStringList &arguments);
};

} // namespace backup
