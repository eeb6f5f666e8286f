#pragma once

#include "backup/BackupThread.h"

#include <QDate>
#include <QLabel>
#include <QList>
#include <QString>
#include <memory>

class QLockFile;
class QTimer;
class QWidget;

namespace backup {

// A backup on the first start of each day, kept in Backups/Daily: the last 7 days' and,
// before them, the newest of each of 4 weeks.
class AutomaticBackups {
public:
    // Makes today's backup when it is due and waits for it (as DailyBackup, on its thread).
    static void runIfDue(const QDate &today, QWidget *parent = nullptr);

    // Of the days that have a backup, the ones to keep.
    static QList<QDate> daysToKeep(QList<QDate> days);

    static QString folder();
    static QString fileFor(const QDate &day);
    // Held by the copy of the program that is making the day's backup.
    static QString lockFile();
    // What the last failed backup was and when it was told; gone once a backup is made.
    static QString failureNote();
};

// Today's backup, made in the background while the program is used: the database is read
// through a connection of its own, so a save never waits for it. One copy of the program
// makes it (the others find the lock it holds and leave it); a failure is told once a day, in
// words that name the folder, and the backup is tried again at the next start. Stopping it
// (quitting the program) leaves no file behind.
class DailyBackup : public QObject {
    Q_OBJECT
public:
    // `window` owns it and the message that tells a failure.
    explicit DailyBackup(QWidget *window = nullptr);
    ~DailyBackup() override;

    // Starts today's backup when the data has none yet and no other copy of the program is
    // making it; false when nothing was started.
    bool startIfDue(const QDate &today);
    bool isRunning() const;
    // Asks the backup to stop at its next step (the program quits); ended() follows.
    void stop();
    void stopAndWait();
    // Stops the backup this program is making, if any (before a restore replaces the data).
    static void stopRunning();

signals:
    void progressed(int percent);
    void backedUp(const QString &file);
    void failed(const QString &message);
    // After any of the above, or a stop.
    void ended();

private:
    void finish(const QString &failure, bool stopped);
    void tell(const QString &failure);

    QWidget *m_window;
    BackupThread m_thread;
    std::unique_ptr<QLockFile> m_lock;
    QDate m_day;
};

// The main window's status bar part for the daily backup: "Backing up… 40 %", then "Backed
// up" with the file's name for a few seconds.
class DailyBackupStatus : public QLabel {
    Q_OBJECT
public:
    explicit DailyBackupStatus(DailyBackup *backup, QWidget *parent = nullptr);
    static constexpr int DoneShownMilliseconds = 5000;

private:
    QTimer *m_clear;
};

} // namespace backup
