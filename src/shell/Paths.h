#pragma once

#include <QString>

namespace shell {

// Where the program keeps its files: the program folder (the executable's folder by
// default; tests point it at a temporary folder), its database and its Pictures folder.
class Paths {
public:
    static QString programFolder();
    static void setProgramFolder(const QString &folder);
    static QString databaseFile();
    static QString picturesFolder();
};

} // namespace shell
