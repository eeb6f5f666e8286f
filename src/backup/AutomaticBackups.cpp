/*
 * Makes one zip of the data per day in a Daily folder and prunes older ones. DailyBackup takes a
 * lock file so that only one running copy makes the day's file, and runs Backup::create and the
 * pruning on a BackupThread. Its finish() releases the lock and reports through signals, and a
 * note file limits the failure dialog to once a day. DailyBackupStatus turns those signals into
 * status-bar text, and a static guarded pointer to the running backup lets stopRunning halt it.
 */
#include "backup/AutomaticBackups.h"

#include "backup/Backup.h"
#include "backup/BackupCommands.h"
#include "shell/Messages.h"
#include "shell/Paths.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace backup {

namespace {

constexpr int DailyKept = 7;
constexpr int WeeklyKept = 4;

QList<QDate> daysWithBackups()
{
    // Only files named exactly like fileFor's names count, and only when the date parses as a real
    // day; anything else in the folder is ignored and never removed.
    static const QRegularExpression name(QStringLiteral("^Kelvora daily (\\d{4}-\\d{2}-\\d{2})\\.zip$"));
    QList<QDate> days;
    for (const QString &file : QDir(AutomaticBackups::folder()).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        const QDate day = match.hasMatch() ? QDate::fromString(match.captured(1), Qt::ISODate) : QDate();
        if (day.isValid())
            days.append(day);
    }
    return days;
}

void removeOldBackups()
{
    const QList<QDate> days = daysWithBackups();
    const QList<QDate> kept = AutomaticBackups::daysToKeep(days);
    for (const QDate &day : days) {
        if (!kept.contains(day))
            QFile::remove(AutomaticBackups::fileFor(day));
    }
}

// The note's first line is the day the failure was told.
bool failureToldOn(const QDate &today)
{
    QFile note(AutomaticBackups::failureNote());
    // A missing or unreadable note counts as not told, so the dialog is shown.
    return note.open(QIODevice::ReadOnly) && note.readLine().trimmed() == today.toString(Qt::ISODate).toLatin1();
}

void noteFailure(const QDate &today, const QString &failure)
{
    QFile note(AutomaticBackups::failureNote());
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        note.write(today.toString(Qt::ISODate).toLatin1() + '\n' + failure.toUtf8() + '\n');
}

QString shownFolder()
{
    return QDir::toNativeSeparators(AutomaticBackups::folder());
}

QPointer<DailyBackup> &runningBackup()
{
    // This is a guarded pointer: it reads null by itself once that DailyBackup is destroyed.
    static QPointer<DailyBackup> backup;
    return backup;
}

} // namespace

QString AutomaticBackups::folder()
{
    return QDir(BackupCommands::backupsFolder()).filePath(QStringLiteral("Daily"));
}

QString AutomaticBackups::fileFor(const QDate &day)
{
    return QDir(folder()).filePath(QStringLiteral("Kelvora daily %1.zip").arg(day.toString(Qt::ISODate)));
}

QString AutomaticBackups::lockFile()
{
    return QDir(folder()).filePath(QStringLiteral(".daily-backup.lock"));
}

QString AutomaticBackups::failureNote()
{
    return QDir(folder()).filePath(QStringLiteral("last-failure.txt"));
}

QList<QDate> AutomaticBackups::daysToKeep(QList<QDate> days)
{
    // Days are sorted newest first with duplicates dropped, so the first DailyKept entries are the
    // seven newest. Each older day is kept only when its ISO week, paired with its week-year, is
    // new; this keeps the newest day of each week, and the loop stops at four weeks. Example: of
    // ten days where the eighth and ninth newest share a week and the tenth lies in an earlier
    // week, the seven newest, the eighth and the tenth are kept.
    std::sort(days.begin(), days.end(), std::greater<>());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QList<QDate> kept = days.mid(0, DailyKept);
    QSet<QPair<int, int>> weeks;
    for (const QDate &day : days.mid(DailyKept)) {
        int year = 0;
        const int week = day.weekNumber(&year);
        if (weeks.size() == WeeklyKept)
            break;
        if (!weeks.contains({year, week})) {
            weeks.insert({year, week});
            kept.append(day);
        }
    }
    return kept;
}

void AutomaticBackups::runIfDue(const QDate &today, QWidget *parent)
{
    // The unique_ptr deletes the backup on return. The local loop waits for ended() and is entered
    // only when something started, since otherwise no ended() would come.
    const auto backup = std::make_unique<DailyBackup>(parent);
    QEventLoop waiting;
    QObject::connect(backup.get(), &DailyBackup::ended, &waiting, &QEventLoop::quit);
    if (backup->startIfDue(today))
        waiting.exec();
}

DailyBackup::DailyBackup(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    connect(&m_thread, &BackupThread::progressed, this, &DailyBackup::progressed);
    connect(&m_thread, &BackupThread::finished, this, &DailyBackup::finish);
}

