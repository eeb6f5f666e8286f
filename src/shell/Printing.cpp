/*
 * Puts a window's printout on the default print queue, or into a PDF file, by way of whichever
 * PrintService is installed. SystemPrinting draws the pages once into a PDF file with the paper of
 * the default queue, then hands that file to the queue. Printing holds the steps a window calls:
 * it makes the job name and suggested file name, asks the service, and shows the error dialogs.
 * The installed service is one shared instance; install() swaps it, and every later call to
 * service() uses the new one.
 */
#include "shell/Printing.h"

#include "shell/Messages.h"
#include "shell/PrintQueue.h"
#include "shell/PrintSheets.h"
#include "shell/WholeFile.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

namespace shell {

namespace {

const QString ProgramName = QStringLiteral("Kelvora");

std::unique_ptr<PrintService> &installed()
{
    // Made on first use. Because install() never stores null, service() can always dereference it.
    static std::unique_ptr<PrintService> service = std::make_unique<SystemPrinting>();
    return service;
}

// The default queue's paper with its printable area; where the queue does not name one (or
// there is no queue), the paper the user's region writes on with a quarter-inch margin, as
// most printers print.
QPageLayout pageLayoutFor(const std::optional<PrintQueue::Queue> &queue)
{
    if (queue && queue->paper)
        return *queue->paper;
    // Letter for the US measurement system, A4 for every other.
    const bool usLetter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(usLetter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

// Draws the printout into a new PDF file, written whole or not at all; throws FileError.
void writePdf(const Printout &printout, const QPageLayout &layout, const QString &fileName)
{
    WholeFile file(fileName);
    file.create();
    bool drawn = false;
    {
        // The closing brace destroys the writer before the writes are checked, so whatever it
        // still holds reaches the file first.
        QPdfWriter pdf(&file);
        pdf.setCreator(ProgramName);
        pdf.setTitle(printout.jobName);
        pdf.setPageLayout(layout);
        // Without transparency: print filters that meet it turn whole regions, text and all,
        // into pictures.
        pdf.setPdfVersion(QPdfWriter::PdfVersion_A1b);
        // The pages are drawn before the file is checked, but a failed drawing is reported only
        // after a write error is, so a write error takes precedence.
        drawn = PrintSheets::draw(pdf, printout);
    }
    file.checkWrites();
    if (!drawn)
        throw FileError(QStringLiteral("The file %1 cannot be written: the pages could not be drawn.")
                            .arg(QDir::toNativeSeparators(fileName)));
    // Reached only when both the writes and the drawing succeeded.
    file.commit();
}

// The default queue when it takes jobs; none, with the reason logged, otherwise.
std::optional<PrintQueue::Queue> readyQueue()
{
    QString error;
    std::optional<PrintQueue::Queue> queue = PrintQueue::defaultQueue(&error);
    if (!queue) {
        qWarning("Printing: %s", qPrintable(error));
        return std::nullopt;
    }
    // A stopped queue and one refusing jobs are both treated as unusable, and the log says which
    // of the two it was.
    if (!queue->acceptingJobs || queue->stopped) {
        qWarning("Printing: the queue %s is %s", qPrintable(queue->name),
                 queue->stopped ? "stopped" : "not accepting jobs");
        return std::nullopt;
    }
    return queue;
}

} // namespace

// Needs a ready queue before drawing anything. It writes the PDF into a temporary folder that is
// removed when this returns, so the queue must have taken the file by then. Each failure is
// logged, and the result is false.
bool SystemPrinting::print(const Printout &printout)
{
    const std::optional<PrintQueue::Queue> queue = readyQueue();
    if (!queue)
        return false;
    const QPageLayout layout = pageLayoutFor(queue);
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        qWarning("Printing: no temporary folder: %s", qPrintable(folder.errorString()));
        return false;
    }
    const QString file = folder.filePath(QStringLiteral("printout.pdf"));
    try {
        writePdf(printout, layout, file);
    } catch (const FileError &failure) {
        qWarning("Printing: %s", qPrintable(failure.message()));
        return false;
    }
    // The pages are already laid out on the queue's paper, so the queue is asked not to rescale
    // them. The media is passed only when the queue names one.
    QList<std::pair<QByteArray, QByteArray>> options{{"print-scaling", "none"}};
    if (!queue->media.isEmpty())
        options.append({"media", queue->media});
    QString error;
    const int job = PrintQueue::submit(queue->name, file, printout.jobName, options, &error);
    // A job number of 0 means the queue refused the job.
    if (job == 0)
        qWarning("Printing: the queue %s refused the job: %s", qPrintable(queue->name), qPrintable(error));
    return job != 0;
}

// Submits the file as it is, with no options, so the queue's own scaling and media apply.
bool SystemPrinting::printFile(const QString &pdfFile, const QString &jobName)
{
    const std::optional<PrintQueue::Queue> queue = readyQueue();
    if (!queue)
        return false;
    QString error;
    const int job = PrintQueue::submit(queue->name, pdfFile, jobName, {}, &error);
    if (job == 0)
        qWarning("Printing: the queue %s refused the job: %s", qPrintable(queue->name), qPrintable(error));
    return job != 0;
}

bool SystemPrinting::savePdf(const Printout &printout, const QString &fileName, QString *error)
{
    try {
        // Takes the paper from the default queue even when that queue is stopped or refusing jobs.
        // Without any queue it falls back to the regional paper.
        writePdf(printout, pageLayoutFor(PrintQueue::defaultQueue()), fileName);
        return true;
    } catch (const FileError &failure) {
        if (error)
            *error = failure.message();
        return false;
    }
}

QString SystemPrinting::askPdfFileName(QWidget *parent, const QString &suggestedFile)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save as PDF"), suggestedFile,
                                        QStringLiteral("PDF files (*.pdf)"));
}

