/*
 * Tests printing and saving windows as PDF, plus the helper functions that cut a tall page into
 * sheets, name a print job and choose a PDF file name. Each PDF test installs a PdfIntoFolder as
 * the printing service, so the file question returns a path in a temporary folder without a
 * dialog. The test then saves or prints a TestWindow and inspects the resulting file through
 * PdfPages. Services installed with Printing::install and shell::Messages::install stay in place
 * until cleanup removes them after each test function. SilentServer points the print path at a
 * Unix socket that accepts connections but never answers.
 */
#include "DiskFull.h"
#include "Doubles.h"
#include "PdfPages.h"
#include "PinnedRegional.h"
#include "PrintServers.h"
#include "TestRegistry.h"

#include "shell/Appearance.h"
#include "shell/PrintSheets.h"
#include "shell/Printing.h"
#include "store/FaultWords.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using shell::Printing;
using shell::Printout;
using shell::PrintSheets::Stripe;
using testsupport::PdfPages;

// Registers QList<Stripe> with Qt's type system so it can be a QTest data column and be read back
// with QFETCH in stripes().
Q_DECLARE_METATYPE(QList<Stripe>)

namespace {

// The real service, with the file question answered by the test.
class PdfIntoFolder : public shell::SystemPrinting {
public:
    // The answer is returned unchanged for every file question, so each test decides where the PDF
    // lands before it saves.
    explicit PdfIntoFolder(QString answer)
        : m_answer(std::move(answer))
    {}
    // Records the suggested path so a test can check the file name the printing code proposed, and
    // returns the fixed answer instead of asking the user.
    QString askPdfFileName(QWidget *, const QString &suggestedFile) override
    {
        suggested = suggestedFile;
        return m_answer;
    }
    // Holds the last suggestion; empty until askPdfFileName has been called.
    QString suggested;

private:
    QString m_answer;
};

// A light blue window of a known size with one line of text at the program's usual size.
class TestWindow : public QWidget {
public:
    // Sizes are in pixels, and the tests turn them into inches at 96 per inch: 480 x 300 is 5 x
    // 3.125 inches.
    TestWindow(int width, int height)
    {
        // Uses the program's window background, so the printed page is coloured like the real
        // windows.
        shell::Appearance::useWindowBackground(this);
        resize(width, height);
        // The label is a child of the window, so the window deletes it; tests reach it through the
        // public pointer.
        label = new QLabel(QStringLiteral("Sharp printed words"), this);
        // 8.25 points is the size the PDF test compares the printed word width against.
        label->setFont(shell::Appearance::sansFont(8.25));
        label->move(30, 40);
        label->adjustSize();
    }
    // Not owned here; the QWidget parent deletes it.
    QLabel *label;
};

// A print server that takes every connection (the system's listening queue does) and never
// says a word.
class SilentServer {
public:
    // Opens a listening Unix stream socket at the given path and never accepts, so clients connect
    // through the kernel's queue and then wait without any reply.
    explicit SilentServer(const QString &path)
        : m_path(path)
    {
        // SOCK_CLOEXEC keeps the descriptor from passing into any child process that printing
        // might start.
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // Copies at most sun_path's size minus one bytes, so a long path is cut short and the last
        // byte keeps the zero from the value-initialised address.
        std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof address.sun_path - 1));
        // Listening is false if the socket, bind or listen call fails; the test checks it before
        // relying on the server.
        m_listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                      && ::listen(m_fd, 16) == 0;
    }
    // Closing does not remove the socket file, which is deleted along with the test's temporary
    // folder.
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Must be true before CUPS_SERVER is pointed at path(), or the test would not be exercising a
    // silent server.
    bool isListening() const { return m_listening; }
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_listening = false;
};

} // namespace

