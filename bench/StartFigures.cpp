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

// Saves of the estate frame's kind, one every 20 ms, while the day's backup runs beside them.
void measureSavesDuringBackup(const BenchContext &context, FigureTable &table)
{
    QString unfinished;
    chooseDataFolder(context.programFolder, &unfinished);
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
    const qint64 estate = context.raw->firstInteger(QStringLiteral("SELECT min(EMLAK_ID) FROM EMLAK"));
    while (!ended) {
        QElapsedTimer save;
        save.start();
        try {
            store::Transaction transaction;
            store::Database::exec(QStringLiteral("UPDATE EMLAK SET ADRES = ? WHERE EMLAK_ID = ?"),
                                  {QStringLiteral("%1 Backup Road").arg(waits.size()), estate});
            transaction.commit();
        } catch (const store::StoreError &) {
            ++failures;
        }
        waits.push_back(milliseconds(save));
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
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