QString Printing::jobName(const QString &windowTitle, const QString &subject)
{
    // For example, a title of "  Estate   list " with no subject gives "Kelvora – Estate list".
    QString name = ProgramName + QStringLiteral(" – ") + windowTitle.simplified();
    const QString shown = subject.simplified();
    if (!shown.isEmpty())
        name += QLatin1Char(' ') + shown;
    return name;
}

QString Printing::suggestedPdfFile(const QString &jobName)
{
    // Letters that a file name cannot hold, or that would make it a path, become dashes.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = jobName;
    // For example, "Kelvora – a/b: c" becomes "Kelvora – a-b- c".
    name.replace(unsafe, QStringLiteral("-"));
    name = name.trimmed();
    // Leading dots are removed so the name cannot start a hidden file. A name made only of dots
    // ends empty and becomes the program's name.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = ProgramName;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder is unknown or does not exist.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

bool Printing::print(const Printout &printout, QWidget *parent)
{
    // A printout whose widget has since been destroyed skips the service and is reported as a
    // failure.
    if (printout.source && service().print(printout))
        return true;
    reportFailure(parent);
    return false;
}

void Printing::reportFailure(QWidget *parent)
{
    Messages::show(QStringLiteral("There is an error occured when printing!"), QStringLiteral("Print Error Occured"),
                   Buttons::Ok, parent);
}

bool Printing::saveAsPdf(const Printout &printout, QWidget *parent)
{
    QString file = service().askPdfFileName(parent, suggestedPdfFile(printout.jobName));
    if (file.isEmpty())
        return false;
    // "report" becomes "report.pdf", but a name with any suffix, such as "report.txt", is kept as
    // typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    QString error;
    if (printout.source && service().savePdf(printout, file, &error))
        return true;
    // The error is empty when the source widget is gone or the service gave no reason, and the
    // generic text is shown instead.
    Messages::showError(error.isEmpty() ? QStringLiteral("The PDF file could not be written.") : error, parent);
    return false;
}

QAction *Printing::offerPdf(QWidget *window, QWidget *printButton, std::function<void()> save)
{
    auto *action = new QAction(QStringLiteral("Save as PDF…"), window);
    action->setObjectName(QStringLiteral("actSaveAsPdf"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    action->setShortcutContext(Qt::WindowShortcut);
    // The lambda owns `save`. Because the window is the context, the connection ends when the
    // window is destroyed.
    QObject::connect(action, &QAction::triggered, window, [save = std::move(save)] { save(); });
    window->addAction(action);
    if (printButton) {
        // A tool button shows the actions added to it as a drop-down of its own; the action
        // belongs to the button's context menu only.
        action->setParent(printButton);
        printButton->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(printButton, &QWidget::customContextMenuRequested, action, [printButton](QPoint at) {
            QMenu menu(printButton);
            // Collected on each request, so actions parented to the button later also appear in
            // the menu.
            menu.addActions(printButton->findChildren<QAction *>(Qt::FindDirectChildrenOnly));
            menu.exec(printButton->mapToGlobal(at));
        });
    }
    return action;
}

void Printing::install(std::unique_ptr<PrintService> service)
{
    // A null service puts back a fresh SystemPrinting, which discards any state the old service
    // held.
    installed() = service ? std::move(service) : std::make_unique<SystemPrinting>();
}

PrintService &Printing::service()
{
    return *installed();
}

} // namespace shell
