/*
 * Gives the backup and restore commands their printed output and exit codes: each command's body
 * runs inside run, which prints a BackupError or StoreError message to standard error and returns
 * Failed instead.
 */
#include "backup/BackupCommandLine.h"

#include "backup/Restore.h"
#include "store/StoreError.h"

#include <QFileInfo>
#include <QTextStream>
#include <functional>

namespace backup {

namespace {

// Runs a command, telling its failure in words.
int run(const std::function<void(QTextStream &out)> &command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Only these two error kinds are turned into Failed; any other exception passes on to the
    // caller.
    try {
        command(out);
        return 0;
    } catch (const BackupError &error) {
        err << "Kelvora: " << error.message() << Qt::endl;
    } catch (const store::StoreError &error) {
        err << "Kelvora: " << error.message() << Qt::endl;
    }
    return BackupCommandLine::Failed;
}

} // namespace

int BackupCommandLine::backUpTo(const QString &file, bool force)
{
    return run([&](QTextStream &out) {
        // Checked here so the refusal can point to --force; create with Replace::Refused would
        // also refuse.
        if (!force && QFileInfo::exists(file))
            throw BackupError(
                QStringLiteral("The file %1 already exists; it was left as it is (--force replaces it).").arg(file));
        out << Backup::describe(Backup::create(file, force ? Replace::Allowed : Replace::Refused)) << Qt::endl;
    });
}

int BackupCommandLine::restoreFrom(const QString &file)
{
    return run([&](QTextStream &out) {
        // The confirmation prints what the backup holds and always answers true, so nothing is
        // asked.
        const Restore::Outcome outcome = Restore::run(file, [&](const BackupInfo &info) {
            out << Backup::describe(info) << Qt::endl;
            return true;
        });
        out << Restore::doneText(outcome) << Qt::endl;
    });
}

} // namespace backup
