/*
 * A dialog that turns a list of estate ids into a brochure, either printed or saved as a PDF. The
 * Print and Save buttons close the dialog with accept only when their method reports success, and
 * Close rejects it. Both routes go through the static write. It reads the agency details and
 * today's date once, then draws the pages on a worker thread. Meanwhile the calling thread runs a
 * local event loop that serves the worker's database reads and progress updates. write throws
 * FileError and StoreError, which print and saveAsPdf catch and show.
 */
#include "brochure/Brochure.h"

#include "brochure/BrochurePages.h"
#include "shell/FileError.h"
#include "shell/Messages.h"
#include "shell/Printing.h"
#include "shell/Regional.h"
#include "shell/WholeFile.h"
#include "store/StoreError.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QEventLoop>
#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace {

QString listingsText(qsizetype count)
{
    // A count of 3 gives "3 listings, one page each."; only exactly 1 takes the singular wording.
    return count == 1 ? QStringLiteral("One listing, on one page.")
                      : QStringLiteral("%1 listings, one page each.").arg(count);
}

QPushButton *makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    return button;
}

} // namespace

Brochure::Brochure(QList<qint64> estateIds, QWidget *owner)
    : QDialog(owner)
    , m_estateIds(std::move(estateIds))
{
    setObjectName(QStringLiteral("Brochure"));
    setWindowTitle(QStringLiteral("Brochure"));
    auto *listings = new QLabel(listingsText(m_estateIds.size()));
    listings->setObjectName(QStringLiteral("lblListings"));
    auto *buttons = new QDialogButtonBox;
    QPushButton *printButton = makeButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    QPushButton *saveButton = makeButton(QStringLiteral("cmdSavePdf"), QStringLiteral("Save as P&DF…"));
    QPushButton *closeButton = makeButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    buttons->addButton(printButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(saveButton, QDialogButtonBox::ActionRole);
    buttons->addButton(closeButton, QDialogButtonBox::RejectRole);
    printButton->setDefault(true);
    // A cancelled or failed print returns false, so the dialog stays open for another try or a
    // PDF.
    connect(printButton, &QPushButton::clicked, this, [this] {
        if (print())
            accept();
    });
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (saveAsPdf())
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listings);
    layout->addWidget(buttons);
}

QString Brochure::jobName() const
{
    // constFirst is reached only when the list holds exactly one id, so an empty list safely takes
    // the count wording.
    const QString subject = m_estateIds.size() == 1 ? QStringLiteral("Estate No. %1").arg(m_estateIds.constFirst())
                                                    : QStringLiteral("%1 listings").arg(m_estateIds.size());
    return shell::Printing::jobName(windowTitle(), subject);
}

bool Brochure::write(const QList<qint64> &estateIds, const QString &file, QWidget *parent)
{
    // The agency and the date are read here on the calling thread, before the worker starts, so
    // every page shares them.
    const brochure::BrochurePages pages(store::AgencyDetails::read(), shell::Regional::today());
    QProgressDialog progress(QStringLiteral("Making the brochure…"), QStringLiteral("Cancel"), 0, int(estateIds.size()),
                             parent);
    progress.setObjectName(QStringLiteral("BrochureProgress"));
    progress.setWindowModality(Qt::WindowModal);
    // A minimum duration of 0 shows the progress dialog at once instead of after Qt's usual delay.
    progress.setMinimumDuration(0);
    shell::WholeFile output(file);
    // commit at the end is reached only when drawing finished uncancelled, without an exception,
    // and with at least one page drawn.
    output.create();

    // The pages are drawn on a thread of their own, so that the window keeps painting; each
    // listing is read from the database on this thread, whose connection it is.
    std::atomic<bool> stopped{false};
    // The worker calls readPage, which runs the database read on the progress dialog's thread and
    // blocks until it finishes. This works only because that thread is serving waiting.exec(). An
    // exception is carried back and rethrown on the worker, so pages.write stops and the catch in
    // the thread hands it on again.
    auto readPage = [&](int i) {
        std::optional<brochure::ListingPage> page;
        std::exception_ptr failure;
        QMetaObject::invokeMethod(
            &progress,
            [&] {
                try {
                    page = brochure::BrochurePages::read(estateIds.at(i));
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
        return page;
    };
    // The update is posted without waiting, so the worker never blocks on the interface. A cancel
    // seen there sets stopped, which a later call to carryOn then returns as false.
    auto carryOn = [&](int done) {
        QMetaObject::invokeMethod(
            &progress,
            [&progress, &stopped, done] {
                if (progress.wasCanceled())
                    stopped = true;
                else
                    progress.setValue(done);
            },
            Qt::QueuedConnection);
        return !stopped;
    };
    QEventLoop waiting;
    // Clicking Cancel sets stopped directly, so the worker's next carryOn returns false.
    QObject::connect(&progress, &QProgressDialog::canceled, &waiting, [&stopped] { stopped = true; });
    bool drawn = false;
    std::exception_ptr failure;
    std::thread drawing([&] {
        try {
            drawn = pages.write(output, int(estateIds.size()), readPage, carryOn);
        } catch (...) {
            failure = std::current_exception();
        }
        // quit is queued, so it waits in the loop's queue even if the worker finishes before
        // exec() starts, and the loop still ends.
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    waiting.exec();
    drawing.join();
    // This catches a cancel clicked after the worker's last carryOn check.
    stopped = stopped || progress.wasCanceled();
    // An exception wins over a cancel: the caller sees the error, not a plain false.
    if (failure)
        std::rethrow_exception(failure);
    if (stopped)
        return false;
    output.checkWrites();
    // pages.write returns false when no page was drawn, for example when every read returned none.
    if (!drawn)
        throw shell::FileError(QStringLiteral("The file %1 was not written: none of the listings is stored any more.")
                                   .arg(QDir::toNativeSeparators(file)));
    output.commit();
    return true;
}

bool Brochure::print()
{
    // QTemporaryDir removes the folder and the PDF inside it when print returns.
    const QTemporaryDir folder;
    try {
        if (!folder.isValid())
            throw shell::FileError(
                QStringLiteral("No temporary folder for the brochure: %1").arg(folder.errorString()));
        const QString file = folder.filePath(QStringLiteral("brochure.pdf"));
        // false here means the user cancelled, which is not reported as a failure.
        if (!write(m_estateIds, file, this))
            return false;
        if (shell::Printing::service().printFile(file, jobName()))
            return true;
    } catch (const store::StoreError &error) {
        shell::Messages::showError(error, this);
        return false;
    } catch (const shell::FileError &error) {
        qWarning("Printing: %s", qPrintable(error.message()));
    }
    shell::Printing::reportFailure(this);
    return false;
}

bool Brochure::saveAsPdf()
{
    QString file = shell::Printing::service().askPdfFileName(this, shell::Printing::suggestedPdfFile(jobName()));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return false;
    // "brochure" becomes "brochure.pdf", but a name that already has any suffix, such as "x.txt",
    // is kept as given.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    try {
        // A cancelled write returns false, so the dialog stays open.
        return write(m_estateIds, file, this);
    } catch (const store::StoreError &error) {
        shell::Messages::showError(error, this);
    } catch (const shell::FileError &error) {
        shell::Messages::showError(error.message(), this);
    }
    return false;
}
