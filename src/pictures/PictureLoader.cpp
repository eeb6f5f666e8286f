/*
 * Runs each picture reading as a task on one shared worker thread and hands the result back
 * through the loaded signal. Every load first stops the reading under way, then start ties a
 * promise, which the task fills, to a watcher whose finished signal calls finish on the window's
 * thread. m_current names the one watcher whose result still counts.
 */
#include "pictures/PictureLoader.h"

#include "pictures/PictureStore.h"
#include "store/StoreError.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <memory>

namespace pictures {

namespace {

// Destroyed at exit after waiting for the reading under way, which a closed window has
// already told to stop.
QThreadPool &decodingThread()
{
    // Made on first use; the lambda below runs once with it, so the limit of one thread is set
    // before any task starts, and readings queue behind each other.
    static QThreadPool pool;
    static const bool oneThread = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(oneThread);
    return pool;
}

} // namespace

PictureLoader::PictureLoader(QObject *parent)
    : QObject(parent)
{}

PictureLoader::~PictureLoader()
{
    stop();
}

std::optional<PictureFile::Read> PictureLoader::loadKept(const QString &name, QSize box, PictureFile::Fit fit)
{
    // Stopped first, so an earlier reading is never told, even when this call returns at once.
    stop();
    std::optional<PictureSource> source;
    try {
        source = PictureStore::source(name);
    } catch (const store::StoreError &error) {
        PictureFile::Read unreached;
        unreached.problem = PictureFile::Problem::NotReached;
        unreached.storeError = error.message();
        return unreached;
    }
    if (!source) {
        PictureFile::Read missing;
        missing.problem = PictureFile::Problem::Missing;
        return missing;
    }
    start({std::move(*source), box, fit, false});
    return std::nullopt;
}

void PictureLoader::loadFile(const QString &path, QSize box, PictureFile::Fit fit, bool checkEnd)
{
    stop();
    start({PictureSource{path, {}}, box, fit, checkEnd});
}

void PictureLoader::stop()
{
    if (!m_current)
        return;
    // Once disconnected, the watcher's finished signal no longer reaches finish, so a stopped
    // reading is never told.
    m_current->disconnect(this);
    m_current->future().cancel();
    m_current->deleteLater();
    m_current = nullptr;
}

void PictureLoader::start(const PictureFile::Request &request)
{
    auto promise = std::make_shared<QPromise<PictureFile::Read>>();
    auto *watcher = new QFutureWatcher<PictureFile::Read>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { finish(watcher); });
    m_current = watcher;
    promise->start();
    watcher->setFuture(promise->future());
    // The task holds its own copy of the promise pointer, so the promise outlives the loader. A
    // reading cancelled while still queued skips decoding, and finish is always called so the
    // watcher ends.
    decodingThread().start([promise, request] {
        if (!promise->isCanceled())
            promise->addResult(PictureFile::read(request, [&promise] { return promise->isCanceled(); }));
        promise->finish();
    });
}

void PictureLoader::finish(QFutureWatcher<PictureFile::Read> *watcher)
{
    if (watcher != m_current)
        return;
    m_current = nullptr;
    watcher->deleteLater();
    // There is no result when the reading was cancelled before it was decoded.
    if (watcher->future().resultCount() == 0)
        return;
    emit loaded(watcher->future().result());
}

} // namespace pictures
