/*
 * Test doubles for the shell's message and print services. Each call is appended to public lists
 * that a test reads afterwards. Answers come from a script or from a fail flag. ServiceDoubles
 * puts both doubles into the shell and takes them out again.
 */
#include "Doubles.h"

#include "shell/PrintSheets.h"

#include <QFile>
#include <memory>

namespace testsupport {

shell::Answer RecordingMessages::ask(QWidget *, const QString &text, const QString &title, shell::Buttons buttons)
{
    shown.append({text, title, buttons});
    // The box is recorded before the callback runs, so the callback already finds it as
    // shown.constLast().
    if (onShow)
        onShow(shown.constLast());
    if (!answers.isEmpty())
        return answers.takeFirst();
    // Once the script is used up, an OK-only box answers Ok and every other set of buttons answers
    // Cancel.
    return buttons == shell::Buttons::Ok ? shell::Answer::Ok : shell::Answer::Cancel;
}

bool RecordingPrinter::print(const shell::Printout &printout)
{
    if (fail)
        return false;
    // Nothing is appended on failure, so printed and printouts stay the same length here, and
    // index i of one matches index i of the other.
    printed.append(shell::PrintSheets::image(printout));
    printouts.append(printout);
    return true;
}

bool RecordingPrinter::savePdf(const shell::Printout &printout, const QString &fileName, QString *error)
{
    if (fail) {
        if (error)
            *error = QStringLiteral("The file %1 could not be written.").arg(fileName);
        return false;
    }
    savedPdfFiles.append(fileName);
    savedPdfs.append(printout);
    return true;
}

bool RecordingPrinter::printFile(const QString &pdfFile, const QString &jobName)
{
    if (fail)
        return false;
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    printedFileJobs.append(jobName);
    printedFiles.append(file.readAll());
    return true;
}

QString RecordingPrinter::askPdfFileName(QWidget *, const QString &suggestedFile)
{
    suggestedPdfFiles.append(suggestedFile);
    return pdfFileAnswer;
}

ServiceDoubles::ServiceDoubles()
{
    auto m = std::make_unique<RecordingMessages>();
    auto p = std::make_unique<RecordingPrinter>();
    // The raw pointers are taken before the unique_ptrs move into install; after the move, m and p
    // are empty.
    messages = m.get();
    printer = p.get();
    shell::Messages::install(std::move(m));
    shell::Printing::install(std::move(p));
}

ServiceDoubles::~ServiceDoubles()
{
    shell::Messages::install(nullptr);
    shell::Printing::install(nullptr);
}

} // namespace testsupport
