// Kills the crash writer 1,000 times (or --kills N) at random moments of every kind of
// write, inside commits too, checks the files after each kill, and prints how many kills
// each kind of write took, survived and lost.
#include "KillDriver.h"
#include "app/Resources.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    kelvoraInitResources();
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("kills"), QStringLiteral("Number of kills (1000)."), QStringLiteral("n"),
                      QStringLiteral("1000")});
    parser.addOption({QStringLiteral("random-start"), QStringLiteral("Start of the random moments (repeats a run)."),
                      QStringLiteral("N")});
    parser.process(app);
    const int kills = parser.value(QStringLiteral("kills")).toInt();
    const quint32 randomStart = parser.isSet(QStringLiteral("random-start"))
                                    ? parser.value(QStringLiteral("random-start")).toUInt()
                                    : QRandomGenerator::global()->generate();

    crashkit::KillDriver driver(QStringLiteral(KELVORA_CRASH_WRITER), randomStart);
    QElapsedTimer clock;
    clock.start();
    int faulty = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        const QStringList problems = driver.killOnce();
        if (!problems.isEmpty()) {
            ++faulty;
            std::fprintf(stderr, "kill %d: %s\n", kill, qPrintable(problems.join(QStringLiteral("; "))));
        }
    }
    std::printf("%d kills with SIGKILL, random start %u, %.1f s\n\n%s\nkills after which a check failed: %d\n"
                "complete pictures left without a record (killed between copy and record): %d\n",
                kills, randomStart, clock.elapsed() / 1000.0, qPrintable(driver.table()), faulty,
                driver.strayPictures());
    return faulty == 0 ? 0 : 1;
}
