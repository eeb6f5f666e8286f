#pragma once

#include "backup/Backup.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QThread;

namespace backup {

// Runs one piece of backup work (a backup, a check, a restore up to its swap) on a thread of
// its own, so that the windows stay usable. Its signals reach the object's own thread.
class BackupThread : public QObject {
    Q_OBJECT
public:
    // The work, told its progress through `progress`, which answers false once it is to stop;
    // it throws BackupError (BackupCancelled once stopped) or store::StoreError.
    using Task = std::function<void(const Progress &progress)>;

    explicit BackupThread(QObject *parent = nullptr);
    // Stops the work and waits for it: nothing it was writing is left behind.
    ~BackupThread() override;

    void start(Task task);
    bool isRunning() const;
    // Asks the work to stop when it next tells its progress; finished() follows.
    void stop();
    void stopAndWait();
    // Runs `call` on this object's thread and returns when it has run (for the work's questions).
    void runOnOwnThread(const std::function<void()> &call);

signals:
    void progressed(int percent);
    // `failure` is empty when the work was done; `stopped` when it was stopped on request.
    void finished(const QString &failure, bool stopped);

private:
    void run(const Task &task);

    QThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_shown{-1};
};

} // namespace backup
