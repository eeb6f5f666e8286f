#pragma once

#include <QObject>
#include <QProcess>
#include <QTimer>

namespace legacy {

// Runs the import command as a child process and follows it: the old file is read by C
// code that a damaged file can crash or hang, and that must never take the program down.
// A crash or a child that stops making progress is a failure in words; the child writes
// nothing until it has read the whole file, and writes in one transaction.
class ImportRunner : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString file;
        QString picturesFolder; // empty: no picture files
        QString locale;         // empty: the user's
        int codePage = 0;       // 0: the command's default
    };

    struct Result {
        bool succeeded = false;
        QString text; // the report, or why the import failed
    };

    explicit ImportRunner(QObject *parent = nullptr);
    ~ImportRunner() override;

    // The program that runs the command: this program by default; tests name the built one.
    static QString program();
    static void setProgram(const QString &path);

    // How long the child may go without a sign of progress before it is stopped.
    void setIdleLimit(int milliseconds);

    void start(const Request &request);
    bool isRunning() const;
    // Starts and waits for the end (tests and scripts).
    Result run(const Request &request);

signals:
    void progressed(qint64 done, qint64 total);
    void finished(const legacy::ImportRunner::Result &result);

private:
    void readProgress();
    void childEnded(int exitCode, QProcess::ExitStatus status);
    void childFailedToStart(QProcess::ProcessError error);
    void stopStuckChild();
    void finish(bool succeeded, const QString &text);

    QProcess m_process;
    QTimer m_idle;
    QByteArray m_pendingError;
    QStringList m_failureLines;
    bool m_stopped = false;
    bool m_running = false;
};

} // namespace legacy
