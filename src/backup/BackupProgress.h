#pragma once

#include "backup/BackupThread.h"

#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

namespace backup {

// Back Up Now's and Restore's progress window: the work runs on its thread while a modal
// window shows how far it has come, with Cancel; the program's windows keep painting.
class BackupProgress {
public:
    BackupProgress(QWidget *parent, const QString &title, const QString &label);
    ~BackupProgress();
    BackupProgress(const BackupProgress &) = delete;
    BackupProgress &operator=(const BackupProgress &) = delete;

    struct Outcome {
        bool stopped = false; // cancelled: the work left nothing behind
        QString failure;      // empty when done
    };
    // Runs `task` on its thread and returns once it has ended.
    Outcome run(const BackupThread::Task &task);

    // For the task: runs `call` on the window's thread and returns when it has run.
    void onWindowThread(const std::function<void()> &call);
    // On the window's thread.
    void setLabel(const QString &text);
    void forbidCancel(); // from here on the work is not stopped
    QWidget *window() const;

private:
    QProgressDialog *m_dialog;
    BackupThread m_thread;
};

} // namespace backup
