#pragma once

#include "shell/ScreenFit.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;

namespace shell {

// What a window puts on paper: a part of one of its widgets, drawn as shown at its natural
// size (96 pixels, 1,440 twips, to the inch), cut into sheets.
struct Printout {
    Printout() = default;
    Printout(const QString &name, QWidget *widget, const QRect &part = QRect())
        : jobName(name)
        , source(ScreenFit::form(widget))
        , area(part)
    {}

    QString jobName;          // as the print queue lists it
    QPointer<QWidget> source; // drawn with its children, as shown
    QRect area;               // the part of `source` that prints; empty: all of it
    bool continued = false;   // higher than a sheet: goes on on further sheets; else cut at one
    QList<int> sheetBreaks;   // heights in `area` where a continued sheet may end, between two lines
    QList<QWidget *> leftOut; // hidden while the pages are drawn, then shown as they were
    // A continued printout of several sheets: what a sheet after the first shows above its
    // part (the title, a section's name, its column headers), `headingHeight` high, given
    // the part's top; and "Page N of M" at the foot of every sheet.
    std::function<QWidget *(int top)> continuationHeading;
    int headingHeight = 0;
};

// Puts printouts on the default printer or into PDF files. Window tests install a
// recording double; the program uses SystemPrinting.
class PrintService {
public:
    virtual ~PrintService() = default;
    // False when the printout did not reach the default printer's queue.
    virtual bool print(const Printout &printout) = 0;
    // Writes the same pages as print() into a PDF file; false with the reason when it cannot.
    virtual bool savePdf(const Printout &printout, const QString &fileName, QString *error) = 0;
    // Where to save a PDF; empty when the user cancels.
    virtual QString askPdfFileName(QWidget *parent, const QString &suggestedFile) = 0;
    // Sends a PDF file made elsewhere to the default printer's queue as one job named
    // `jobName`; false when it did not reach the queue.
    virtual bool printFile(const QString &pdfFile, const QString &jobName) = 0;
};

// The real service: the default CUPS queue, Qt's PDF engine, a file dialog.
class SystemPrinting : public PrintService {
public:
    bool print(const Printout &printout) override;
    bool savePdf(const Printout &printout, const QString &fileName, QString *error) override;
    QString askPdfFileName(QWidget *parent, const QString &suggestedFile) override;
    bool printFile(const QString &pdfFile, const QString &jobName) override;
};

class Printing {
public:
    // "Kelvora – " + the window's title, then what it shows when there is something.
    static QString jobName(const QString &windowTitle, const QString &subject = QString());
    // The PDF file a job is offered as: its name, made safe for a file name, in the user's
    // documents folder.
    static QString suggestedPdfFile(const QString &jobName);

    // Prints; on failure shows "There is an error occured when printing!" titled
    // "Print Error Occured". Returns whether it printed.
    static bool print(const Printout &printout, QWidget *parent);
    static void reportFailure(QWidget *parent = nullptr);

    // Asks for a file and writes the printout into it as a PDF; a failure is shown. False
    // when cancelled or failed.
    static bool saveAsPdf(const Printout &printout, QWidget *parent);
    // "Save as PDF…" (the action "actSaveAsPdf", a child of the print button) on the print
    // button's context menu and Ctrl+Shift+P in its window, both running `save`. The context
    // menu lists every action that is a child of the button, in the order they were made.
    static QAction *offerPdf(QWidget *window, QWidget *printButton, std::function<void()> save);

    static void install(std::unique_ptr<PrintService> service);
    static PrintService &service();
};

} // namespace shell
