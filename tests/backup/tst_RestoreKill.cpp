// Kills the restore (Kelvora --restore FILE --data-folder DIR, as a child process) with SIGKILL
// just before each call by which it changes the data folder, and at random moments; after each
// kill starts over that folder as the program does, and checks that it holds the old data or
// the restored data whole (every row and every picture byte of one of them, never a mix), a
// sound database, and nothing the restore left behind. KELVORA_KILL_START repeats the random
// moments of a run, KELVORA_RESTORE_KILLS sets how many there are (20; 80 under
// KELVORA_SOAK=full).
#include "BackupFixtures.h"
#include "ProgramKiller.h"
#include "Soak.h"
#include "TestRegistry.h"

#include "backup/Backup.h"
#include "backup/RestoreSwap.h"
#include "store/Database.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace backupfixtures;
using crashkit::FileCall;
using testsupport::ProgramFolder;

namespace {

constexpr int RandomKills = 20;
constexpr int FullSoakRandomKills = 80;

// Where a killed restore had got to, from what it left in the data folder.
namespace Step {
const QString Starting = QStringLiteral("starting");
const QString Unpacking = QStringLiteral("unpacking and checking the backup");
const QString SavingCurrent = QStringLiteral("saving the current data first");
const QString ReadyToSwap = QStringLiteral("ready to swap");
const QString WritingMarker = QStringLiteral("writing the marker");
const QString Decided = QStringLiteral("marker written, nothing moved yet");
const QString OldDatabaseAside = QStringLiteral("old database moved aside");
const QString NewDatabaseIn = QStringLiteral("restored database in place");
const QString OldPicturesAside = QStringLiteral("old pictures moved aside");
const QString BothIn = QStringLiteral("both in place, marker not yet removed");
const QString RemovingOld = QStringLiteral("removing the old copies");
const QString RemovingStaging = QStringLiteral("removing the emptied staging folder");
const QString Done = QStringLiteral("done");
} // namespace Step

// The steps every run must have stopped the restore at: all but the two that last microseconds
// between file calls (ready to swap, done), which only random moments reach.
const QStringList StepsToReach = {Step::Starting, Step::Unpacking,        Step::SavingCurrent,  Step::WritingMarker,
                                  Step::Decided,  Step::OldDatabaseAside, Step::NewDatabaseIn,  Step::OldPicturesAside,
                                  Step::BothIn,   Step::RemovingOld,      Step::RemovingStaging};

bool holdsUnfinishedBackup(const QDir &data)
{
    if (!data.entryList({QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden).isEmpty())
        return true;
    return !QDir(data.filePath(QStringLiteral("Backups"))).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty();
}

QString stepReached(const QString &folder)
{
    const QDir data(folder);
    const auto has = [&](const char *path) { return QFileInfo::exists(data.filePath(QLatin1String(path))); };
    const bool saved =
        !QDir(data.filePath(QStringLiteral("Backups"))).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty();
    if (has(".restore-decided.part"))
        return Step::WritingMarker;
    if (has(".restore-decided")) {
        if (!has("DB"))
            return Step::OldDatabaseAside;
        if (has(".restore-new/DB"))
            return Step::Decided;
        if (!has("Pictures"))
            return Step::OldPicturesAside;
        return has(".restore-new/Pictures") ? Step::NewDatabaseIn : Step::BothIn;
    }
    if (has(".restore-old"))
        return Step::RemovingOld;
    if (!has(".restore-new"))
        return saved ? Step::Done : Step::Starting;
    if (holdsUnfinishedBackup(data))
        return Step::SavingCurrent;
    if (!saved)
        return Step::Unpacking;
    return has(".restore-new/DB") ? Step::ReadyToSwap : Step::RemovingStaging;
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator files(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            qFatal("cannot copy %s", qPrintable(file));
    }
}

// The agency's work since its backup: every table and picture differs from what the backup
// holds; one picture keeps its name with other bytes, so a mix of the two cannot pass.
void workOnAfterBackup(ProgramFolder &folder)
{
    testsupport::EstateRow estate;
    estate.address = QStringLiteral("Lale Caddesi 3");
    folder.addListing(estate);
    folder.exec(QStringLiteral("UPDATE EMLAK SET ADRES = 'Moved' WHERE EMLAK_ID = 1"));
    folder.exec(QStringLiteral("UPDATE MUSTERI SET ISIM = 'Ayşe'"));
    folder.exec(QStringLiteral("DELETE FROM RESIM WHERE RESIM = 'salon ğüş.jpg'"));
    folder.addPictureRecord(3, QStringLiteral("garden.jpg"));
    folder.addReportEntry(QDate(2026, 12, 1), QStringLiteral("For Rent"), store::Money::fromUnits(700));
    const QDir pictures(folder.picturesFolder());
    QFile::remove(pictures.filePath(QStringLiteral("salon ğüş.jpg")));
    writeAll(pictures.filePath(QStringLiteral("house1.jpg")), QByteArray("\xff\xd8 other bytes", 14));
    writeAll(pictures.filePath(QStringLiteral("garden.jpg")), QByteArray(50000, 'g'));
}

// What a restore or a backup may have left that is not the data or a finished backup.
QStringList leftoversIn(const QString &folder)
{
    const QDir data(folder);
    QStringList left;
    for (const QString &name : data.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name != QLatin1String("DB") && name != QLatin1String("Pictures") && name != QLatin1String("Backups"))
            left.append(name);
    }
    for (const QString &name :
         QDir(data.filePath(QStringLiteral("DB"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (name != QLatin1String("Kelvora.db"))
            left.append(QStringLiteral("DB/") + name);
    }
    QDirIterator backups(data.filePath(QStringLiteral("Backups")), QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (backups.hasNext()) {
        const QString file = backups.next();
        if (!file.endsWith(QLatin1String(".zip")))
            left.append(data.relativeFilePath(file));
    }
    return left;
}

// A call as strace wrote it, without its result and the parts that differ from run to run
// (numbers: descriptors, times; the random names of working folders).
QString sameCallIn(QString line)
{
    static const QRegularExpression result(QStringLiteral("\\s+= [^=]*$"));
    static const QRegularExpression workFolder(QStringLiteral("\\.backup-\\w{6}"));
    static const QRegularExpression number(QStringLiteral("\\d+"));
    return line.remove(result).replace(workFolder, QStringLiteral(".backup-*")).replace(number, QStringLiteral("#"));
}

enum class Found { Old, Restored };

struct Tally {
    int aimed = 0;
    int random = 0;
    int old = 0;
    int restored = 0;
};

class KillRun {
public:
    KillRun(const QString &work, const QString &template_, const Snapshot &old, const Snapshot &restored)
        : m_work(work)
        , m_template(template_)
        , m_old(old)
        , m_restored(restored)
    {}

    QString data() const { return QDir(m_work).filePath(QStringLiteral("data")); }

    // The data folder as it was before the restore: the old data.
    void freshData() const
    {
        QDir(data()).removeRecursively();
        copyFolder(m_template, data());
    }

    // The next start over the data folder, as the program makes it, and what it then holds.
    QStringList startAgainAndCheck(Found *found) const
    {
        QStringList problems;
        shell::DataFolder::Places places;
        places.programFolder = data();
        places.userFolder = QDir(m_work).filePath(QStringLiteral("user data"));
        places.shippedDatabase = QDir(m_work).filePath(QStringLiteral("shipped/DB/Kelvora.db"));
        QString failure;
        const shell::DataFolder::Choice choice = backup::RestoreSwap::chooseDataFolder(places, &failure);
        if (!failure.isEmpty())
            problems.append(QStringLiteral("the start could not finish the restore: %1").arg(failure));
        if (choice.folder != data())
            problems.append(QStringLiteral("the start took %1 as the data folder").arg(choice.folder));
        QString integrity;
        const Snapshot now = snapshotOf(data(), &integrity);
        if (integrity != QLatin1String("ok"))
            problems.append(QStringLiteral("integrity check: %1").arg(integrity));
        if (now == m_old)
            *found = Found::Old;
        else if (now == m_restored)
            *found = Found::Restored;
        else
            problems.append(QStringLiteral("the data is neither the old nor the restored whole: pictures %1, "
                                           "estates %2")
                                .arg(QStringList(now.pictures.keys()).join(QLatin1Char(',')))
                                .arg(now.tables.value(QStringLiteral("EMLAK")).size()));
        const QStringList left = leftoversIn(data());
        if (!left.isEmpty())
            problems.append(QStringLiteral("left over: %1").arg(left.join(QStringLiteral(", "))));
        return problems;
    }

private:
    QString m_work;
    QString m_template;
    Snapshot m_old;
    Snapshot m_restored;
};

QString tableOf(const QMap<QString, Tally> &tallies)
{
    QString text = QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(QStringLiteral("where the restore was killed"), -40)
                       .arg(QStringLiteral("aimed"), 6)
                       .arg(QStringLiteral("random"), 7)
                       .arg(QStringLiteral("old"), 5)
                       .arg(QStringLiteral("restored"), 9);
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it)
        text += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(it.key(), -40)
                    .arg(it->aimed, 6)
                    .arg(it->random, 7)
                    .arg(it->old, 5)
                    .arg(it->restored, 9);
    return text;
}

// The data folder of a restore over a database that cannot be read, after a kill and the next
// start: either as it was (the damaged database and the pictures), or the restored data with
// the old kept whole in one dated folder of Backups/; nothing else left behind.
QStringList unreadableKeptOrAsItWas(const QString &data, const QByteArray &damaged,
                                    const QMap<QByteArray, QByteArray> &oldPictures, const Snapshot &restored)
{
    QStringList problems;
    try {
        backup::RestoreSwap::finishInterrupted(data); // as the next start does
    } catch (const backup::BackupError &error) {
        problems.append(QStringLiteral("the start could not finish the restore: %1").arg(error.message()));
    }
    const QDir folder(data);
    const QDir backups(folder.filePath(QStringLiteral("Backups")));
    const QStringList kept = backups.entryList({backup::Backup::keptDataPrefix() + QLatin1Char('*')}, QDir::Dirs);
    if (kept.isEmpty()) {
        if (readAll(folder.filePath(QStringLiteral("DB/Kelvora.db"))) != damaged
            || rawPicturesIn(folder.filePath(QStringLiteral("Pictures"))) != oldPictures)
            problems.append(QStringLiteral("nothing kept, and the data is not as it was"));
    } else {
        QString integrity;
        if (kept.size() != 1)
            problems.append(QStringLiteral("kept %1 times").arg(kept.size()));
        if (!(snapshotOf(data, &integrity) == restored) || integrity != QLatin1String("ok"))
            problems.append(QStringLiteral("old data kept, but the restored data is not whole (%1)").arg(integrity));
        const QDir keptFolder(backups.filePath(kept.first()));
        if (readAll(keptFolder.filePath(QStringLiteral("DB/Kelvora.db"))) != damaged
            || rawPicturesIn(keptFolder.filePath(QStringLiteral("Pictures"))) != oldPictures)
            problems.append(QStringLiteral("the kept data is not whole"));
    }
    const QStringList left = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (left != QStringList{QStringLiteral("Backups"), QStringLiteral("DB"), QStringLiteral("Pictures")}
        && left != QStringList{QStringLiteral("DB"), QStringLiteral("Pictures")})
        problems.append(QStringLiteral("left over: %1").arg(left.join(QStringLiteral(", "))));
    return problems;
}

} // namespace

class RestoreKillTest : public QObject {
    Q_OBJECT
private slots:
    void killedRestoreLeavesOldOrRestoredDataWhole();
    void killedRestoreOverUnreadableDataLosesNothing();
};

void RestoreKillTest::killedRestoreOverUnreadableDataLosesNothing()
{
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("agency.zip"));
    ProgramFolder folder;
    arrangeAgency(folder);
    backup::Backup::create(archive);
    const Snapshot restored = snapshot(folder);
    workOnAfterBackup(folder);
    store::Database::close();
    QByteArray damaged = readAll(folder.databaseFile());
    damaged.replace(100, 4000, QByteArray(4000, 'Z'));
    writeAll(folder.databaseFile(), damaged);
    const QMap<QByteArray, QByteArray> oldPictures = rawPicturesIn(folder.picturesFolder());

    KillRun run(work.path(), folder.path(), {}, restored);
    const QStringList arguments{QStringLiteral("--restore"), archive, QStringLiteral("--data-folder"), run.data()};
    crashkit::ProgramKiller killer(QStringLiteral(KELVORA_PROGRAM));
    run.freshData();
    QString trouble;
    const QList<FileCall> calls = killer.fileCalls(arguments, run.data(), &trouble);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    QStringList problems = unreadableKeptOrAsItWas(run.data(), damaged, oldPictures, restored);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QVERIFY(QDir(run.data() + QStringLiteral("/Backups")).exists());

    for (const FileCall &call : calls) {
        run.freshData();
        const QString killedAt = killer.killBefore(arguments, call, &trouble);
        QVERIFY2(!killedAt.isEmpty(), qPrintable(trouble));
        problems = unreadableKeptOrAsItWas(run.data(), damaged, oldPictures, restored);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(
                     QStringLiteral("after a kill before %1: %2").arg(call.line, problems.join(QStringLiteral("; ")))));
    }
    qInfo("%lld kills just before each file call of a restore over unreadable data", qint64(calls.size()));
}

void RestoreKillTest::killedRestoreLeavesOldOrRestoredDataWhole()
{
    QRandomGenerator random(crashkit::randomStart());
    const int randomKills = testsupport::soakSize("KELVORA_RESTORE_KILLS", RandomKills, FullSoakRandomKills);
    QTemporaryDir work;
    const QString archive = work.filePath(QStringLiteral("agency.zip"));
    ProgramFolder folder;
    arrangeAgency(folder);
    backup::Backup::create(archive);
    const Snapshot restored = snapshot(folder);
    workOnAfterBackup(folder);
    const Snapshot old = snapshot(folder);
    QVERIFY(!(old == restored));
    store::Database::close();

    KillRun run(work.path(), folder.path(), old, restored);
    const QStringList arguments{QStringLiteral("--restore"), archive, QStringLiteral("--data-folder"), run.data()};
    crashkit::ProgramKiller killer(QStringLiteral(KELVORA_PROGRAM));
    QMap<QString, Tally> tallies;
    const auto check = [&](const QString &how, bool aimed) {
        Found found = Found::Old;
        const QString step = stepReached(run.data());
        const QStringList problems = run.startAgainAndCheck(&found);
        if (!problems.isEmpty())
            return QStringLiteral("after a kill %1 (%2): %3").arg(how, step, problems.join(QStringLiteral("; ")));
        Tally &tally = tallies[step];
        ++(aimed ? tally.aimed : tally.random);
        ++(found == Found::Old ? tally.old : tally.restored);
        return QString();
    };

    // A restore run to the end brings the backup back, and tells every call that changes the data folder.
    run.freshData();
    QString trouble;
    const QList<FileCall> calls = killer.fileCalls(arguments, run.data(), &trouble);
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    Found found = Found::Old;
    const QStringList problems = run.startAgainAndCheck(&found);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    QVERIFY(found == Found::Restored);

    for (const FileCall &call : calls) {
        run.freshData();
        const QString killedAt = killer.killBefore(arguments, call, &trouble);
        QVERIFY2(!killedAt.isEmpty(), qPrintable(trouble));
        QCOMPARE(sameCallIn(killedAt), sameCallIn(call.line));
        const QString fault = check(QStringLiteral("before ") + call.line, true);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Random moments from the start to a little after the end of a whole restore (the middle
    // one of three, as the machine's load makes them vary).
    QList<qint64> wholeRunsMs;
    for (int time = 0; time < 3; ++time) {
        run.freshData();
        wholeRunsMs.append(killer.timeRun(arguments, &trouble));
        QVERIFY2(wholeRunsMs.last() >= 0, qPrintable(trouble));
    }
    std::sort(wholeRunsMs.begin(), wholeRunsMs.end());
    const int longest = int(wholeRunsMs.at(1) * 11 / 10) + 1;
    int endedFirst = 0;
    for (int kill = 0; kill < randomKills; ++kill) {
        run.freshData();
        const int delayMs = int(random.bounded(longest));
        if (!killer.killAfter(arguments, delayMs))
            ++endedFirst;
        const QString fault = check(QStringLiteral("at %1 ms").arg(delayMs), false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    qInfo("%lld kills just before each file call of a restore, %d at random moments up to %d ms (%d of these "
          "after the restore had ended)\n%s",
          qint64(calls.size()), randomKills, longest, endedFirst, qPrintable(tableOf(tallies)));
    for (const QString &step : StepsToReach)
        QVERIFY2(tallies.value(step).aimed + tallies.value(step).random > 0,
                 qPrintable(QStringLiteral("no kill stopped the restore at: %1\n%2").arg(step, tableOf(tallies))));
}

KELVORA_TEST(RestoreKillTest)
#include "tst_RestoreKill.moc"
