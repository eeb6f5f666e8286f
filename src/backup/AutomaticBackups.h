#pragma once

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

namespace backup {

// A backup on the first start of each day, kept in Backups/Daily: the last 7 days' and,
// before them, the newest of each of 4 weeks. A failure is told once that day and the
// program goes on.
class AutomaticBackups {
public:
    static void runIfDue(const QDate &today, QWidget *parent = nullptr);

    // Of the days that have a backup, the ones to keep.
    static QList<QDate> daysToKeep(QList<QDate> days);

    static QString folder();
    static QString fileFor(const QDate &day);
};

} // namespace backup
