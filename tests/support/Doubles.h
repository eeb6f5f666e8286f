#pragma once

#include "shell/Messages.h"
#include "shell/Printing.h"

#include <QImage>
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// One message box as the program showed it.
struct ShownMessage {
    QString text;
    QString title;
    shell::Buttons buttons;
};

// Records every message box; answers from a script (default: OK for OK boxes, Cancel otherwise).
class RecordingMessages : public shell::MessageService {
public:
    shell::Answer ask(QWidget *parent, const QString &text, const QString &title, shell::Buttons buttons) override;

    QList<ShownMessage> shown;
    QList<shell::Answer> answers; // taken in order, one per box
    // Runs when a box is shown, before it answers (to look at the windows at that moment).
    std::function<void(const ShownMessage &)> onShow;

    bool isEmpty() const { return shown.isEmpty(); }
    const ShownMessage &last() const { return shown.constLast(); }
};

// Keeps what the program printed, each printout as its area looked when it printed; can be
// told to fail. Saving a PDF asks `pdfFileAnswer` for the file (empty: the user cancels).
class RecordingPrinter : public shell::PrintService {
public:
    bool print(const shell::Printout &printout) override;
    bool savePdf(const shell::Printout &printout, const QString &fileName, QString *error) override;
    QString askPdfFileName(QWidget *parent, const QString &suggestedFile) override;
    bool printFile(const QString &pdfFile, const QString &jobName) override;

    QList<QImage> printed;
    QList<shell::Printout> printouts;
    bool fail = false;

    QString pdfFileAnswer;
    QStringList suggestedPdfFiles;    // what the file question offered
    QStringList savedPdfFiles;        // the files written
    QList<shell::Printout> savedPdfs; // what went into them

    QStringList printedFileJobs;    // the job names of the PDF files sent to the queue
    QList<QByteArray> printedFiles; // those files' bytes as they were sent
};

// Installs both doubles for the lifetime of the object and restores the real services after.
class ServiceDoubles {
public:
    ServiceDoubles();
    ~ServiceDoubles();
    RecordingMessages *messages;
    RecordingPrinter *printer;
};

} // namespace testsupport