DailyBackup::~DailyBackup()
{
    m_thread.stopAndWait();
}

bool DailyBackup::startIfDue(const QDate &today)
{
    // Nothing starts while a backup runs, without a database file, or once today's file exists.
    if (isRunning() || !QFileInfo::exists(shell::Paths::databaseFile())
        || QFileInfo::exists(AutomaticBackups::fileFor(today)))
        return false;
    m_day = today;
    if (!QDir().mkpath(AutomaticBackups::folder())) {
        tell(QStringLiteral("The folder %1 cannot be made: %2")
                 .arg(shownFolder(), QFileInfo(AutomaticBackups::folder()).exists()
                                         ? QStringLiteral("a file of that name is in the way")
                                         : QStringLiteral("the disk refuses it (read-only or full)")));
        return false;
    }
    auto lock = std::make_unique<QLockFile>(AutomaticBackups::lockFile());
    lock->setStaleLockTime(0); // a backup may take minutes; only a lock whose program has ended is stale
    if (!lock->tryLock(0)) {
        // LockFailedError means another process holds the lock, which is not told; any other error
        // means the lock file cannot be made, which is told.
        if (lock->error() != QLockFile::LockFailedError)
            tell(QStringLiteral("The folder %1 cannot be written (its lock file %2 cannot be made).")
                     .arg(shownFolder(), QDir::toNativeSeparators(AutomaticBackups::lockFile())));
        return false; // another copy of the program is making it
    }
    // That other copy may have made it just now.
    if (QFileInfo::exists(AutomaticBackups::fileFor(today)))
        return false;
    m_lock = std::move(lock);
    runningBackup() = this;
    const QString file = AutomaticBackups::fileFor(today);
    // Both steps run off the main thread, so Backup::create copies the database through
    // connections of its own, and an existing file of that name is replaced.
    m_thread.start([file](const Progress &progress) {
        Backup::create(file, Replace::Allowed, progress);
        removeOldBackups();
    });
    return true;
}

bool DailyBackup::isRunning() const
{
    // The lock counts too: it is taken before the thread starts and released only in finish().
    return m_thread.isRunning() || m_lock;
}

void DailyBackup::stop()
{
    m_thread.stop();
}

void DailyBackup::stopAndWait()
{
    m_thread.stopAndWait();
}

void DailyBackup::stopRunning()
{
    if (DailyBackup *backup = runningBackup())
        backup->stopAndWait();
}

void DailyBackup::finish(const QString &failure, bool stopped)
{
    // The lock is released first so a later start may take it, and the static pointer is cleared
    // only if it still names this backup.
    m_lock.reset();
    if (runningBackup() == this)
        runningBackup() = nullptr;
    // A stopped backup reports neither outcome; a success deletes the failure note so that a later
    // failure is told again.
    if (!stopped && failure.isEmpty()) {
        QFile::remove(AutomaticBackups::failureNote());
        emit backedUp(AutomaticBackups::fileFor(m_day));
    } else if (!stopped) {
        tell(failure);
    }
    emit ended();
}

void DailyBackup::tell(const QString &failure)
{
    const QString message =
        QStringLiteral("Today's automatic backup could not be made in %1:\n%2").arg(shownFolder(), failure);
    emit failed(message);
    // failed() is emitted every time for the status bar, but the dialog appears once per day,
    // because the note records the day it was told.
    if (failureToldOn(m_day))
        return;
    noteFailure(m_day, failure);
    shell::Messages::show(message
                              + QStringLiteral("\n\nKelvora goes on and tries again at its next start; Tools, "
                                               "Back Up Now makes a backup at once."),
                          QStringLiteral("Automatic Backup"), shell::Buttons::Ok, m_window);
}

DailyBackupStatus::DailyBackupStatus(DailyBackup *backup, QWidget *parent)
    : QLabel(parent)
    , m_clear(new QTimer(this))
{
    setObjectName(QStringLiteral("lblBackupStatus"));
    m_clear->setSingleShot(true);
    m_clear->setInterval(DoneShownMilliseconds);
    connect(m_clear, &QTimer::timeout, this, &QLabel::clear);
    // Fresh progress cancels a pending clear so the percentage stays shown.
    connect(backup, &DailyBackup::progressed, this, [this](int percent) {
        m_clear->stop();
        setText(QStringLiteral("Backing up\u2026 %1 %").arg(percent));
    });
    connect(backup, &DailyBackup::backedUp, this, [this](const QString &file) {
        setText(QStringLiteral("Backed up: %1").arg(QFileInfo(file).fileName()));
        m_clear->start();
    });
    connect(backup, &DailyBackup::failed, this,
            [this] { setText(QStringLiteral("Today's automatic backup could not be made")); });
    // After a stop no backedUp or failed arrives, so leftover progress text is cleared here, while
    // finished or failed texts stay.
    connect(backup, &DailyBackup::ended, this, [this] {
        if (text().startsWith(QStringLiteral("Backing up")))
            clear();
    });
}

} // namespace backup
