/*
 * Finds the CUPS default queue with its state and default paper, and sends PDF files to a queue.
 * Each public call wraps its whole server exchange in awayFromTheWindow, which runs it on a worker
 * thread when called on the application's thread. Both exchanges start with connectToServer, which
 * applies ServerSeconds to the connection. askForDefaultQueue fills a Queue from the destination's
 * options, then asks for the paper over IPP. Failures come back as text in the caller's `error`,
 * never as exceptions.
 */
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

// Frees the single destination that cupsGetNamedDest returns.
struct DestDeleter {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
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
    // Without an application, or off its thread, there is no window to keep painting, so the work
    // runs directly.
    if (!application || QThread::currentThread() != application->thread())
        return work();
    // The result must be default-constructible; only the worker writes it, and it is read only
    // after the wait below.
    decltype(work()) result{};
    std::unique_ptr<QThread> thread(QThread::create([&] { result = work(); }));
    QEventLoop loop;
    // Connected before start, so a thread that finishes at once still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // Paint events are handled while the work runs, but input waits until the loop ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop can end while the thread is still winding down; waiting makes sure the QThread no
    // longer runs when the unique_ptr deletes it and when `result` is read.
    thread->wait();
    return result;
}

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

Server connectToServer(QString *error)
{
    // Blocking connection to the server CUPS is set to use; ServerSeconds becomes a connect
    // timeout in milliseconds, for example 4 becomes 4000.
    http_t *http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ServerSeconds * 1000, nullptr);
    if (!http) {
        if (error)
            *error = QStringLiteral("The print server %1 cannot be reached: %2")
                         .arg(QString::fromLocal8Bit(cupsServer()), lastError());
        return nullptr;
    }
    // Carries the same limit, in seconds, over to every later exchange on this connection.
    httpSetTimeout(http, ServerSeconds, nullptr, nullptr);
    return Server(http);
}

bool optionIs(const cups_dest_t *dest, const char *name, const char *value)
{
    // Null when the destination lacks the option; only an exact match counts, so any other value
    // gives false.
    const char *found = cupsGetOption(name, dest->num_options, dest->options);
    return found && std::strcmp(found, value) == 0;
}

struct ResponseDeleter {
    void operator()(ipp_t *response) const { ippDelete(response); }
};

int marginOf(ipp_t *mediaCol, const char *name, int fallback)
{
    // When there is no collection or no such margin, the fallback is used; 635 hundredths is 6.35
    // mm.
    ipp_attribute_t *margin = mediaCol ? ippFindAttribute(mediaCol, name, IPP_TAG_INTEGER) : nullptr;
    return margin ? ippGetInteger(margin, 0) : fallback;
}

// The queue's "media-default" with the margins of its "media-col-default"; sizes are in
// hundredths of a millimetre, as IPP gives them. Without margins, a quarter inch each side.
void readDefaultPaper(http_t *http, const cups_dest_t *dest, Queue &queue)
{
    const char *uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
    // Without the printer's URI nothing is asked, and `paper` and `media` stay empty.
    if (!uri)
        return;
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"media-default", "media-col-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    // cupsDoRequest consumes the request, so only the response needs freeing.
    const std::unique_ptr<ipp_t, ResponseDeleter> response(cupsDoRequest(http, request, "/"));
    ipp_attribute_t *media = response ? ippFindAttribute(response.get(), "media-default", IPP_TAG_ZERO) : nullptr;
    const char *name = media ? ippGetString(media, 0, nullptr) : nullptr;
    // Maps a PWG name to its size in hundredths of a millimetre; for example "iso_a4_210x297mm"
    // gives 21000 by 29700, that is 210 by 297 mm below.
    pwg_media_t *size = name ? pwgMediaForPWG(name) : nullptr;
    if (!size || size->width <= 0 || size->length <= 0)
        return;
    ipp_attribute_t *col = ippFindAttribute(response.get(), "media-col-default", IPP_TAG_BEGIN_COLLECTION);
    ipp_t *mediaCol = col ? ippGetCollection(col, 0) : nullptr;
    constexpr int QuarterInch = 635;
    // FuzzyMatch lets a size close to a standard one become that standard page size.
    const QPageSize page(QSizeF(size->width / 100.0, size->length / 100.0), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    const QMarginsF margins(marginOf(mediaCol, "media-left-margin", QuarterInch) / 100.0,
                            marginOf(mediaCol, "media-top-margin", QuarterInch) / 100.0,
                            marginOf(mediaCol, "media-right-margin", QuarterInch) / 100.0,
                            marginOf(mediaCol, "media-bottom-margin", QuarterInch) / 100.0);
    queue.paper = QPageLayout(page, QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    queue.media = QByteArray(name);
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
    // A null name asks for the default destination; null comes back when there is none.
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(cupsGetNamedDest(server.get(), nullptr, nullptr));
    if (!dest) {
        answer.error = QStringLiteral("There is no default printer: %1").arg(lastError());
        return answer;
    }
    Queue queue;
    queue.name = QString::fromLocal8Bit(dest->name);
    queue.acceptingJobs = optionIs(dest.get(), "printer-is-accepting-jobs", "true");
    queue.stopped = optionIs(dest.get(), "printer-state", StoppedState);
    // The paper is optional: when it cannot be read, the queue is still returned without it.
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
    // The connection is made inside the lambda too, so every exchange with the server runs off the
    // window's thread.
    const auto send = [&]() -> std::pair<int, QString> {
        QString reason;
        const Server server = connectToServer(&reason);
        if (!server)
            return {0, reason};
        std::vector<cups_option_t> cupsOptions;
        cupsOptions.reserve(options.size());
        for (const auto &[name, value] : options)
            cupsOptions.push_back({const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
        // The temporary byte arrays live until the end of this full expression, which covers the
        // whole call.
        const int job = cupsPrintFile2(server.get(), queue.toLocal8Bit().constData(), pdfFile.toLocal8Bit().constData(),
                                       title.toUtf8().constData(), int(cupsOptions.size()), cupsOptions.data());
        // CUPS gives job id 0 on failure; the reason is taken on the worker thread, where the
        // failing call ran.
        return {job, job == 0 ? lastError() : QString()};
    };
    const auto [job, reason] = awayFromTheWindow(send);
    if (job == 0 && error)
        *error = reason;
    return job;
}

} // namespace shell::PrintQueue
