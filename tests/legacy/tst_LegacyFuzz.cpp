/*
 * Runs the real import program through ImportRunner on damaged copies of the two sample files and
 * checks that a run either brings in exactly what the undamaged file brings or refuses in words
 * and leaves the database's bytes as they were. The first test uses a fixed list of damaged
 * copies: ten cuts and twenty seeded single-byte flips. It compares every table's rows with those
 * of an import of the undamaged file. The second draws random damage for a number of runs set by
 * the soak settings, checks each run against a time limit and counts the ways it fails. Both keep
 * one program folder and write its saved empty database back after each successful import, so each
 * run starts from an empty target.
 */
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

// The third kind of damage zeroes one whole page of this many bytes.
constexpr int PageSize = 4096;
// Ten of each kind of damage to each file; 250 under KELVORA_SOAK=full (KELVORA_FUZZ_RUNS sets any).
constexpr int Runs = 60;
constexpr int FullSoakRuns = 250;
// Idle time in milliseconds given to each runner before it stops a reader that makes no progress.
constexpr int IdleLimit = 10000;
// Wall-clock limit in milliseconds for a whole run, checked after it ends.
constexpr qint64 TimeLimit = 30000;

// A damaged copy of an old file: flipped bytes, a cut-off end, or a page of zeros.
QByteArray damaged(QByteArray file, QRandomGenerator &random, int kind)
{
    // The kind picks the damage in turn: 0 flips 1 to 16 random bytes (the same byte may be hit
    // twice), 1 cuts the file to a random length below its size, and any other kind zeroes one
    // page.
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
        // The page is drawn only among whole pages, so it always lies inside the file: a
        // 10000-byte file has whole pages 0 and 1, and its last 1808 bytes are never zeroed.
        const int page = random.bounded(file.size() / PageSize);
        std::fill(file.begin() + page * PageSize, file.begin() + (page + 1) * PageSize, '\0');
        break;
    }
    }
    return file;
}

// A file that cannot be opened reads as an empty array.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Every run names en_US, so the import reads amount texts one way and never refuses them as
// ambiguous.
ImportRunner::Request inUsEnglish(const QString &file)
{
    ImportRunner::Request request;
    request.file = file;
    request.locale = QStringLiteral("en_US");
    return request;
}

// The damaged copies every change to the reader must bring in exactly or refuse: the file cut
// at ten points, and one byte turned over (every bit) at each of twenty seeded offsets.
constexpr int Cuts = 10;
// The number of single-byte flips.
constexpr int Flips = 20;

QList<std::pair<QString, QByteArray>> damagedCopies(const QByteArray &file)
{
    QList<std::pair<QString, QByteArray>> copies;
    for (int cut = 1; cut <= Cuts; ++cut) {
        // The cut points are 1/11 to 10/11 of the length: an 11000-byte file gives copies of 1000
        // to 10000 bytes, never empty and never whole.
        const qsizetype size = file.size() * cut / (Cuts + 1);
        copies.append({QStringLiteral("cut at %1").arg(size), file.left(size)});
    }
    // A fixed seed gives the same twenty offsets on every run, so a failure can be repeated.
    QRandomGenerator random(29);
    for (int flip = 0; flip < Flips; ++flip) {
        const int at = random.bounded(int(file.size()));
        QByteArray copy = file;
        // Each copy starts from the original, so it has exactly one byte with all its bits
        // inverted.
        copy[at] = char(~copy.at(at));
        copies.append({QStringLiteral("byte %1 turned over").arg(at), copy});
    }
    return copies;
}

// Everything the five tables hold, as text.
QStringList contentOf(ProgramFolder &folder)
{
    QStringList lines;
    for (const char *table : {"EMLAK", "MUSTERI", "MUSTERI_EMLAK", "RESIM", "REPORT"}) {
        for (const QVariantList &row :
             folder.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QString::fromLatin1(table)))) {
            QStringList cells;
            for (const QVariant &value : row)
                cells.append(value.isNull() ? QStringLiteral("NULL") : value.toString());
            lines.append(QString::fromLatin1(table) + QLatin1Char('|') + cells.join(QLatin1Char('|')));
        }
    }
    return lines;
}

// Writes the saved bytes over the database file, truncating it first, so the next import meets an
// empty target.
void putBack(const ProgramFolder &folder, const QByteArray &database)
{
    QFile file(folder.databaseFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(database);
}

} // namespace

