#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A CUPS scheduler of the test run's own, in a temporary folder: its own configuration,
// spool, logs and socket, with one cups-pdf queue as its default that writes the PDFs it
// receives into a folder of the run. The process's print client is pointed at it while it
// runs. cups-pdf reads a configuration of its own per queue from /etc/cups, so this needs
// root, as CI has.
class CupsScheduler {
public:
    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // Starts the scheduler and adds the queue; false with the reason when it cannot.
    bool start(QString *error);
    void stop();

    QString queue() const { return m_queue; }
    QString socket() const;

    // Runs a CUPS command-line client (cupsreject, cupsenable …) against this scheduler.
    bool run(const QString &program, const QStringList &arguments, QString *output = nullptr);
    // Makes `pageSize` (a PPD name: "Letter", "A4") the queue's default paper.
    bool setDefaultPaper(const QString &pageSize, QString *output = nullptr);
    // How many jobs the queue has seen, finished or not.
    int jobCount() const;
    // The name of the newest job, as the queue lists it.
    QString lastJobTitle() const;
    // Waits until the queue has no job left to do, at most `seconds`.
    bool waitUntilIdle(int seconds) const;
    // The PDF files the queue has written, oldest first.
    QStringList pdfFiles() const;
    // The log of the scheduler, for a failing test to show.
    QString log() const;

private:
    bool writeConfiguration(QString *error);
    bool waitForSocket(int seconds);

    QTemporaryDir m_dir;
    QString m_queue;
    QString m_cupsPdfConfig;
    QProcess m_cupsd;
    QByteArray m_oldServer;
};

} // namespace testsupport
