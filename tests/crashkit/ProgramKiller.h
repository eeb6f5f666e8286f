#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace crashkit {

// The start of a run's random moments: KELVORA_KILL_START when set (to repeat a run), a new
// one otherwise; either way printed, so that a failed run can be repeated.
quint32 randomStart();

// One call a program made that changes the file system (creates, renames, removes or flushes
// a file or folder), as strace showed it.
struct FileCall {
    QString syscall; // as the kernel names it, e.g. "renameat2"
    int ordinal = 0; // the program's ordinal-th call of that system call
    QString line;    // the whole call as strace wrote it
};

// Kills a program other than the crash writer with SIGKILL, either a chosen time after its
// start, or just before one of the calls by which it changes the file system. The calls are
// found by a first run to the end under strace; strace's fault injection then delivers the
// SIGKILL at the entry of the chosen call, before the kernel carries it out.
class ProgramKiller {
public:
    explicit ProgramKiller(const QString &program);

    // Runs the program to the end under strace and returns its calls that change the file
    // system under `folder`. Sets `trouble` when the program or strace failed.
    QList<FileCall> fileCalls(const QStringList &arguments, const QString &folder, QString *trouble);

    // Runs the program and has it killed just before `call`; returns the call it was killed at,
    // as strace wrote it (empty, and `trouble` set, when it was not killed there).
    QString killBefore(const QStringList &arguments, const FileCall &call, QString *trouble);

    // Runs the program to the end (not traced) and returns how long it took in milliseconds,
    // or -1 (and `trouble` set) when it failed.
    qint64 timeRun(const QStringList &arguments, QString *trouble);

    // Runs the program and kills it `delayMs` after its start; false when it had ended by itself.
    bool killAfter(const QStringList &arguments, int delayMs);

private:
    QStringList straceArguments(const QString &traceFile) const;
    QString m_program;
    QString m_strace;
    QTemporaryDir m_traces;
};

} // namespace crashkit
