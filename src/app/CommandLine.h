#pragma once

#include "legacy/ImportCommand.h"

#include <QString>
#include <QStringList>

// What the program was started to do, read from its command line.
struct Command {
    enum Kind { Window, SelfTest, Help, Version, Refused, ImportLegacy, Backup, Restore, CopyTo, CreateServerDatabase };
    Kind kind = Window;
    QString value;      // the command's FILE or ADDRESS
    QString dataFolder; // --data-folder, or empty for the folder the program itself uses
    QString database;   // --database
    bool force = false; // --force: a backup may replace an existing file
    legacy::ImportCommand::Arguments import;
    QString refusal; // why the command line is refused

    bool needsWindow() const { return kind == Window || kind == SelfTest; }
};

// The one front end of every command: `Kelvora --help` lists them. Each option takes its
// value as `--option value` or `--option=value`. An unknown option, a missing value or options
// that do not go together are refused with exit code 2, before anything is written.
class CommandLine {
public:
    static constexpr int Usage = 2;

    static Command read(const QStringList &arguments);
    // Runs a command that needs no window; returns the program's exit code.
    static int run(const Command &command);
};
