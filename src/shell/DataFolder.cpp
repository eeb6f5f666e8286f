#include "shell/DataFolder.h"

#include "shell/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifndef KELVORA_SHARE_FROM_BIN
#define KELVORA_SHARE_FROM_BIN "../share/kelvora"
#endif

namespace shell {

namespace {

QString shippedDatabaseBesideProgram()
{
    const QDir share(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KELVORA_SHARE_FROM_BIN)));
    const QString beside = Paths::databaseFileIn(share.absolutePath());
    if (QFileInfo::exists(beside))
        return QDir::cleanPath(beside);
    const QString found =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("kelvora/DB/Kelvora.db"));
    return found.isEmpty() ? QDir::cleanPath(beside) : found;
}

// Builds the folder under a temporary name beside it and renames it into place, so a
// start that fails half-way leaves no folder that a later start would take as prepared.
QString prepareUserFolder(const QString &userFolder, const QString &shippedDatabase)
{
    if (!QFileInfo(shippedDatabase).isReadable())
        return QStringLiteral("The database that comes with Kelvora was not found at %1.").arg(shippedDatabase);
    const QFileInfo target(userFolder);
    if (!QDir().mkpath(target.absolutePath()))
        return QStringLiteral("Cannot create the folder %1.").arg(target.absolutePath());
    QTemporaryDir stage(target.absoluteFilePath() + QStringLiteral(".new-XXXXXX"));
    if (!stage.isValid())
        return QStringLiteral("Cannot create a folder in %1: %2").arg(target.absolutePath(), stage.errorString());

    const QString database = Paths::databaseFileIn(stage.path());
    QFile shipped(shippedDatabase);
    if (!QDir(stage.path()).mkpath(QStringLiteral("DB")) || !QDir(stage.path()).mkpath(QStringLiteral("Pictures")))
        return QStringLiteral("Cannot create the folders DB and Pictures in %1.").arg(stage.path());
    if (!shipped.copy(database))
        return QStringLiteral("Cannot copy %1 to %2: %3").arg(shippedDatabase, database, shipped.errorString());
    if (!QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                             | QFileDevice::WriteUser))
        return QStringLiteral("Cannot make %1 writable.").arg(database);
    if (!QDir().rename(stage.path(), target.absoluteFilePath()))
        return QStringLiteral("Cannot create the folder %1.").arg(target.absoluteFilePath());
    stage.setAutoRemove(false);
    return QString();
}

} // namespace

DataFolder::Places DataFolder::places()
{
    Places places;
    places.programFolder = Paths::programFolder();
    places.userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    places.shippedDatabase = shippedDatabaseBesideProgram();
    return places;
}

bool DataFolder::holdsWritableDatabase(const QString &folder)
{
    const QFileInfo database(Paths::databaseFileIn(folder));
    // The engine writes its journal beside the file, so the DB folder must be writable too.
    return database.isFile() && database.isWritable() && QFileInfo(database.absolutePath()).isWritable();
}

DataFolder::Choice DataFolder::choose(const Places &places)
{
    Choice choice;
    if (holdsWritableDatabase(places.programFolder)) {
        choice.folder = places.programFolder;
        choice.portable = true;
        return choice;
    }
    choice.folder = places.userFolder;
    if (QFileInfo::exists(places.userFolder))
        return choice;
    choice.error = prepareUserFolder(places.userFolder, places.shippedDatabase);
    choice.preparedNow = choice.error.isEmpty();
    return choice;
}

} // namespace shell
