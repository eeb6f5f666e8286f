#include "backup/BackupCommandLine.h"

#include "backup/BackupCommands.h"
#include "backup/RestoreSwap.h"
#include "shell/DataFolder.h"
#include "shell/Paths.h"
#include "store/StoreError.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <cstring>

namespace backup {

namespace {
const char *const BackupOption = "--backup";
const char *const RestoreOption = "--restore";
} // namespace

bool BackupCommandLine::isRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], BackupOption) == 0 || std::strcmp(argv[i], RestoreOption) == 0)
            return true;
    }
    return false;
}

int BackupCommandLine::run(const QStringList &arguments)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    const QCommandLineOption backupTo(QStringLiteral("backup"), QStringLiteral("Back up into FILE."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption restoreFrom(QStringLiteral("restore"), QStringLiteral("Restore from FILE."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption dataFolder(QStringLiteral("data-folder"),
                                        QStringLiteral("The folder that holds DB/ and Pictures/."),
                                        QStringLiteral("DIR"));
    parser.addOptions({backupTo, restoreFrom, dataFolder});
    if (!parser.parse(arguments) || parser.isSet(backupTo) == parser.isSet(restoreFrom)) {
        err << "Kelvora: "
            << (parser.errorText().isEmpty() ? QStringLiteral("give --backup FILE or --restore FILE")
                                             : parser.errorText())
            << Qt::endl;
        return Usage;
    }
    try {
        if (parser.isSet(dataFolder)) {
            shell::Paths::setProgramFolder(parser.value(dataFolder));
            RestoreSwap::finishInterrupted(shell::Paths::dataFolder());
        } else {
            QString unfinishedRestore;
            shell::Paths::setDataFolder(
                RestoreSwap::chooseDataFolder(shell::DataFolder::places(), &unfinishedRestore).folder);
            if (!unfinishedRestore.isEmpty())
                throw BackupError(unfinishedRestore);
        }
        if (parser.isSet(backupTo)) {
            const BackupInfo info = Backup::create(parser.value(backupTo));
            out << Backup::describe(info) << Qt::endl;
        } else {
            BackupCommands::restoreFrom(parser.value(restoreFrom), [&](const BackupInfo &info) {
                out << Backup::describe(info) << Qt::endl;
                return true;
            });
            out << "The backup is restored." << Qt::endl;
        }
    } catch (const BackupError &error) {
        err << "Kelvora: " << error.message() << Qt::endl;
        return Failed;
    } catch (const store::StoreError &error) {
        err << "Kelvora: " << error.message() << Qt::endl;
        return Failed;
    }
    return 0;
}

} // namespace backup
