#include "backup/AutomaticBackups.h"

#include "backup/Backup.h"
#include "backup/BackupCommands.h"
#include "shell/Messages.h"
#include "shell/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace backup {

namespace {

constexpr int DailyKept = 7;
constexpr int WeeklyKept = 4;
const QString FailureNote = QStringLiteral("last-failure.txt");

QList<QDate> daysWithBackups()
{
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

QString failureNote()
{
    return QDir(AutomaticBackups::folder()).filePath(FailureNote);
}

bool failureToldOn(const QDate &today)
{
    QFile note(failureNote());
    return note.open(QIODevice::ReadOnly) && note.readAll().trimmed() == today.toString(Qt::ISODate).toLatin1();
}

void noteFailure(const QDate &today)
{
    QFile note(failureNote());
    if (note.open(QIODevice::WriteOnly | QIODevice::Truncate))
        note.write(today.toString(Qt::ISODate).toLatin1());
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

QList<QDate> AutomaticBackups::daysToKeep(QList<QDate> days)
{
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
    if (!QFileInfo::exists(shell::Paths::databaseFile()) || QFileInfo::exists(fileFor(today)) || failureToldOn(today))
        return;
    try {
        if (!QDir().mkpath(folder()))
            throw BackupError(QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folder())));
        Backup::create(fileFor(today));
        removeOldBackups();
    } catch (const BackupError &error) {
        noteFailure(today);
        shell::Messages::show(QStringLiteral("Today's automatic backup could not be made:\n%1\n\nKelvora goes on; "
                                             "use Tools, Back Up Now to try again.")
                                  .arg(error.message()),
                              QStringLiteral("Automatic Backup"), shell::Buttons::Ok, parent);
    }
}

} // namespace backup
