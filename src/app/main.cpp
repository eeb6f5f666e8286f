#include "app/Resources.h"
#include "app/WindowList.h"
#include "legacy/ImportCommand.h"
#include "shell/Keyboard.h"
#include "shell/MainForm.h"
#include "shell/SplashScreen.h"
#include "shell/Windows.h"
#include "store/Database.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>

int main(int argc, char *argv[])
{
    // A machine without regional settings (the C locale) writes amounts and dates as
    // the program's home locale does.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (legacy::ImportCommand::isRequested(argc, argv)) {
        QCoreApplication app(argc, argv);
        kelvoraInitResources();
        return legacy::ImportCommand::run(QCoreApplication::arguments());
    }

    QApplication app(argc, argv);
    kelvoraInitResources();
    shell::Keyboard::install();
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/Kelvora.png")));

    registerWindows();
    MainForm mainForm;
    shell::Windows::setMainWindow(&mainForm);
    auto *splash = new SplashScreen(&mainForm);
    splash->show();
    const int result = QApplication::exec();
    store::Database::close();
    return result;
}
