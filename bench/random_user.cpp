// An hour (or any time) of the random user on the windows: one run after another on fresh
// program folders, seeds counting up from --seed; prints steps taken, checks made and every
// fault found, with the shortest sequence of steps found that still fails.
//   kelvora-random-user --minutes 60 --seed 7 [--engine file|server]
#include "PostgresCluster.h"
#include "RandomUser.h"
#include "TestEngine.h"
#include "app/Resources.h"
#include "shell/Keyboard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    // A QT_QPA_PLATFORM already set by the caller is kept; otherwise the offscreen platform lets
    // runs go on without a display. It has to be set before the QApplication is constructed,
    // because that is when the platform is chosen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    kelvoraInitResources();
    shell::Keyboard::install();
    QApplication::setApplicationName(QStringLiteral("Kelvora"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A random user of Kelvora's windows, checked against a model."));
    parser.addHelpOption();
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("How long to run."), QStringLiteral("N"),
                                     QStringLiteral("60"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The first run's seed."), QStringLiteral("N"),
                                  QStringLiteral("1"));
    const QCommandLineOption engine(QStringLiteral("engine"), QStringLiteral("file or server."),
                                    QStringLiteral("ENGINE"), QStringLiteral("file"));
    const QCommandLineOption steps(QStringLiteral("steps"), QStringLiteral("Steps a run takes before the next seed."),
                                   QStringLiteral("N"), QStringLiteral("400"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print every step."));
    parser.addOptions({minutes, seed, engine, steps, verbose});
    parser.process(app);
    const QString engineName = parser.value(engine);
    // The engine name is checked before any cluster is started or run made; anything but file or
    // server exits with code 2.
    if (engineName != QStringLiteral("file") && engineName != QStringLiteral("server")) {
        std::fprintf(stderr, "--engine is file or server\n");
        return 2;
    }

    // On the server each run gets a fresh database on the cluster the test support starts.
    if (engineName == QStringLiteral("server")) {
        // Only the server engine needs the shared cluster. When it is not running, its failure
        // text is printed and the program exits with code 1 without making any run.
        if (!testsupport::PostgresCluster::shared().isRunning()) {
            std::fprintf(stderr, "The PostgreSQL cluster did not start: %s\n",
                         qPrintable(testsupport::PostgresCluster::shared().failure()));
            return 1;
        }
        testsupport::setOnServer(true);
    }

    // The budget is in milliseconds and may be fractional in minutes: --minutes 0.5 gives 30000. A
    // text that does not read as a number gives 0, so the loop makes no run.
    const qint64 budget = qint64(parser.value(minutes).toDouble() * 60000);
    QElapsedTimer clock;
    clock.start();
    quint64 nextSeed = parser.value(seed).toULongLong();
    qint64 totalSteps = 0;
    qint64 totalChecks = 0;
    int runs = 0;
    int faults = 0;
    // Runs follow one another until the budget is spent. Each run is given only the time still
    // left, so the last one is cut to what remains.
    while (clock.elapsed() < budget) {
        randomuser::Settings settings;
        // Seeds count up from --seed: with --seed 7 the runs use 7, 8, 9 and so on.
        settings.seed = nextSeed++;
        settings.milliseconds = budget - clock.elapsed();
        settings.maxSteps = parser.value(steps).toInt();
        if (parser.isSet(verbose))
            settings.log = [](const QString &line) { std::printf("  %s\n", qPrintable(line)); };
        const randomuser::Tally tally = randomuser::run(settings);
        ++runs;
        totalSteps += tally.steps;
        totalChecks += tally.checks;
        // A faulty run is shrunk and described first, then its seed line is printed and marked
        // FAULT. The loop goes on with the next seed.
        if (tally.fault) {
            ++faults;
            std::printf("%s", qPrintable(randomuser::describe(randomuser::shrink(*tally.fault, 120000))));
        }
        std::printf("seed %llu: %d steps, %lld checks%s\n", settings.seed, tally.steps, tally.checks,
                    tally.fault ? ", FAULT" : "");
        // Flushed after every run, so progress shows at once even when the output goes to a file
        // or a pipe.
        std::fflush(stdout);
    }
    std::printf("%s engine, %.1f minutes: %d runs, %lld steps, %lld checks, %d faults\n", qPrintable(engineName),
                clock.elapsed() / 60000.0, runs, totalSteps, totalChecks, faults);
    // The exit code is 1 when any run found a fault, and 0 otherwise.
    return faults == 0 ? 0 : 1;
}
