// kelvora-generate-estates: writes a new Kelvora database filled with made-up listings.
#include "EstateGenerator.h"

#include "app/Resources.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

// Reads the options, writes a new database of made-up listings to the one path given, and prints
// what it wrote and how long it took. Every wrong argument ends the program through showHelp(2),
// which prints the help and exits with code 2.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The resources are made available once the application object exists and before the generator
    // runs.
    kelvoraInitResources();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a new Kelvora database filled with made-up listings."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("estates"), QStringLiteral("Number of estates (default 100000)."),
                      QStringLiteral("N"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("random-start"),
                      QStringLiteral("Fixed random start; the same number gives the same rows (default 20240601)."),
                      QStringLiteral("N"), QStringLiteral("20240601")});
    parser.addPositionalArgument(QStringLiteral("database"),
                                 QStringLiteral("The database file to write (must not exist)."));
    parser.process(app);
    // Exactly one positional argument, the database path, is accepted; none or two or more end the
    // program with code 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    GeneratorOptions options;
    bool ok = true;
    options.estates = parser.value(QStringLiteral("estates")).toInt(&ok);
    // A value that is not a whole number, or a negative one, is refused; zero passes.
    if (!ok || options.estates < 0)
        parser.showHelp(2);
    // The random start is read as an unsigned 64-bit number; a text that does not read as one is
    // refused.
    options.randomStart = parser.value(QStringLiteral("random-start")).toULongLong(&ok);
    if (!ok)
        parser.showHelp(2);

    QElapsedTimer timer;
    // Started before the generator, so the printed milliseconds cover the whole creation and
    // filling of the database.
    timer.start();
    GeneratedCounts counts;
    QString error;
    // On failure the generator fills error, which is printed with the program's name, and the exit
    // code is 1.
    if (!EstateGenerator::createFilled(parser.positionalArguments().first(), options, &counts, &error)) {
        std::fprintf(stderr, "kelvora-generate-estates: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld estates, %lld customers, %lld picture records, %lld report entries in %lld ms\n", counts.estates,
                counts.customers, counts.pictures, counts.reportEntries, timer.elapsed());
    return 0;
}
