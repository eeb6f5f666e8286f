#pragma once

#include <QString>

namespace shell {

// Where the program keeps its files. The program folder is the executable's folder (tests
// point it at a temporary folder). The data folder holds DB/Kelvora.db and Pictures/: the
// program folder itself unless start-up chose the user's data folder (see DataFolder).
class Paths {
public:
    static QString programFolder();
    // Also makes the folder the data folder (tests, benchmarks, a portable copy).
    static void setProgramFolder(const QString &folder);
    static QString dataFolder();
    static void setDataFolder(const QString &folder);

    static QString databaseFile();
    static QString picturesFolder();
    static QString databaseFileIn(const QString &dataFolder);
    static QString picturesFolderIn(const QString &dataFolder);

    // Makes the store open DB/Kelvora.db of the data folder; the setters above do it too.
    static void useForTheDatabase();
};

} // namespace shell
