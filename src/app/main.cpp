/*
 * Entry point of the program. It reads the command line, then either runs a command under a plain
 * QCoreApplication or starts the GUI. The GUI path applies the database server choice, picks the
 * data folder and runs the self-test when asked. Otherwise it registers the windows, builds the
 * main window, schedules the daily backup for a local database and enters the event loop.
 */
#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/Resources.h"
#include "app/SelfTest.h"
#include "app/StartUp.h"
#include "app/WindowList.h"
#include "server/ServerChoice.h"
#include "shell/Keyboard.h"
#include "shell/Messages.h"
#include "shell/Paths.h"
#include "shell/SplashScreen.h"
#include "shell/Windows.h"
#include "store/Database.h"

#include <QApplication>
#include <QDate>
#include <QIcon>
#include <QLocale>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    // Arguments are decoded with the local 8-bit encoding, the form in which the system passes
    // them.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int runCommand(int argc, char *argv[], const Command &command)
{
    // Commands need no widgets, so a QCoreApplication is enough.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kelvora"));
    kelvoraInitResources();
    return CommandLine::run(command);
}

int runWindow(int argc, char *argv[], const Command &command)
{
    QApplication app(argc, argv);
    kelvoraInitResources();
    shell::Keyboard::install();
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setDesktopFileName(QStringLiteral("org.kelvora.kelvora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/Kelvora.png")));

    // A refused server choice ends start-up with exit code 1 before any data folder is chosen or
    // marked used.
    if (const QString refused = server::ServerChoice::apply(command.database); !refused.isEmpty()) {
        shell::Messages::showError(refused);
        return 1;
    }
    store::Database::useWriteAheadLog(true);
    // The commands a window runs as child processes (the import) use the same server.
    if (!command.database.isEmpty())
        qputenv("KELVORA_DATABASE", command.database.toLocal8Bit());
    QString unfinishedRestore;
    const shell::DataFolder::Choice data = chooseDataFolder(command.dataFolder, &unfinishedRestore);
    // The self-test runs after the folder is chosen, so it can see whether this start prepared it.
    if (command.kind == Command::SelfTest)
        return runSelfTest(data);
    if (!data.error.isEmpty() && !store::Database::onServer()) // a desk on a server needs no file
        shell::Messages::showError(data.error);
    if (!unfinishedRestore.isEmpty())
        shell::Messages::showError(unfinishedRestore);
    registerWindows();
    MainForm mainForm;
    shell::Windows::setMainWindow(&mainForm);
    // A server's data is backed up on the server.
    if (!store::Database::onServer() && data.error.isEmpty())
        mainForm.backUpDailyOnceShown(QDate::currentDate());
    // The splash is a child of mainForm and is destroyed with it; mainForm.show() is not called
    // here.
    auto *splash = new SplashScreen(&mainForm);
    splash->show();
    const int result = QApplication::exec();
    // The database is closed after the event loop ends and before mainForm is destroyed.
    store::Database::close();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    shell::Paths::useForTheDatabase();
    // A machine without regional settings (the C locale) writes amounts and dates as
    // the program's home locale does.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Command command = CommandLine::read(argumentsOf(argc, argv));
    return command.needsWindow() ? runWindow(argc, argv, command) : runCommand(argc, argv, command);
}
