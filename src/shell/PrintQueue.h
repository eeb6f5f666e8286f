#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <optional>
#include <utility>

// The CUPS scheduler's default queue, as the server the user's settings name (CUPS_SERVER
// included) reports it. Each exchange with the server runs off the window's thread, which
// keeps painting meanwhile (the user's input waits), and gives up after a few seconds of
// silence from the server.
namespace shell::PrintQueue {

// How long the server may stay silent before an exchange fails.
constexpr int ServerSeconds = 4;

struct Queue {
    QString name;
    bool acceptingJobs = false;
    bool stopped = false;
    // The queue's default paper with its printable area, when the queue names one.
    std::optional<QPageLayout> paper;
    QByteArray media; // that paper's name for the job's "media" option
};

// The default queue with its state; nothing when there is no default printer or the server
// does not answer, with the reason in `error`.
std::optional<Queue> defaultQueue(QString *error = nullptr);

// Sends a PDF file to the queue as one job named `title`; the job's id, or 0 with the
// scheduler's reason in `error`.
int submit(const QString &queue, const QString &pdfFile, const QString &title,
           const QList<std::pair<QByteArray, QByteArray>> &options, QString *error);

} // namespace shell::PrintQueue
