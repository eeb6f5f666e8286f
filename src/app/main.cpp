#include "app/Resources.h"
#include "app/SelfTest.h"
#include "app/WindowList.h"
#include "backup/ArchiveFile.h"
#include "backup/AutomaticBackups.h"
#include "backup/BackupCommandLine.h"
#include "backup/RestoreSwap.h"
#include "legacy/ImportCommand.h"
#include "server/ServerChoice.h"
#include "server/ServerCommandLine.h"
#include "shell/DataFolder.h"
#include "shell/Keyboard.h"
#include "shell/MainForm.h"
#include "shell/Messages.h"
#include "shell/Paths.h"
#include "shell/SplashScreen.h"
#include "shell/Windows.h"
#include "store/Database.h"

#include <QApplication>
#include <QDate>
#include <QIcon>
#include <QLocale>

int main(int argc, char *argv[])
{
    shell::Paths::useForTheDatabase();
    // A machine without regional settings (the C locale) writes amounts and dates as
    // the program's home locale does.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (legacy::ImportCommand::isRequested(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
        kelvoraInitResources();
        return legacy::ImportCommand::run(QCoreApplication::arguments());
    }

    if (server::ServerCommandLine::isRequested(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
        kelvoraInitResources();
        return server::ServerCommandLine::run(QCoreApplication::arguments());
    }

    if (backup::BackupCommandLine::isRequested(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
        kelvoraInitResources();
        return backup::BackupCommandLine::run(QCoreApplication::arguments());
    }

    QApplication app(argc, argv);
    kelvoraInitResources();
    shell::Keyboard::install();
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setDesktopFileName(QStringLiteral("org.kelvora.kelvora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/Kelvora.png")));

    if (const QString refused = server::ServerChoice::apply(QApplication::arguments()); !refused.isEmpty()) {
        shell::Messages::showError(refused);
        return 1;
    }
    // A restore that a crash interrupted is completed (or dropped) before anything reads the data.
    QString unfinishedRestore;
    const shell::DataFolder::Choice data =
        backup::RestoreSwap::chooseDataFolder(shell::DataFolder::places(), &unfinishedRestore);
    shell::Paths::setDataFolder(data.folder);
    if (QApplication::arguments().contains(QStringLiteral("--self-test")))
        return runSelfTest(data);
    if (!data.error.isEmpty() && !store::Database::onServer()) // a desk on a server needs no file
        shell::Messages::showError(data.error);
    if (!unfinishedRestore.isEmpty())
        shell::Messages::showError(unfinishedRestore);
    // A server's data is backed up on the server.
    if (!store::Database::onServer())
        backup::AutomaticBackups::runIfDue(QDate::currentDate());

    registerWindows();
    MainForm mainForm;
    shell::Windows::setMainWindow(&mainForm);
    auto *splash = new SplashScreen(&mainForm);
    splash->show();
    const int result = QApplication::exec();
    store::Database::close();
    return result;
}
