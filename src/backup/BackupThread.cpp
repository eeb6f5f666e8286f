#include "backup/BackupThread.h"

#include "store/StoreError.h"

#include <QThread>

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
    m_thread->start(QThread::LowPriority);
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

void BackupThread::run(const Task &task)
{
    BackupWork work;
    work.progress = [this](int percent) {
        if (m_shown.exchange(percent) != percent)
            emit progressed(percent);
    };
    work.stopRequested = [this] { return m_stop.load(); };
    QString failure;
    bool stopped = false;
    try {
        task(work);
    } catch (const BackupStopped &) {
        stopped = true;
    } catch (const BackupError &error) {
        failure = error.message();
    } catch (const store::StoreError &error) {
        failure = error.message();
    }
    emit finished(failure, stopped);
}

} // namespace backup
