#include "backup/BackupThread.h"

#include "store/StoreError.h"

#include <QThread>

#include <sys/syscall.h>
#include <unistd.h>

namespace backup {

BackupThread::BackupThread(QObject *parent)
    : QObject(parent)
{}

BackupThread::~BackupThread()
{
    stopAndWait();
}

void BackupThread::start(Task task)
{
    stopAndWait();
    m_stop = false;
    m_shown = -1;
    m_thread = QThread::create([this, task = std::move(task)] { run(task); });
    m_thread->setObjectName(QStringLiteral("backup"));
    // The processor too: the windows' thread goes first whenever it has work.
    m_thread->start(QThread::IdlePriority);
}

bool BackupThread::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void BackupThread::stop()
{
    m_stop = true;
}

void BackupThread::stopAndWait()
{
    if (!m_thread)
        return;
    m_stop = true;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void BackupThread::runOnOwnThread(const std::function<void()> &call)
{
    QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

namespace {

// The backup's reads and writes of the disk come after everyone else's (with the Linux I/O
// schedulers that know classes), so that a save's flush to the disk does not queue behind them.
void useTheDiskWhenIdle()
{
    constexpr int WhoProcess = 1; // IOPRIO_WHO_PROCESS: a thread, given its id
    constexpr int IdleClass = 3;  // IOPRIO_CLASS_IDLE
    constexpr int ClassShift = 13;
    ::syscall(SYS_ioprio_set, WhoProcess, ::syscall(SYS_gettid), IdleClass << ClassShift);
}

} // namespace

void BackupThread::run(const Task &task)
{
    useTheDiskWhenIdle();
    const Progress progress = [this](qint64 done, qint64 total) {
        const int percent = total > 0 ? int(100 * done / total) : 0;
        if (m_shown.exchange(percent) != percent)
            emit progressed(percent);
        return !m_stop.load();
    };
    QString failure;
    bool stopped = false;
    try {
        task(progress);
    } catch (const BackupCancelled &) {
        stopped = true;
    } catch (const BackupError &error) {
        failure = error.message();
    } catch (const store::StoreError &error) {
        failure = error.message();
    }
    emit finished(failure, stopped);
}

} // namespace backup
