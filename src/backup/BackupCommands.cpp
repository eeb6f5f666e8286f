#include "backup/BackupCommands.h"

#include "backup/AutomaticBackups.h"
#include "backup/Backup.h"
#include "backup/BackupProgress.h"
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

// Windows other than the main window (and the restore's progress) are closed before their
// data is replaced under them.
void closeOtherWindows(QWidget *mainWindow, QWidget *progress)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window != mainWindow && window != progress && window->isVisible())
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
    BackupProgress progress(parent, QStringLiteral("Back Up Now"),
                            QStringLiteral("Backing up to %1\u2026").arg(QDir::toNativeSeparators(file)));
    BackupInfo info;
    const BackupProgress::Outcome outcome =
        progress.run([&](const Progress &progressed) { info = Backup::create(file, Replace::Allowed, progressed); });
    if (outcome.stopped)
        return; // cancelled: nothing was written
    if (!outcome.failure.isEmpty()) {
        Messages::showError(outcome.failure, parent);
        return;
    }
    Messages::show(QStringLiteral("The backup is saved and checked:\n%1\n\n%2")
                       .arg(QDir::toNativeSeparators(file), Backup::describe(info)),
                   QStringLiteral("Back Up Now"), Buttons::Ok, parent);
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
    // The day's backup reads the data that is about to be replaced, and its working files
    // would be taken for leftovers.
    DailyBackup::stopRunning();
    BackupProgress progress(parent, QStringLiteral("Restore"), QStringLiteral("Checking the backup\u2026"));
    const auto confirmOnWindow = [&](const BackupInfo &info) {
        bool confirmed = false;
        progress.onWindowThread([&] {
            confirmed = confirm(info);
            progress.setLabel(QStringLiteral("Saving the current data first\u2026"));
        });
        return confirmed;
    };
    // From here on the restore is not stopped: the windows that read the data close, and so
    // does the program's connection to it, which the restore reopens on its thread.
    const auto swapOnWindow = [&] {
        progress.onWindowThread([&] {
            progress.forbidCancel();
            progress.setLabel(QStringLiteral("Putting the backup in place\u2026"));
            closeOtherWindows(parent, progress.window());
            store::Database::close();
        });
    };
    Restore::Outcome restore;
    const BackupProgress::Outcome outcome = progress.run([&](const Progress &progressed) {
        restore = Restore::run(file, confirmOnWindow, swapOnWindow, progressed);
        if (restore.restored)
            store::Database::close(); // the connection the restore opened on this thread
    });
    if (outcome.stopped)
        return; // cancelled before the swap: the data is as it was
    if (!outcome.failure.isEmpty())
        Messages::showError(outcome.failure, parent);
    else if (restore.restored)
        Messages::show(Restore::doneText(restore), QStringLiteral("Restore"), Buttons::Ok, parent);
}

} // namespace backup
