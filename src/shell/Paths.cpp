/*
 * Keeps two folder overrides in function-local statics and derives the database file and the
 * pictures folder from the data folder. An empty override means the default: the executable's
 * folder for the program folder, and the program folder for the data folder. Each setter hands the
 * store databaseFile, which builds the path from the current folders.
 */
#include "shell/Paths.h"

#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>

namespace shell {

namespace {
QString &overriddenProgramFolder()
{
    static QString folder;
    return folder;
}

QString &chosenDataFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString Paths::programFolder()
{
    if (!overriddenProgramFolder().isEmpty())
        return overriddenProgramFolder();
    return QCoreApplication::applicationDirPath();
}

void Paths::setProgramFolder(const QString &folder)
{
    overriddenProgramFolder() = folder;
    // Clearing the chosen data folder makes the new program folder serve as the data folder too.
    chosenDataFolder().clear();
    useForTheDatabase();
}

QString Paths::dataFolder()
{
    // For example, with program folder /opt/app and no data folder chosen, databaseFile gives
    // /opt/app/DB/Kelvora.db.
    return chosenDataFolder().isEmpty() ? programFolder() : chosenDataFolder();
}

void Paths::setDataFolder(const QString &folder)
{
    chosenDataFolder() = folder;
    useForTheDatabase();
}

void Paths::useForTheDatabase()
{
    store::Database::locateFileWith(&Paths::databaseFile);
}

QString Paths::databaseFile()
{
    return databaseFileIn(dataFolder());
}

QString Paths::picturesFolder()
{
    return picturesFolderIn(dataFolder());
}

QString Paths::databaseFileIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("DB/Kelvora.db"));
}

QString Paths::picturesFolderIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Pictures"));
}

} // namespace shell