class LegacyFuzzTest : public QObject {
    Q_OBJECT
private slots:
    void damagedCopiesComeInExactlyOrNotAtAll_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("Access 2000") << QStringLiteral("Kelvora-access2000.mdb");
        QTest::newRow("Access 2007") << QStringLiteral("Kelvora-access2007.accdb");
    }

    // Each damaged copy ends in the very rows the undamaged file brings, or in a message and a
    // database exactly as it was: never in some of the rows, or rows that differ.
    void damagedCopiesComeInExactlyOrNotAtAll()
    {
        QFETCH(QString, file);
        ImportRunner::setProgram(QStringLiteral(KELVORA_PROGRAM));
        ProgramFolder folder;
        // These bytes are taken before any import and are what every refusal must leave.
        const QByteArray emptyDatabase = contentOf(folder.databaseFile());
        const QByteArray original = contentOf(dataFile(file));
        const QString copyFile = QDir(folder.path()).filePath(QStringLiteral("old.mdb"));
        // Each call writes the content to old.mdb, replacing the previous copy, and runs a fresh
        // runner. If the copy cannot be written, a failed result with text is returned, so the run
        // counts as a refusal.
        const auto import = [&](const QByteArray &content) {
            QFile out(copyFile);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                ImportRunner::Result failed;
                failed.text = QStringLiteral("cannot write ") + copyFile;
                return failed;
            }
            out.write(content);
            out.close();
            ImportRunner runner;
            runner.setIdleLimit(IdleLimit);
            return runner.run(inUsEnglish(copyFile));
        };
        // The undamaged file must come in, and its rows become the exact result every damaged copy
        // is held to.
        QVERIFY(import(original).succeeded);
        const QStringList exact = contentOf(folder);
        // The 16 rows are the 4 estates, 3 customers, 3 links, 3 picture records and 3 report
        // entries of the sample file.
        QCOMPARE(exact.size(), 16);
        putBack(folder, emptyDatabase);

        int refused = 0;
        for (const auto &[damage, content] : damagedCopies(original)) {
            const ImportRunner::Result result = import(content);
            if (result.succeeded) {
                // A damaged copy that succeeds must hold the very same rows, not some of them or
                // changed ones.
                QVERIFY2(contentOf(folder) == exact, qPrintable(damage + QStringLiteral(" came in otherwise")));
                putBack(folder, emptyDatabase);
            } else {
                ++refused;
                QVERIFY2(!result.text.trimmed().isEmpty(),
                         qPrintable(damage + QStringLiteral(" ended without a word")));
                // A refusal must leave the database file with the same bytes it had before.
                QVERIFY2(contentOf(folder.databaseFile()) == emptyDatabase,
                         qPrintable(damage + QStringLiteral(" changed the database: ") + result.text));
            }
        }
        // Every cut copy misses rows.
        QVERIFY2(refused >= Cuts, qPrintable(QString::number(refused)));
        // Clears the static program path so it does not reach other tests.
        ImportRunner::setProgram(QString());
    }

    // Every damaged file ends, within the time limit, in an import or a failure in words,
    // and a failure leaves the database exactly as it was.
    void damagedFilesNeverTakeTheProgramDown()
    {
        const int runs = testsupport::soakSize("KELVORA_FUZZ_RUNS", Runs, FullSoakRuns);
        const QList<QByteArray> originals = {contentOf(dataFile(QStringLiteral("Kelvora-access2000.mdb"))),
                                             contentOf(dataFile(QStringLiteral("Kelvora-access2007.accdb")))};
        // Seed 19 makes the sequence of damage the same on every run.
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
                // run % 2 alternates the two files and run / 2 picks the kind: runs 0 and 1 flip
                // bytes, 2 and 3 cut the file, 4 and 5 zero a page, then the order repeats.
                out.write(damaged(originals.at(run % 2), random, run / 2));
            }
            // The hash is taken inside the loop, since each success writes the empty database
            // back.
            const QByteArray before = fileHash(folder.databaseFile());
            ImportRunner runner;
            runner.setIdleLimit(IdleLimit);
            QElapsedTimer clock;
            clock.start();
            const ImportRunner::Result result = runner.run(inUsEnglish(file));
            // The run must end within TimeLimit even when the damage makes the reader hang, since
            // the idle limit stops it.
            QVERIFY2(clock.elapsed() < TimeLimit,
                     qPrintable(QStringLiteral("run %1 took %2 ms").arg(run).arg(clock.elapsed())));
            QVERIFY2(!result.text.trimmed().isEmpty(),
                     qPrintable(QStringLiteral("run %1 ended without a word").arg(run)));
            if (result.succeeded) {
                ++imported;
                // A success reports "Imported "; then the empty database is written back for the
                // next run.
                QVERIFY2(result.text.startsWith(QStringLiteral("Imported ")), qPrintable(result.text));
                QFile database(folder.databaseFile());
                QVERIFY(database.open(QIODevice::WriteOnly | QIODevice::Truncate));
                database.write(emptyDatabase);
            } else {
                ++failed;
                // Failures are grouped by the first 70 characters of their text, so the summary
                // shows how often each kind of message came up.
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