// Test functions run in declaration order. The data functions feed the test of the same name row
// by row through QFETCH.
class PrintingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function. Installing nullptr drops the PdfIntoFolder and
    // RecordingMessages a test set up, so none of them carries into the next test.
    void cleanup()
    {
        Printing::install(nullptr);
        shell::Messages::install(nullptr);
    }

    // Each case cuts a page of the given height into sheets of 1000, ending a sheet at the lowest
    // allowed break and otherwise cutting at the full sheet height.
    void stripes_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("breaks");
        QTest::addColumn<QList<Stripe>>("expected");
        // A page shorter than a sheet gives one stripe and needs no breaks.
        QTest::newRow("fits on one sheet") << 500 << QList<int>{} << QList<Stripe>{{0, 500}};
        QTest::newRow("exactly one sheet") << 1000 << QList<int>{300} << QList<Stripe>{{0, 1000}};
        QTest::newRow("no break: cut at full sheets")
            << 2500 << QList<int>{} << QList<Stripe>{{0, 1000}, {1000, 2000}, {2000, 2500}};
        // With sheets of 1000: the first sheet ends at 950, the last break at or below 1000. The
        // next limit is 950 + 1000 = 1950, so the sheet ends at 1800. From 1800 the limit 2800
        // passes 2500, so the last stripe ends at the page height.
        QTest::newRow("ends at the last break that fits")
            << 2500 << QList<int>{300, 950, 1020, 1800, 1990} << QList<Stripe>{{0, 950}, {950, 1800}, {1800, 2500}};
        QTest::newRow("unsorted breaks") << 1500 << QList<int>{1200, 700, 400} << QList<Stripe>{{0, 700}, {700, 1500}};
        QTest::newRow("a break right at the sheet's end")
            << 1500 << QList<int>{1000} << QList<Stripe>{{0, 1000}, {1000, 1500}};
        // A break at 0 would give an empty stripe and is ignored. After the first cut at 1000, the
        // duplicate 1000 is no break past the start, so the next stripe is cut at the full sheet
        // height, 2000.
        QTest::newRow("a break at the top is no break")
            << 2100 << QList<int>{0, 1000, 1000} << QList<Stripe>{{0, 1000}, {1000, 2000}, {2000, 2100}};
        // An empty page still gives one empty stripe, so there is always at least one sheet.
        QTest::newRow("nothing to print") << 0 << QList<int>{} << QList<Stripe>{{0, 0}};
    }
    void stripes()
    {
        QFETCH(int, height);
        QFETCH(QList<int>, breaks);
        QFETCH(QList<Stripe>, expected);
        QCOMPARE(shell::PrintSheets::stripes(height, 1000, breaks), expected);
    }

    // The job name is the program's name prefix, a dash, the title and then the subject. Runs of
    // spaces collapse to one, and a subject that is only blank adds nothing.
    void jobName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title and month") << QStringLiteral("Monthly Report") << QStringLiteral("March  2004")
                                         << QStringLiteral("Kelvora – Monthly Report March 2004");
        QTest::newRow("nothing shown") << QStringLiteral("New Record") << QStringLiteral(" ")
                                       << QStringLiteral("Kelvora – New Record");
        QTest::newRow("listing") << QStringLiteral("Real Estate For Rent") << QStringLiteral("No. 7, 12 Oak Street")
                                 << QStringLiteral("Kelvora – Real Estate For Rent No. 7, 12 Oak Street");
    }
    void jobName()
    {
        QFETCH(QString, title);
        QFETCH(QString, subject);
        QFETCH(QString, expected);
        QCOMPARE(Printing::jobName(title, subject), expected);
    }

    // The suggested file must land directly in the documents folder. Slashes, colons and other
    // letters a file name cannot hold become dashes, so no job name can climb to another folder.
    void suggestedPdfFileStaysInDocuments_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << QStringLiteral("Kelvora – Monthly Report March 2004")
                               << QStringLiteral("Kelvora – Monthly Report March 2004.pdf");
        QTest::newRow("slashes of an address")
            << QStringLiteral("Kelvora – Real Estate For Sale No. 3, 12/4 Oak St")
            << QStringLiteral("Kelvora – Real Estate For Sale No. 3, 12-4 Oak St.pdf");
        QTest::newRow("a path climbing out")
            << QStringLiteral("../../etc/passwd") << QStringLiteral("-..-etc-passwd.pdf");
        QTest::newRow("letters a file name cannot hold")
            << QStringLiteral("a:b*c?d\"e<f>g|h\\i") << QStringLiteral("a-b-c-d-e-f-g-h-i.pdf");
    }
    void suggestedPdfFileStaysInDocuments()
    {
        QFETCH(QString, job);
        QFETCH(QString, fileName);
        const QString file = Printing::suggestedPdfFile(job);
        QCOMPARE(QFileInfo(file).fileName(), fileName);
        // Mirrors the fallback the expected path relies on: the home folder when the system has no
        // documents folder.
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(documents).isDir())
            documents = QDir::homePath();
        // Comparing absolute paths means the suggestion stays in that folder, not in a subfolder
        // or above it.
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(documents).absoluteFilePath());
    }

    // The PDF holds the window at its own size, its words as text at the size they have
    // on screen.
    void pdfIsTheWindowAtNaturalSizeWithText()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("window"));
        // The raw pointer is used after install takes ownership. It stays valid until cleanup
        // installs nullptr.
        auto service = std::make_unique<PdfIntoFolder>(file);
        PdfIntoFolder *printing = service.get();
        Printing::install(std::move(service));
        TestWindow window(480, 300);

        // A null parent is passed; no window is needed for saving as a PDF.
        QVERIFY(Printing::saveAsPdf(Printout(QStringLiteral("Kelvora – Test Window"), &window), nullptr));

        // The suggested file name is the printout's job name with ".pdf".
        QCOMPARE(QFileInfo(printing->suggested).fileName(), QStringLiteral("Kelvora – Test Window.pdf"));
        const PdfPages pdf(file + QStringLiteral(".pdf"));
        QCOMPARE(pdf.pageCount(), 1);
        QVERIFY2(pdf.text().contains(QStringLiteral("Sharp printed words")), qPrintable(pdf.text()));
        // At 96 pixels per inch the 480 x 300 window prints as 5 x 3.125 inches, within 0.03 inch;
        // it is printed at its own size, not scaled to the sheet.
        const QRectF printed = pdf.printedArea(1);
        QVERIFY2(qAbs(printed.width() - 5.0) < 0.03, qPrintable(QString::number(printed.width())));
        QVERIFY2(qAbs(printed.height() - 3.125) < 0.03, qPrintable(QString::number(printed.height())));
        const QList<QRectF> sharp = pdf.wordBoxes(1, QStringLiteral("Sharp"));
        QCOMPARE(sharp.size(), 1);
        // The word's on-screen width in inches is the label font's advance in pixels divided by
        // 96. The printed word box must be within 15 percent of it.
        const double onScreen = window.label->fontMetrics().horizontalAdvance(QStringLiteral("Sharp")) / 96.0;
        QVERIFY2(qAbs(sharp.first().width() - onScreen) < onScreen * 0.15,
                 qPrintable(QStringLiteral("%1 in printed, %2 in on screen").arg(sharp.first().width()).arg(onScreen)));
        // The label sits 30 pixels in, so the word starts 30 / 96 = 0.3125 inch from the left of
        // the printed area.
        QVERIFY(qAbs(sharp.first().left() - printed.left() - (30 / 96.0)) < 0.05);
    }

    // The same 1600-pixel window gives two pages when continued and one cut page otherwise.
    void aContinuedPrintoutGoesOnOnFurtherSheetsAnOtherIsCut_data()
    {
        QTest::addColumn<bool>("continued");
        QTest::addColumn<int>("pages");
        QTest::newRow("continued") << true << 2;
        QTest::newRow("cut at one sheet") << false << 1;
    }
    void aContinuedPrintoutGoesOnOnFurtherSheetsAnOtherIsCut()
    {
        QFETCH(bool, continued);
        QFETCH(int, pages);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("tall.pdf"));
        Printing::install(std::make_unique<PdfIntoFolder>(file));
        TestWindow window(400, 1600); // 16.7 inches: more than any sheet, less than two
        auto *last = new QLabel(QStringLiteral("Bottom words"), &window);
        last->move(30, 1500);
        // Printout is a plain value here; the continued flag is set on it before it is passed to
        // saveAsPdf.
        Printout printout(QStringLiteral("Tall"), &window);
        printout.continued = continued;

        QVERIFY(Printing::saveAsPdf(printout, nullptr));

        const PdfPages pdf(file);
        QCOMPARE(pdf.pageCount(), pages);
        // The label at 1500 pixels is only on the second sheet, so its words appear exactly when
        // the printout continues.
        QCOMPARE(pdf.text().contains(QStringLiteral("Bottom words")), continued);
        QVERIFY(pdf.text(1).contains(QStringLiteral("Sharp printed words")));
    }

    // A left-out widget must be absent from the PDF and visible again afterwards.
    void leftOutWidgetsAreNotPrintedAndComeBack()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("buttons.pdf"));
        Printing::install(std::make_unique<PdfIntoFolder>(file));
        TestWindow window(400, 200);
        // The window is shown first, so isVisible can be true after saving; a hidden window's
        // label would never count as visible.
        window.show();
        Printout printout(QStringLiteral("Buttons"), &window);
        printout.leftOut = {window.label};

        QVERIFY(Printing::saveAsPdf(printout, nullptr));

        QVERIFY(!PdfPages(file).text().contains(QStringLiteral("Sharp")));
        QVERIFY(window.label->isVisible());
    }

    // A PDF that cannot be written whole is told, naming the file and the cause, and a file
    // that was there stays as it was.
    void aPdfThatCannotBeWrittenIsToldAndTheOldFileStays_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no such folder") << QStringLiteral("missing/x.pdf") << false << false
                                        << QStringLiteral("No such file or directory.");
        QTest::newRow("full disk, new file")
            << QStringLiteral("x.pdf") << true << false << store::FaultWords::diskFull();
        QTest::newRow("full disk, over a complete file")
            << QStringLiteral("x.pdf") << true << true << store::FaultWords::diskFull();
    }
    void aPdfThatCannotBeWrittenIsToldAndTheOldFileStays()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, diskFull);
        QFETCH(bool, existing);
        QFETCH(QString, cause);
        // Held for the whole test, as are the recording messages and the folder. The error text
        // and the untouched old file are checked with no print server present.
        const testsupport::NoPrintServer noServer;
        auto messages = std::make_unique<testsupport::RecordingMessages>();
        testsupport::RecordingMessages *shown = messages.get();
        shell::Messages::install(std::move(messages));
        QTemporaryDir folder;
        const QString file = folder.filePath(fileName);
        Printing::install(std::make_unique<PdfIntoFolder>(file));
        TestWindow window(480, 300);
        // A known 8000-byte content, so the old file can be compared byte for byte after the
        // failed save.
        const QByteArray complete(8000, 'x');
        if (existing) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(complete) == complete.size());
        }

        {
            // Held in an inner block, so the disk-full condition ends before the folder and
            // message checks that follow.
            std::optional<testsupport::DiskFullAfter> full;
            if (diskFull)
                full.emplace(2000);
            // saveAsPdf must report failure, besides showing the message checked below.
            QVERIFY(!Printing::saveAsPdf(Printout(QStringLiteral("X"), &window), nullptr));
        }

        // Exactly one message: a failing write must not also be reported a second time, for
        // example by a print step.
        QCOMPARE(shown->shown.size(), 1);
        QCOMPARE(shown->last().title, QStringLiteral("Error"));
        QCOMPARE(shown->last().text,
                 QStringLiteral("Error Description: The file %1 cannot be written: %2").arg(file, cause));
        // Hidden files are listed too, so any leftover partial or temporary file would show. Only
        // the old file, or nothing, may remain.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{fileName} : QStringList{});
        if (existing) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), complete);
        }
    }

    // Without a print queue that names its paper, a PDF is on the paper of the user's region.
    void thePaperIsTheRegionsWithoutAQueue_data()
    {
        // Expected paper sizes are in inches: Letter is 8.5 x 11, A4 is about 8.27 x 11.69.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QSizeF>("paper");
        QTest::newRow("United States: Letter") << QLocale(QLocale::English, QLocale::UnitedStates) << QSizeF(8.5, 11);
        QTest::newRow("Germany: A4") << QLocale(QLocale::German, QLocale::Germany) << QSizeF(8.27, 11.69);
    }
    void thePaperIsTheRegionsWithoutAQueue()
    {
        QFETCH(QLocale, locale);
        QFETCH(QSizeF, paper);
        // Pins the region for this test only; the PDF must take its paper from it.
        const testsupport::PinnedRegional regional(locale);
        const testsupport::NoPrintServer noServer;
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("paper.pdf"));
        Printing::install(std::make_unique<PdfIntoFolder>(file));
        TestWindow window(200, 100);

        QVERIFY(Printing::saveAsPdf(Printout(QStringLiteral("Paper"), &window), nullptr));

        // 0.02 inch of tolerance absorbs the rounding of A4's millimetre size to PDF points.
        const QSizeF size = PdfPages(file).paperSize();
        QVERIFY2(qAbs(size.width() - paper.width()) < 0.02 && qAbs(size.height() - paper.height()) < 0.02,
                 qPrintable(QStringLiteral("%1 x %2 in").arg(size.width()).arg(size.height())));
    }

    // A window wider than the paper's printable area is made smaller to fit it, whole.
    void aWindowWiderThanThePaperIsDrawnToFit()
    {
        // Default-constructed here, so the region's paper is used; the checks below expect a
        // printable width of 8.0 inches.
        const testsupport::PinnedRegional regional;
        const testsupport::NoPrintServer noServer;
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("wide.pdf"));
        Printing::install(std::make_unique<PdfIntoFolder>(file));
        TestWindow window(1200, 300); // 12.5 inches
        auto *right = new QLabel(QStringLiteral("Rightmost"), &window);
        // The label sits near the right edge, so its words only appear if the whole width is
        // printed.
        right->move(1100, 40);

        QVERIFY(Printing::saveAsPdf(Printout(QStringLiteral("Wide"), &window), nullptr));

        const PdfPages pdf(file);
        QVERIFY(pdf.text().contains(QStringLiteral("Rightmost")));
        const QRectF printed = pdf.printedArea(1);
        // Scale is 8.0 / 12.5 = 0.64, so the 300-pixel (3.125-inch) height prints as 2.0 inches;
        // both sides shrink by the same factor.
        QVERIFY2(qAbs(printed.width() - 8.0) < 0.05, qPrintable(QString::number(printed.width())));
        QVERIFY2(qAbs(printed.height() - 2.0) < 0.05, qPrintable(QString::number(printed.height())));
    }

    // A printed window shows no text cursor and no focus frame: with the focus in a box, the
    // page is the same as with the window not active.
    void aPrintedWindowShowsNoCursorOrFocusFrame()
    {
        // The comparison between the two renderings only holds if both saves take the same path,
        // so no print server may be present for either.
        const testsupport::NoPrintServer noServer;
        QTemporaryDir folder;
        TestWindow window(300, 120);
        auto *box = new QLineEdit(QStringLiteral("Typed"), &window);
        box->setGeometry(30, 70, 200, 24);
        window.show();
        // The window has to be active before the line edit can hold real focus;
        // qWaitForWindowActive waits for the window system to confirm it.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        // Places the caret inside the text, so a drawn cursor would show among the letters.
        box->setCursorPosition(2);
        QVERIFY(box->hasFocus());
        // Installs a new PdfIntoFolder for each file, because install takes ownership of the
        // service. Renders page 1 at 96 dpi, so both images have the same pixel grid.
        const auto printedPicture = [&](const QString &name) {
            const QString file = folder.filePath(name);
            Printing::install(std::make_unique<PdfIntoFolder>(file));
            // A null image on failure is caught by the isNull check below.
            if (!Printing::saveAsPdf(Printout(name, &window), nullptr))
                return QImage();
            return PdfPages(file).picture(1, 96);
        };

        const QImage focused = printedPicture(QStringLiteral("focused.pdf"));
        QVERIFY(box->hasFocus());
        // Deactivating the window takes focus from the box, which gives the reference page with no
        // focus frame and no cursor.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!box->hasFocus());
        const QImage inactive = printedPicture(QStringLiteral("inactive.pdf"));

        QVERIFY(!focused.isNull());
        // The two images must be identical pixel for pixel, so printing must draw no focus or
        // caret state.
        QCOMPARE(focused, inactive);
    }

    // A print server that takes the connection and never answers: the window is told within
    // seconds that printing failed, and a PDF is still saved, on the region's paper.
    void aSilentPrintServerIsGivenUpOnWithinSeconds()
    {
        // Pins the region, so the PDF saved after the failed print has a known paper width, 8.5
        // inches.
        const testsupport::PinnedRegional regional;
        QTemporaryDir folder;
        // The socket lives in the temporary folder. The server, declared after the folder, is
        // closed before the folder is removed.
        SilentServer server(folder.filePath(QStringLiteral("cups.sock")));
        QVERIFY(server.isListening());
        // Saves the old value; a null result means the variable was unset and is unset again
        // afterwards.
        const QByteArray before = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QFile::encodeName(server.path()));
        auto messages = std::make_unique<testsupport::RecordingMessages>();
        testsupport::RecordingMessages *shown = messages.get();
        shell::Messages::install(std::move(messages));
        const QString file = folder.filePath(QStringLiteral("saved.pdf"));
        Printing::install(std::make_unique<PdfIntoFolder>(file));
        TestWindow window(200, 100);
        window.show();
        int painted = 0;
        // Ticks every 100 ms. A tick is only counted while the event loop keeps running during
        // print and save.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &window, [&] { ++painted; });
        ticker.start(100);

        // restart returns the time of the print call and starts timing the save; both are in whole
        // seconds.
        QElapsedTimer clock;
        clock.start();
        // The window is the parent this time, so any error is shown against it.
        const bool printed = Printing::print(Printout(QStringLiteral("Silent"), &window), &window);
        const qint64 printSeconds = clock.restart() / 1000;
        const bool saved = Printing::saveAsPdf(Printout(QStringLiteral("Silent"), &window), &window);
        const qint64 saveSeconds = clock.elapsed() / 1000;
        // The environment is restored before any check, because a failing QVERIFY returns at once
        // and would leave CUPS_SERVER pointing at the socket.
        before.isNull() ? qunsetenv("CUPS_SERVER") : qputenv("CUPS_SERVER", before);

        QVERIFY(!printed);
        QVERIFY2(printSeconds < 15, qPrintable(QString::number(printSeconds)));
        // More than 10 ticks at 100 ms each means the event loop ran for over a second while
        // printing waited on the server.
        QVERIFY(painted > 10); // the window's own thread went on meanwhile
        QCOMPARE(shown->shown.size(), 1);
        QCOMPARE(shown->last().text, QStringLiteral("There is an error occured when printing!"));
        QCOMPARE(shown->last().title, QStringLiteral("Print Error Occured"));
        QVERIFY(saved);
        QVERIFY2(saveSeconds < 15, qPrintable(QString::number(saveSeconds)));
        // The save falls back to the pinned region's Letter paper, since the silent server names
        // none.
        QVERIFY(qAbs(PdfPages(file).paperSize().width() - 8.5) < 0.02);
    }
};

KELVORA_TEST(PrintingTest)
#include "tst_Printing.moc"
