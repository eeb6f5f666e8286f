#include "backup/BackupCommandLine.h"

#include "backup/BackupCommands.h"
#include "store/StoreError.h"

#include <QTextStream>
#include <functional>

namespace backup {

namespace {

// Runs a command, telling its failure in words.
int run(const std::function<void(QTextStream &out)> &command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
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

int BackupCommandLine::backUpTo(const QString &file)
{
    return run([&](QTextStream &out) { out << Backup::describe(Backup::create(file)) << Qt::endl; });
}

int BackupCommandLine::restoreFrom(const QString &file)
{
    return run([&](QTextStream &out) {
        BackupCommands::restoreFrom(file, [&](const BackupInfo &info) {
            out << Backup::describe(info) << Qt::endl;
            return true;
        });
        out << "The backup is restored." << Qt::endl;
    });
}

} // namespace backup
