// Runs every test class registered in this executable. A first argument that is no option
// names a class, which then runs alone (CTest runs each class so: folder.Class); further
// arguments go to Qt Test (test function names, -v2 ...).
// A result file given with -o gets one file per class, named after it
// ("results.xml" becomes "results-StoreTest.xml"), so no class overwrites another's results.
#include "TestEngine.h"
#include "TestRegistry.h"
#include "app/Resources.h"
#include "shell/Keyboard.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// "-o results.xml,junitxml" for StoreTest becomes "-o results-StoreTest.xml,junitxml";
// standard output ("-") stays as it is.
std::string resultFileOf(const std::string &output, const char *className)
{
    const size_t comma = output.find(',');
    const std::string file = output.substr(0, comma);
    if (file == "-")
        return output;
    const QFileInfo info(QString::fromStdString(file));
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QString named = info.path() + QStringLiteral("/") + info.completeBaseName() + QStringLiteral("-")
                          + QString::fromLatin1(className) + suffix;
    return named.toStdString() + (comma == std::string::npos ? std::string() : output.substr(comma));
}

// The arguments for one class: each -o file named after it.
std::vector<std::string> argumentsFor(const std::vector<char *> &args, const char *className)
{
    std::vector<std::string> own(args.begin(), args.end());
    for (size_t i = 1; i + 1 < own.size(); ++i) {
        if (own[i] == "-o")
            own[i + 1] = resultFileOf(own[i + 1], className);
    }
    return own;
}

} // namespace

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
        // A class that is not here (renamed, say) fails, rather than running every class.
        if (!only) {
            std::fprintf(stderr, "No test class %s in %s; it has:", argv[1], argv[0]);
            for (const auto &[name, factory] : testsupport::registeredTests())
                std::fprintf(stderr, " %s", name);
            std::fprintf(stderr, "\n");
            return 2;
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
        std::vector<std::string> own = argumentsFor(args, name);
        std::vector<char *> ownArgs;
        for (std::string &arg : own)
            ownArgs.push_back(arg.data());
        testsupport::setOnServer(test->property(testsupport::OnServerProperty).toBool());
        failures += QTest::qExec(test.get(), int(ownArgs.size()), ownArgs.data());
        testsupport::setOnServer(false);
    }
    return failures == 0 ? 0 : 1;
}
