#include "shell/PrintQueue.h"

#include <cups/cups.h>
#include <cstring>
#include <memory>
#include <vector>

namespace shell::PrintQueue {

namespace {

// IPP printer-state "stopped" (cupsdisable).
constexpr const char *StoppedState = "5";

struct DestDeleter {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};

bool optionIs(const cups_dest_t *dest, const char *name, const char *value)
{
    const char *found = cupsGetOption(name, dest->num_options, dest->options);
    return found && std::strcmp(found, value) == 0;
}

} // namespace

std::optional<Queue> defaultQueue()
{
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (!dest)
        return std::nullopt;
    Queue queue;
    queue.name = QString::fromLocal8Bit(dest->name);
    queue.acceptingJobs = optionIs(dest.get(), "printer-is-accepting-jobs", "true");
    queue.stopped = optionIs(dest.get(), "printer-state", StoppedState);
    return queue;
}

int submit(const QString &queue, const QString &pdfFile, const QString &title,
           const QList<std::pair<QByteArray, QByteArray>> &options, QString *error)
{
    std::vector<cups_option_t> cupsOptions;
    cupsOptions.reserve(options.size());
    for (const auto &[name, value] : options)
        cupsOptions.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    const int job =
        cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toLocal8Bit().constData(), pdfFile.toLocal8Bit().constData(),
                       title.toUtf8().constData(), int(cupsOptions.size()), cupsOptions.data());
    if (job == 0 && error)
        *error = QString::fromUtf8(cupsLastErrorString());
    return job;
}

} // namespace shell::PrintQueue
