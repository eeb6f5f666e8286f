/*
 * Shows a modal progress dialog while a BackupThread runs one task. The thread's progressed signal
 * moves the bar, and the dialog's canceled signal asks the thread to stop. run() waits in a local
 * event loop until the thread reports finished, so the windows keep painting meanwhile. Once
 * forbidCancel() is called, Cancel no longer reaches the thread.
 */
#include "backup/BackupProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>

namespace backup {

BackupProgress::BackupProgress(QWidget *parent, const QString &title, const QString &label)
    : m_dialog(new QProgressDialog(parent))
{
    m_dialog->setObjectName(QStringLiteral("BackupProgress"));
    m_dialog->setWindowTitle(title);
    m_dialog->setLabelText(label);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setRange(0, 100);
    // The bar reaching 100 neither hides nor resets the window, so it stays up until run() hides
    // it after finished.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_dialog->setCancelButton(cancel);
    m_dialog->setValue(0);
    QObject::connect(&m_thread, &BackupThread::progressed, m_dialog, &QProgressDialog::setValue);
    QObject::connect(m_dialog, &QProgressDialog::canceled, &m_thread, &BackupThread::stop);
}

BackupProgress::~BackupProgress()
{
    // The thread is stopped before the dialog is deleted, because its progressed signal is
    // connected to the dialog.
    m_thread.stopAndWait();
    delete m_dialog;
}

BackupProgress::Outcome BackupProgress::run(const BackupThread::Task &task)
{
    Outcome outcome;
    QEventLoop waiting;
    // The connection's context is the local loop, so it goes with the loop when run() returns and
    // a later run never writes to this call's dead locals.
    QObject::connect(&m_thread, &BackupThread::finished, &waiting, [&](const QString &failure, bool stopped) {
        outcome = {stopped, failure};
        waiting.quit();
    });
    m_thread.start(task);
    m_dialog->show();
    waiting.exec();
    // Joins and deletes the thread, which emits finished just before it ends, before the outcome
    // is returned.
    m_thread.stopAndWait();
    m_dialog->hide();
    return outcome;
}

void BackupProgress::onWindowThread(const std::function<void()> &call)
{
    m_thread.runOnOwnThread(call);
}

void BackupProgress::setLabel(const QString &text)
{
    m_dialog->setLabelText(text);
}

void BackupProgress::forbidCancel()
{
    // Disconnecting, not only disabling the button, also stops every other way the dialog emits
    // canceled.
    QObject::disconnect(m_dialog, &QProgressDialog::canceled, &m_thread, &BackupThread::stop);
    if (auto *cancel = m_dialog->findChild<QPushButton *>(QStringLiteral("cmdCancel")))
        cancel->setEnabled(false);
}

QWidget *BackupProgress::window() const
{
    return m_dialog;
}

} // namespace backup
