#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

// The CUPS scheduler's default queue, as the server the user's settings name (CUPS_SERVER
// included) reports it.
namespace shell::PrintQueue {

struct Queue {
    QString name;
    bool acceptingJobs = false;
    bool stopped = false;
};

// The default queue with its state; nothing when there is no default printer.
std::optional<Queue> defaultQueue();

// Sends a PDF file to the queue as one job named `title`; the job's id, or 0 with the
// scheduler's reason in `error`.
int submit(const QString &queue, const QString &pdfFile, const QString &title,
           const QList<std::pair<QByteArray, QByteArray>> &options, QString *error);

} // namespace shell::PrintQueue
