#pragma once

#include <QString>

namespace shell {

// Chooses, at start-up, the folder that holds DB/Kelvora.db and Pictures/.
//
// A program folder that holds a DB folder (the build tree, a copy on a USB stick) is a
// portable copy and is used as it is: a database missing from it, or one it cannot write, is
// reported, never replaced by another folder's data. Otherwise (an installed program) the
// data lives in the user's data folder. On the first start that folder does not exist yet: it is prepared from the
// database the program ships and only appears once complete. From then on it is used as it
// is: a database the user deleted from it is reported when the program opens it, never
// silently replaced by a fresh one.
class DataFolder {
public:
    struct Places {
        QString programFolder;
        QString userFolder;      // e.g. ~/.local/share/Kelvora
        QString shippedDatabase; // e.g. /usr/share/kelvora/DB/Kelvora.db
    };

    struct Choice {
        QString folder;
        bool portable = false;
        bool preparedNow = false; // the user's folder was made by this start
        QString error;            // what is wrong with the folder, naming it and the cause
    };

    // The places of the running program.
    static Places places();
    static Choice choose(const Places &places);
    static bool holdsWritableDatabase(const QString &folder);
    // Why the folder's database cannot be used as it is (missing, read-only, ...), or empty.
    static QString databaseProblem(const QString &folder);

    // Every program at work on a data folder marks it for as long as it runs (a lock file in
    // the temporary folder, named after the folder). A start that
    // finds no other program on it may tidy up what an interrupted one left (a backup cut off
    // half-way, a restore to finish); with another one at work, those may be its own. This
    // program's own mark does not count.
    static bool usedByAnotherProgram(const QString &folder);
    static void markUsed(const QString &folder);
};

} // namespace shell
