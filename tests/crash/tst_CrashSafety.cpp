// Kills the crash writer (every kind of write of the program, through its own store and
// Pictures-folder code) at random moments, inside commits too, and checks the files after
// every kill. Kills for 10 s (50 s under KELVORA_SOAK=full), and at least two rounds of every
// kind; KELVORA_KILL_SECONDS and KELVORA_KILL_START change the length and repeat a run.
#include "KillDriver.h"
#include "ProgramKiller.h"
#include "Soak.h"
#include "TestRegistry.h"

#include <QElapsedTimer>
#include <QTest>

class CrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLosesNoAcknowledgedSave();
};

void CrashSafety::killedWriterLosesNoAcknowledgedSave()
{
    const quint32 randomStart = crashkit::randomStart();
    const int seconds = testsupport::soakSize("KELVORA_KILL_SECONDS", 10, 50);
    crashkit::KillDriver driver(QStringLiteral(KELVORA_CRASH_WRITER), randomStart);
    QElapsedTimer clock;
    clock.start();
    int kills = 0;
    // At least two rounds of every kind of write at every kind of moment, however slow the machine.
    const int leastKills = 24;
    while (clock.elapsed() < seconds * 1000LL || kills < leastKills) {
        const QStringList problems = driver.killOnce();
        ++kills;
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("after kill %1: %2\n%3")
                                                    .arg(kills)
                                                    .arg(problems.join(QStringLiteral("; ")), driver.table())));
    }
    qInfo("%s", qPrintable(driver.table()));

    // The run reached every kind of write, acknowledged some of each, and killed inside
    // commits while the journal was hot.
    int hot = 0;
    for (const QString &kind : crashkit::KillDriver::kinds()) {
        const crashkit::KindTally &tally = driver.tallies().at(kind);
        QVERIFY2(tally.tried > 0, qPrintable(kind));
        QVERIFY2(tally.acknowledged > 0, qPrintable(kind));
        hot += tally.hotJournal;
    }
    QVERIFY(hot > 0);
}

KELVORA_TEST(CrashSafety)
#include "tst_CrashSafety.moc"
