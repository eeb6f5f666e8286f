#include "shell/PrintQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMarginsF>
#include <QPageSize>
#include <QSizeF>
#include <QThread>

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
struct InfoDeleter {
    void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
};
struct ServerDeleter {
    void operator()(http_t *http) const { httpClose(http); }
};
using Server = std::unique_ptr<http_t, ServerDeleter>;

// Runs `work` on a thread of its own while the calling window's thread goes on painting
// (but takes no input, so nothing starts a second print meanwhile).
template <typename Work>
auto awayFromTheWindow(Work work) -> decltype(work())
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return work();
    decltype(work()) result{};
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    return result;
}

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

Server connectToServer(QString *error)
{
    http_t *http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ServerSeconds * 1000, nullptr);
    if (!http) {
        if (error)
            *error = QStringLiteral("The print server %1 cannot be reached: %2")
                         .arg(QString::fromLocal8Bit(cupsServer()), lastError());
        return nullptr;
    }
    httpSetTimeout(http, ServerSeconds, nullptr, nullptr);
    return Server(http);
}

bool optionIs(const cups_dest_t *dest, const char *name, const char *value)
{
    const char *found = cupsGetOption(name, dest->num_options, dest->options);
    return found && std::strcmp(found, value) == 0;
}

// Sizes in hundredths of a millimetre, as IPP gives them.
void readDefaultPaper(http_t *http, cups_dest_t *dest, Queue &queue)
{
    const std::unique_ptr<cups_dinfo_t, InfoDeleter> info(cupsCopyDestInfo(http, dest));
    cups_size_t size{};
    if (!info || !cupsGetDestMediaDefault(http, dest, info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &size) || size.width <= 0
        || size.length <= 0)
        return;
    const QPageSize page(QSizeF(size.width / 100.0, size.length / 100.0), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    const QMarginsF margins(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
    queue.paper = QPageLayout(page, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    queue.media = QByteArray(size.media);
}

struct Answer {
    std::optional<Queue> queue;
    QString error;
};

Answer askForDefaultQueue()
{
    Answer answer;
    const Server server = connectToServer(&answer.error);
    if (!server)
        return answer;
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsGetNamedDest(server.get(), nullptr, nullptr));
    if (!dest) {
        answer.error = QStringLiteral("There is no default printer: %1").arg(lastError());
        return answer;
    }
    Queue queue;
    queue.name = QString::fromLocal8Bit(dest->name);
    queue.acceptingJobs = optionIs(dest.get(), "printer-is-accepting-jobs", "true");
    queue.stopped = optionIs(dest.get(), "printer-state", StoppedState);
    readDefaultPaper(server.get(), dest.get(), queue);
    answer.queue = queue;
    return answer;
}

} // namespace

std::optional<Queue> defaultQueue(QString *error)
{
    const Answer answer = awayFromTheWindow(askForDefaultQueue);
    if (!answer.queue && error)
        *error = answer.error;
    return answer.queue;
}

int submit(const QString &queue, const QString &pdfFile, const QString &title,
           const QList<std::pair<QByteArray, QByteArray>> &options, QString *error)
{
    const auto send = [&]() -> std::pair<int, QString> {
        QString reason;
        const Server server = connectToServer(&reason);
        if (!server)
            return {0, reason};
        std::vector<cups_option_t> cupsOptions;
        cupsOptions.reserve(options.size());
        for (const auto &[name, value] : options)
            cupsOptions.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
        const int job = cupsPrintFile2(server.get(), queue.toLocal8Bit().constData(), pdfFile.toLocal8Bit().constData(),
                                       title.toUtf8().constData(), int(cupsOptions.size()), cupsOptions.data());
        return {job, job == 0 ? lastError() : QString()};
    };
    const auto [job, reason] = awayFromTheWindow(send);
    if (job == 0 && error)
        *error = reason;
    return job;
}

} // namespace shell::PrintQueue
