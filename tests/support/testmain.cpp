// Runs every test class registered in this executable. A first argument naming a class
// runs that class alone; further arguments go to Qt Test (test function names, -v2 ...).
#include "TestRegistry.h"
#include "app/Resources.h"
#include "shell/Keyboard.h"

#include <QApplication>
#include <QTest>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    kelvoraInitResources();
    shell::Keyboard::install();
    QApplication::setApplicationName(QStringLiteral("Kelvora"));

    const char *only = nullptr;
    if (argc > 1 && argv[1][0] != '-') {
        for (const auto &[name, factory] : testsupport::registeredTests()) {
            if (std::strcmp(name, argv[1]) == 0)
                only = argv[1];
        }
    }
    std::vector<char *> args(argv, argv + argc);
    if (only)
        args.erase(args.begin() + 1);

    int failures = 0;
    for (const auto &[name, factory] : testsupport::registeredTests()) {
        if (only && std::strcmp(name, only) != 0)
            continue;
        std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), int(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
