#pragma once

#include <QString>

namespace shell {

// Chooses, at start-up, the folder that holds DB/Kelvora.db and Pictures/.
//
// A program folder that holds a database it can write (the build tree, a copy on a USB
// stick) is used as it is. Otherwise (an installed program) the data lives in the user's
// data folder. On the first start that folder does not exist yet: it is prepared from the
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
        QString error;            // why the user's folder could not be prepared
    };

    // The places of the running program.
    static Places places();
    static Choice choose(const Places &places);
    static bool holdsWritableDatabase(const QString &folder);
};

} // namespace shell
