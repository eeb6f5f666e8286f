#include "backup/BackupCommands.h"

#include "backup/Backup.h"
#include "backup/Restore.h"
#include "shell/FileDialogs.h"
#include "shell/Messages.h"
#include "shell/Paths.h"
#include "store/Database.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QWidget>

using shell::Answer;
using shell::Buttons;
using shell::Messages;

namespace backup {

namespace {

const QString Filter = QStringLiteral("Kelvora backups (*.zip)");

QString withSuffix(QString file)
{
    if (!file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        file += QStringLiteral(".zip");
    return file;
}

// Windows other than the main window are closed before their data is replaced under them.
void closeOtherWindows(QWidget *mainWindow)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != mainWindow && window->isVisible())
            window->close();
    }
}

} // namespace

QString BackupCommands::backupsFolder()
{
    return backupsFolderIn(shell::Paths::dataFolder());
}

QString BackupCommands::backupsFolderIn(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("Backups"));
}

QString BackupCommands::timestampedName(const QString &prefix)
{
    return prefix + QDateTime::currentDateTime().toString(QStringLiteral(" yyyy-MM-dd HHmmss"))
           + QStringLiteral(".zip");
}

// A desk on a shared server has no data of its own to save or replace.
static bool refusedOnServer(const QString &title, QWidget *parent)
{
    if (!store::Database::onServer())
        return false;
    Messages::show(QStringLiteral("This desk keeps its data on the database server %1. Back up and restore it on "
                                  "the server (for example with pg_dump and pg_restore).")
                       .arg(store::Database::shownLocation()),
                   title, Buttons::Ok, parent);
    return true;
}

void BackupCommands::backUpNow(QWidget *parent)
{
    if (refusedOnServer(QStringLiteral("Back Up Now"), parent))
        return;
    QDir().mkpath(backupsFolder());
    const QString suggested = QDir(backupsFolder()).filePath(timestampedName(QStringLiteral("Kelvora")));
    const QString chosen = shell::FileDialogs::saveFile(parent, QStringLiteral("Back Up Now"), suggested, Filter);
    if (chosen.isEmpty())
        return;
    const QString file = withSuffix(chosen);
    try {
        const BackupInfo info = Backup::create(file);
        Messages::show(QStringLiteral("The backup is saved and checked:\n%1\n\n%2")
                           .arg(QDir::toNativeSeparators(file), Backup::describe(info)),
                       QStringLiteral("Back Up Now"), Buttons::Ok, parent);
    } catch (const BackupError &error) {
        Messages::showError(error.message(), parent);
    }
}

bool BackupCommands::restoreFrom(const QString &archive, const std::function<bool(const BackupInfo &)> &confirm,
                                 const std::function<void()> &beforeSwap)
{
    return Restore::run(archive, confirm, beforeSwap).restored;
}

void BackupCommands::restore(QWidget *parent)
{
    if (refusedOnServer(QStringLiteral("Restore"), parent))
        return;
    const QString file = shell::FileDialogs::openFile(parent, QStringLiteral("Restore"), backupsFolder(), Filter);
    if (file.isEmpty())
        return;
    const auto confirm = [&](const BackupInfo &info) {
        const QString question =
            QStringLiteral("Replace the current data with this backup?\n\n%1\n\nThe current data is first saved as "
                           "a backup of its own in %2.")
                .arg(Backup::describe(info), QDir::toNativeSeparators(backupsFolder()));
        return Messages::show(question, QStringLiteral("Restore"), Buttons::OkCancel, parent) == Answer::Ok;
    };
    try {
        const Restore::Outcome outcome = Restore::run(file, confirm, [parent] { closeOtherWindows(parent); });
        if (outcome.restored)
            Messages::show(Restore::doneText(outcome), QStringLiteral("Restore"), Buttons::Ok, parent);
    } catch (const BackupError &error) {
        Messages::showError(error.message(), parent);
    } catch (const store::StoreError &error) {
        Messages::showError(error.message(), parent);
    }
}

} // namespace backup
