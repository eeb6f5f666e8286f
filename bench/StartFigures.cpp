// The start of the window program on a day's first start (its daily backup due) and on a
// day already backed up, and the saves made while the daily backup runs in the background.
#include "WindowFigures.h"

#include "FirstPaint.h"
#include "WindowDriver.h"
#include "app/MainForm.h"
#include "app/StartUp.h"
#include "backup/AutomaticBackups.h"
#include "shell/Paths.h"
#include "store/Database.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

const QDate Today = QDate::currentDate();

// What the program does from choosing its data folder until the main window has painted, the
// day's backup started when due (the splash's 3 s aside, which every start waits alike).
double timeStart(const BenchContext &context)
{
    QElapsedTimer clock;
    clock.start();
    QString unfinished;
    chooseDataFolder(context.programFolder, &unfinished);
    MainForm window;
    PaintWatch painted(&window);
    window.backUpDailyOnceShown(Today);
    window.show();
    painted.waitForPaint();
    QCoreApplication::processEvents(); // the backup starts right after the first paint
    const double ms = milliseconds(clock);
    window.dailyBackup()->stopAndWait();
    window.close();
    store::Database::close();
    return ms;
}

void measureStarts(const BenchContext &context, FigureTable &table)
{
    const QString todaysBackup =
        QDir(context.programFolder)
            .filePath(QStringLiteral("Backups/Daily/Kelvora daily %1.zip").arg(Today.toString(Qt::ISODate)));
    const double firstOfDay = medianMs(context.runs, [&] { timeStart(context); }, [&] { QFile::remove(todaysBackup); });
    QFile::remove(todaysBackup);
    backup::AutomaticBackups::runIfDue(Today);
    const double laterStart = medianMs(context.runs, [&] { timeStart(context); });
    table.add(
        {context.size, QStringLiteral("first start of a day, until the window painted (raw: a day already backed up)"),
         firstOfDay, laterStart, QStringLiteral("ms"), QStringLiteral("< 500 ms after the splash"), firstOfDay < 500});
    table.add({context.size, QStringLiteral("start on a day already backed up, until the window painted"), laterStart,
               0, QStringLiteral("ms"), QStringLiteral("< 500 ms after the splash"), laterStart < 500});
    QFile::remove(todaysBackup);
}

// One save of the estate frame's kind, as its transaction on the program's connection; its time
// in milliseconds, or a negative time when it failed.
double timeSave(qint64 estate, int number)
{
    QElapsedTimer save;
    save.start();
    try {
        store::Transaction transaction;
        store::Database::exec(QStringLiteral("UPDATE EMLAK SET ADRES = ? WHERE EMLAK_ID = ?"),
                              {QStringLiteral("%1 Backup Road").arg(number), estate});
        transaction.commit();
    } catch (const store::StoreError &) {
        return -1;
    }
    return milliseconds(save);
}

void pauseBetweenSaves()
{
    QEventLoop pause;
    QTimer::singleShot(20, &pause, &QEventLoop::quit);
    pause.exec();
}

// Saves of the estate frame's kind, one every 20 ms, while the day's backup runs beside them,
// beside as many saves with no backup running (on a busy machine the longest wait is its own).
void measureSavesDuringBackup(const BenchContext &context, FigureTable &table)
{
    QString unfinished;
    chooseDataFolder(context.programFolder, &unfinished);
    const qint64 estate = context.raw->firstInteger(QStringLiteral("SELECT min(EMLAK_ID) FROM EMLAK"));
    std::vector<double> alone;
    for (int i = 0; i < 500; ++i) {
        alone.push_back(timeSave(estate, i));
        pauseBetweenSaves();
    }
    backup::DailyBackup daily;
    bool ended = false;
    QObject::connect(&daily, &backup::DailyBackup::ended, [&] { ended = true; });
    QElapsedTimer backupClock;
    backupClock.start();
    if (!daily.startIfDue(Today)) {
        std::fprintf(stderr, "kelvora-bench-windows: the daily backup did not start\n");
        return;
    }
    std::vector<double> waits;
    int failures = 0;
    while (!ended) {
        const double ms = timeSave(estate, int(waits.size()));
        failures += ms < 0 ? 1 : 0;
        waits.push_back(qMax(0.0, ms));
        pauseBetweenSaves();
    }
    const double backupMs = milliseconds(backupClock);
    const double longest = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
    std::printf("%s: daily backup in the background: %.1f s, %zu saves beside it (%d failed), median %.2f ms\n",
                qPrintable(context.size), backupMs / 1000, waits.size(), failures, median(waits));
    table.add({context.size,
               QStringLiteral("save during the daily backup: longest of %1, %2 failed (raw: their median)")
                   .arg(waits.size())
                   .arg(failures),
               longest, median(waits), QStringLiteral("ms"), QStringLiteral("< 100 ms, none failed"),
               longest < 100 && failures == 0});
    const double longestAlone = *std::max_element(alone.begin(), alone.end());
    table.add({context.size,
               QStringLiteral("save with no backup running: longest of %1 (raw: their median)").arg(alone.size()),
               longestAlone, median(alone), QStringLiteral("ms"), QStringLiteral("(shown for comparison)"), true});
    table.add({context.size, QStringLiteral("daily backup in the background, start to end"), backupMs, 0,
               QStringLiteral("ms"), QStringLiteral("(shown for comparison)"), true});
    QFile::remove(backup::AutomaticBackups::fileFor(Today));
    store::Database::close();
}

} // namespace

void measureStart(const BenchContext &context, FigureTable &table)
{
    // As the window program keeps it.
    store::Database::useWriteAheadLog(true);
    store::Database::close();
    measureStarts(context, table);
    measureSavesDuringBackup(context, table);
}

} // namespace bench
