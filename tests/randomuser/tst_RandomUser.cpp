#include "RandomUser.h"
#include "TestEngine.h"
#include "TestRegistry.h"

#include <QDate>
#include <QTest>

namespace {

// Seconds each engine runs: KELVORA_RANDOM_SECONDS when set (the sanitizer pass sets fewer).
qint64 budgetMilliseconds()
{
    const int seconds = qEnvironmentVariableIsSet("KELVORA_RANDOM_SECONDS")
                            ? qEnvironmentVariableIntValue("KELVORA_RANDOM_SECONDS")
                            : 120;
    return qint64(seconds) * 1000;
}

} // namespace

// A random user for a while: fixed seeds that once found faults, then one of the day, all in
// the time the run has; any difference from the model fails with the seed, the step and the
// shortest sequence of steps found that still fails.
class RandomUserTest : public QObject {
    Q_OBJECT

private slots:
    void nothingShownOrStoredDiffersFromTheModel()
    {
        // A replay: KELVORA_RANDOM_SEED, with the steps a shrunk run left out in KELVORA_RANDOM_SKIP.
        QList<quint64> seeds{1, 2, 3};
        seeds.append(quint64(QDate::currentDate().toJulianDay()));
        QList<int> skipped;
        if (qEnvironmentVariableIsSet("KELVORA_RANDOM_SEED"))
            seeds = {qEnvironmentVariable("KELVORA_RANDOM_SEED").toULongLong()};
        for (const QString &step :
             qEnvironmentVariable("KELVORA_RANDOM_SKIP").split(QLatin1Char(','), Qt::SkipEmptyParts))
            skipped.append(step.toInt());
        const qint64 budget = budgetMilliseconds();
        const qint64 share = budget / seeds.size();
        int steps = 0;
        qint64 checks = 0;
        for (quint64 seed : seeds) {
            randomuser::Settings settings;
            settings.seed = seed;
            settings.milliseconds = share;
            settings.skipped = skipped;
            const randomuser::Tally tally = randomuser::run(settings);
            steps += tally.steps;
            checks += tally.checks;
            qInfo("seed %llu: %d steps, %lld checks", seed, tally.steps, tally.checks);
            if (tally.fault) {
                QFAIL(qPrintable(randomuser::describe(randomuser::shrink(*tally.fault, 60000))));
            }
        }
        qInfo("%d steps, %lld checks, no difference from the model", steps, checks);
    }
};

KELVORA_TEST(RandomUserTest)
KELVORA_TEST_ON_SERVER(RandomUserTest)

#include "tst_RandomUser.moc"
