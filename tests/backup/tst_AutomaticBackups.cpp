/*
 * Tests which daily backup archives are kept and when a start of the program makes a new one.
 * daysToKeep is checked as a pure function on lists of dates. runIfDue is checked against a
 * prepared data folder and backup folder: it must back up once per day and prune old files, and
 * when it fails it must report once and leave no archive.
 */
#include "BackupFixtures.h"
#include "TestRegistry.h"

#include "backup/AutomaticBackups.h"

#include <QTest>

using backup::AutomaticBackups;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;

namespace {

// Newest first: a count of 3 gives last, last-1 and last-2.
QList<QDate> consecutiveDays(const QDate &last, int count)
{
    QList<QDate> days;
    for (int i = 0; i < count; ++i)
        days.append(last.addDays(-i));
    return days;
}

// Archive names in the backup folder, sorted by name.
QStringList dailyFiles()
{
    return QDir(AutomaticBackups::folder()).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
}

} // namespace

class AutomaticBackupsTest : public QObject {
    Q_OBJECT
private slots:
    void keepsSevenDaysAndFourWeeks_data()
    {
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QList<QDate>>("kept");
        const QDate sunday(2026, 12, 13);
        // Under seven days, everything is kept.
        QTest::newRow("fewer than a week") << consecutiveDays(sunday, 3) << consecutiveDays(sunday, 3);
        // Seven days back to Monday 7 Dec, then the Sundays (newest day) of the four weeks before.
        QTest::newRow("forty days") << consecutiveDays(sunday, 40)
                                    << (consecutiveDays(sunday, 7)
                                        + QList<QDate>{QDate(2026, 12, 6), QDate(2026, 11, 29), QDate(2026, 11, 22),
                                                       QDate(2026, 11, 15)});
        // Days the program was not started leave gaps; a week with no backup keeps nothing.
        QTest::newRow("gaps") << QList<QDate>{sunday, QDate(2026, 12, 1), QDate(2026, 11, 30), QDate(2026, 11, 2),
                                              QDate(2026, 10, 1)}
                              << QList<QDate>{sunday, QDate(2026, 12, 1), QDate(2026, 11, 30), QDate(2026, 11, 2),
                                              QDate(2026, 10, 1)};
    }

    void keepsSevenDaysAndFourWeeks()
    {
        QFETCH(QList<QDate>, days);
        QFETCH(QList<QDate>, kept);
        QCOMPARE(AutomaticBackups::daysToKeep(days), kept);
    }

    void firstStartOfTheDayBacksUpAndRemovesOldOnes()
    {
        ProgramFolder folder;
        backupfixtures::arrangeAgency(folder);
        ServiceDoubles doubles;
        const QDate today(2026, 12, 13);
        QDir().mkpath(AutomaticBackups::folder());
        // Thirty placeholder archives, one for each of the thirty days before today.
        for (const QDate &day : consecutiveDays(today.addDays(-1), 30))
            backupfixtures::writeAll(AutomaticBackups::fileFor(day), "an older backup");

        AutomaticBackups::runIfDue(today);

        QVERIFY2(doubles.messages->isEmpty(),
                 doubles.messages->isEmpty() ? "" : qPrintable(doubles.messages->last().text));
        // With today's archive there are 31 files, and 11 remain: 7 daily and 4 weekly. The day 8
        // before today falls between the daily and weekly ones and is deleted.
        QCOMPARE(dailyFiles().size(), 11);
        QVERIFY(dailyFiles().contains(QFileInfo(AutomaticBackups::fileFor(today)).fileName()));
        QVERIFY(!dailyFiles().contains(QFileInfo(AutomaticBackups::fileFor(today.addDays(-8))).fileName()));

        // A second start that day does not back up again.
        const QDateTime written = QFileInfo(AutomaticBackups::fileFor(today)).lastModified();
        // A new listing changes the data, so an unchanged modification time proves that no second
        // backup was written.
        folder.addListing();
        AutomaticBackups::runIfDue(today);
        QCOMPARE(QFileInfo(AutomaticBackups::fileFor(today)).lastModified(), written);
    }

    void aFailureIsToldOnceAndNothingIsLeftBehind()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const QDate today(2026, 12, 13);
        // A folder where the archive's partial file would go makes writing it fail.
        QDir().mkpath(AutomaticBackups::fileFor(today) + QStringLiteral(".part"));

        AutomaticBackups::runIfDue(today);
        // The second call on the same day must not add a second message.
        AutomaticBackups::runIfDue(today);

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Automatic Backup"));
        QVERIFY2(
            doubles.messages->last().text.startsWith(QStringLiteral("Today's automatic backup could not be made in %1:")
                                                         .arg(QDir::toNativeSeparators(AutomaticBackups::folder()))),
            qPrintable(doubles.messages->last().text));
        // The failure leaves no archive, and no listing appears in EMLAK.
        QVERIFY(dailyFiles().isEmpty());
        QCOMPARE(folder.count(QStringLiteral("EMLAK")), 0);
    }
};

KELVORA_TEST(AutomaticBackupsTest)
#include "tst_AutomaticBackups.moc"
