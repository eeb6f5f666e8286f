#include "LegacyFixtures.h"
#include "ProgramFolder.h"
#include "Soak.h"
#include "TestRegistry.h"

#include "legacy/ImportRunner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>

using legacy::ImportRunner;
using legacyfixtures::dataFile;
using legacyfixtures::fileHash;
using testsupport::ProgramFolder;

namespace {

constexpr int PageSize = 4096;
// Ten of each kind of damage to each file; 250 under KELVORA_SOAK=full (KELVORA_FUZZ_RUNS sets any).
constexpr int Runs = 60;
constexpr int FullSoakRuns = 250;
constexpr int IdleLimit = 10000;
constexpr qint64 TimeLimit = 30000;

// A damaged copy of an old file: flipped bytes, a cut-off end, or a page of zeros.
QByteArray damaged(QByteArray file, QRandomGenerator &random, int kind)
{
    switch (kind % 3) {
    case 0: {
        const int flips = 1 + random.bounded(16);
        for (int i = 0; i < flips; ++i)
            file[random.bounded(file.size())] = char(random.bounded(256));
        break;
    }
    case 1:
        file.truncate(random.bounded(file.size()));
        break;
    default: {
        const int page = random.bounded(file.size() / PageSize);
        std::fill(file.begin() + page * PageSize, file.begin() + (page + 1) * PageSize, '\0');
        break;
    }
    }
    return file;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class LegacyFuzzTest : public QObject {
    Q_OBJECT
private slots:
    // Every damaged file ends, within the time limit, in an import or a failure in words,
    // and a failure leaves the database exactly as it was.
    void damagedFilesNeverTakeTheProgramDown()
    {
        const int runs = testsupport::soakSize("KELVORA_FUZZ_RUNS", Runs, FullSoakRuns);
        const QList<QByteArray> originals = {contentOf(dataFile(QStringLiteral("Kelvora-access2000.mdb"))),
                                             contentOf(dataFile(QStringLiteral("Kelvora-access2007.accdb")))};
        QRandomGenerator random(19);
        ImportRunner::setProgram(QStringLiteral(KELVORA_PROGRAM));
        // One program folder serves every run; after an import its empty database is put back.
        ProgramFolder folder;
        const QByteArray emptyDatabase = contentOf(folder.databaseFile());
        int imported = 0;
        int failed = 0;
        QMap<QString, int> failures;
        for (int run = 0; run < runs; ++run) {
            const QString file = QDir(folder.path()).filePath(QStringLiteral("old.mdb"));
            {
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(damaged(originals.at(run % 2), random, run / 2));
            }
            const QByteArray before = fileHash(folder.databaseFile());
            ImportRunner runner;
            runner.setIdleLimit(IdleLimit);
            QElapsedTimer clock;
            clock.start();
            const ImportRunner::Result result = runner.run({file, {}, QStringLiteral("en_US"), 0});
            QVERIFY2(clock.elapsed() < TimeLimit,
                     qPrintable(QStringLiteral("run %1 took %2 ms").arg(run).arg(clock.elapsed())));
            QVERIFY2(!result.text.trimmed().isEmpty(),
                     qPrintable(QStringLiteral("run %1 ended without a word").arg(run)));
            if (result.succeeded) {
                ++imported;
                QVERIFY2(result.text.startsWith(QStringLiteral("Imported ")), qPrintable(result.text));
                QFile database(folder.databaseFile());
                QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
                database.write(emptyDatabase);
            } else {
                ++failed;
                ++failures[result.text.left(70)];
                QVERIFY2(
                    fileHash(folder.databaseFile()) == before,
                    qPrintable(QStringLiteral("run %1 failed and changed the database: %2").arg(run).arg(result.text)));
            }
        }
        qInfo("%d damaged files: %d imported, %d refused", runs, imported, failed);
        for (auto it = failures.cbegin(); it != failures.cend(); ++it)
            qInfo("%4d x %s", it.value(), qPrintable(it.key()));
        ImportRunner::setProgram(QString());
    }
};

KELVORA_TEST(LegacyFuzzTest)
#include "tst_LegacyFuzz.moc"
