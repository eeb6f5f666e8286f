#pragma once

#include "legacy/ImportReport.h"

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
        QString picturesFolder;   // empty: no picture files
        QString locale;           // empty: found from the old file's texts
        int codePage = 0;         // 0: the command's default
        bool check = false;       // read, check and report only
        bool skipBadRows = false; // import the rest when rows cannot come in
        QString typeMap;          // WORD=For Rent,WORD=For Sale
    };

    struct Result {
        bool succeeded = false;
        QString text;             // the report, or why the import failed
        QString report;           // the report, also of an import refused for its rows (else empty)
        bool hasProblems = false; // rows cannot come in as they are, or the file cannot be read whole
        qint64 rowsLeftOut = 0;   // the rows an import of the rest leaves out
        QList<ImportReport::Type> types;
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
    Result m_found; // what the child told besides its report
    bool m_stopped = false;
    bool m_running = false;
};

} // namespace legacy
