#include "shell/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace shell {

namespace {
QString &overriddenFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString Paths::programFolder()
{
    if (!overriddenFolder().isEmpty())
        return overriddenFolder();
    return QCoreApplication::applicationDirPath();
}

void Paths::setProgramFolder(const QString &folder)
{
    overriddenFolder() = folder;
}

QString Paths::databaseFile()
{
    return QDir(programFolder()).filePath(QStringLiteral("DB/Kelvora.db"));
}

QString Paths::picturesFolder()
{
    return QDir(programFolder()).filePath(QStringLiteral("Pictures"));
}

} // namespace shell
