#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// What a run of a program left: its exit code (-1 when it crashed or did not end in time) and
// its standard output and error, merged.
struct ProgramRun {
    int exitCode = -1;
    QString output;
};

inline ProgramRun runMerged(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

} // namespace testsupport
