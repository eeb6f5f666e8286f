/*
 * Prints from every window that prints through the program's real print path into a private CUPS
 * scheduler, and checks the PDFs written by that scheduler's cups-pdf default queue. Each test
 * builds its data in a fresh ProgramFolder, swaps only the message service for a recorder, shows
 * the window and hands the print call to printedPdf. printedPdf waits for the queue to go idle and
 * picks out the one new PDF. PdfPages then gives the page count, the text and the printed area,
 * and the area is compared in inches against the window's size at 96 layout pixels to the inch.
 * The scheduler starts once for the whole class. init reopens the queue before each test, because
 * the refusal test leaves it rejecting jobs or disabled.
 */
#include "CupsScheduler.h"
#include "DiskFull.h"
#include "Doubles.h"
#include "PdfPages.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "brochure/Brochure.h"
#include "browse/CustomerInformations.h"
#include "browse/ListingBrowser.h"
#include "pictures/PrintPage.h"
#include "records/NewRecord.h"
#include "report/MonthlyReportPrintPage.h"
#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "shell/Printing.h"
#include "shell/Regional.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <optional>

using shell::Appearance::twips;
using store::Money;
using testsupport::CupsScheduler;
using testsupport::PdfPages;
using testsupport::ProgramFolder;
using testsupport::RecordingMessages;
namespace ui = testsupport::ui;

namespace {

// Upper bound on how long printedPdf waits for the queue to empty. On a timeout the test fails
// with the scheduler's log instead of hanging.
constexpr int JobSeconds = 120;
constexpr double Inch = 96.0;      // layout pixels to the inch
constexpr double Tolerance = 0.04; // inches: a little more than one pixel each side

// The message double alone: printing stays the real service.
class RecordedMessages {
public:
    // After the move, the recorder is owned by shell::Messages, and recorded is a plain pointer
    // into it that stays valid until the destructor installs nullptr. Each test declares this
    // before its windows, so those windows are destroyed while the recorder is still installed.
    RecordedMessages()
    {
        auto messages = std::make_unique<RecordingMessages>();
        recorded = messages.get();
        shell::Messages::install(std::move(messages));
    }
    ~RecordedMessages() { shell::Messages::install(nullptr); }
    RecordingMessages *recorded;
};

QString describe(const QRectF &area)
{
    // Failure text for the size checks, in the inches PdfPages reports, for example "5.02 x 3.75
    // in at 0.5, 0.5".
    return QStringLiteral("%1 x %2 in at %3, %4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
}

bool sameSize(const QRectF &printed, const QSizeF &inches)
{
    // Width and height are checked separately, each against Tolerance. A 5 × 3.75 in window
    // printed as 5.03 × 3.72 in passes, while 5.05 × 3.75 in fails.
    return qAbs(printed.width() - inches.width()) < Tolerance && qAbs(printed.height() - inches.height()) < Tolerance;
}

QSizeF inchesOf(const QSize &pixels)
{
    // A window of 480 × 360 pixels gives 5 × 3.75 in, the size each window-printing test expects
    // its printed area to have.
    return QSizeF(pixels.width() / Inch, pixels.height() / Inch);
}

} // namespace

// Prints from every window that prints through a CUPS scheduler of the test's own with a
// cups-pdf queue as its default, and reads the PDFs the queue writes.
class RealPrintingTest : public QObject {
    Q_OBJECT

    CupsScheduler m_cups;
    const testsupport::PinnedRegional m_regional;

    // Runs `print` and returns the one PDF the queue wrote for it; empty on failure.
    QString printedPdf(const std::function<void()> &print)
    {
        // Snapshot taken before printing, so only the files this job adds are counted; PDFs from
        // earlier tests stay in the queue's folder.
        const QStringList before = m_cups.pdfFiles();
        print();
        if (!m_cups.waitUntilIdle(JobSeconds)) {
            qWarning("the queue did not finish within %d s: %s", JobSeconds, qPrintable(m_cups.log()));
            return {};
        }
        // removeAll drops every copy of each earlier name, leaving only the new files. Exactly one
        // is required, so a job split in two and a print that reached no queue both return empty
        // and log the scheduler's output.
        QStringList added = m_cups.pdfFiles();
        for (const QString &file : before)
            added.removeAll(file);
        if (added.size() != 1) {
            qWarning("the queue wrote %lld files: %s", qlonglong(added.size()), qPrintable(m_cups.log()));
            return {};
        }
        return added.first();
    }

private slots:
    void initTestCase()
    {
        QString error;
        // A scheduler that cannot start ends the whole class. The class is skipped when the error
        // says root is needed and fails for any other reason.
        if (!m_cups.start(&error)) {
            if (error.contains(QLatin1String("needs root")))
                QSKIP(qPrintable(error));
            QFAIL(qPrintable(error));
        }
    }

    void cleanupTestCase() { m_cups.stop(); }

    void init()
    {
        // Reopens the queue before every test, since aRefusedOrStoppedQueueIsReported leaves it
        // rejecting jobs or disabled. The results are ignored because the queue is usually open
        // already.
        m_cups.run(QStringLiteral("cupsaccept"), {m_cups.queue()});
        m_cups.run(QStringLiteral("cupsenable"), {m_cups.queue()});
    }

    void customerCard()
    {
        ProgramFolder folder;
        const qint64 estate = folder.addListing();
        RecordedMessages messages;
        CustomerInformations card(estate, nullptr);
        card.show();

        const QString file = printedPdf([&] { card.printCard(); });
        // Nothing may be shown to the user; a message here means printing failed, even if a file
        // appeared.
        QVERIFY(messages.recorded->isEmpty());
        QVERIFY2(!file.isEmpty(), qPrintable(m_cups.log()));

        // The queue lists the job under a fixed prefix, the window's caption and the customer's
        // name.
        QCOMPARE(m_cups.lastJobTitle(), QStringLiteral("Kelvora – Customer Informations John Smith"));
        const PdfPages pdf(file);
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text();
        // The words are found by text extraction, so the card must be printed as text and not as a
        // picture of the window.
        for (const char *shown : {"Customer Informations", "Firstname :", "John", "Smith", "4 Elm Road", "555-0102"})
            QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
        const QRectF printed = pdf.printedArea(1);
        // The card prints at its natural size: the area covered on page 1 equals the window's size
        // in inches, within Tolerance.
        QVERIFY2(sameSize(printed, inchesOf(card.size())), qPrintable(describe(printed)));
    }

    void listingBrowsers_data()
    {
        QTest::addColumn<bool>("forRent");
        // Both rows run the same body; only the listing's type and the browser that opens differ.
        QTest::newRow("for rent") << true;
        QTest::newRow("for sale") << false;
    }
    void listingBrowsers()
    {
        QFETCH(bool, forRent);
        ProgramFolder folder;
        testsupport::EstateRow row;
        row.type = forRent ? QStringLiteral("For Rent") : QStringLiteral("For Sale");
        row.address = QStringLiteral("27 Lighthouse Road");
        const qint64 estate = folder.addListing(row);
        RecordedMessages messages;
        // Each browser comes from its factory and is owned here, so it is deleted at the end of
        // the row.
        std::unique_ptr<ListingBrowser> window(forRent ? ListingBrowser::forRent(nullptr)
                                                       : ListingBrowser::forSale(nullptr));
        window->show();

        const QString file = printedPdf([&] { window->print(); });
        QVERIFY(messages.recorded->isEmpty());
        QVERIFY2(!file.isEmpty(), qPrintable(m_cups.log()));

        // The title carries the browser's caption and the id that addListing returned. With id 1
        // it reads "<prefix> – <caption> No. 1, 27 Lighthouse Road".
        QCOMPARE(m_cups.lastJobTitle(),
                 QStringLiteral("Kelvora – %1 No. %2, 27 Lighthouse Road").arg(window->windowTitle()).arg(estate));
        const PdfPages pdf(file);
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text();
        // The last text checks that the price is printed formatted as money, with a thousands
        // separator and two decimals.
        for (const QString &shown : {QStringLiteral("Estate Id:"), QStringLiteral("27 Lighthouse Road"),
                                     QStringLiteral("Three bedrooms"), QStringLiteral("$1,500.00")})
            QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" in ") + text));
        const QRectF printed = pdf.printedArea(1);
        QVERIFY2(sameSize(printed, inchesOf(window->size())), qPrintable(describe(printed)));
    }

    void newRecord()
    {
        ProgramFolder folder;
        RecordedMessages messages;
        NewRecord window(nullptr);
        window.show();
        KELVORA_REQUIRE_CHILD(QLineEdit, firstName, window, QStringLiteral("txtIsim"));
        KELVORA_REQUIRE_CHILD(QLineEdit, estateAddress, window, QStringLiteral("txtEmlakAdres"));
        // keyClicks types as a user would, so the window's edit handlers run and the job title
        // picks up the typed address.
        QTest::keyClicks(firstName, QStringLiteral("Maria"));
        QTest::keyClicks(estateAddress, QStringLiteral("7 Harbour Lane"));

        const QString file = printedPdf([&] { window.printNewRecord(); });
        QVERIFY(messages.recorded->isEmpty());
        QVERIFY2(!file.isEmpty(), qPrintable(m_cups.log()));

        QCOMPARE(m_cups.lastJobTitle(), QStringLiteral("Kelvora – New Record 7 Harbour Lane"));
        const PdfPages pdf(file);
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text();
        for (const QString &shown :
             {QStringLiteral("Maria"), QStringLiteral("7 Harbour Lane"), QStringLiteral("Price")})
            QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" in ") + text));
        QVERIFY2(sameSize(pdf.printedArea(1), inchesOf(window.size())), qPrintable(describe(pdf.printedArea(1))));
    }

    // A picture the size of the page's picture box prints over the whole box: 7.4 inches wide.
    void picturePage()
    {
        ProgramFolder folder;
        // The picture is built in pixels from the box's own twips, so fitting it into the box
        // needs no scaling. The solid fill makes the printed area the picture itself.
        QImage picture(twips(10665), twips(10155), QImage::Format_RGB32);
        picture.fill(QColor(30, 90, 160));
        QVERIFY(picture.save(folder.picturesFolder() + QStringLiteral("/box.png")));
        RecordedMessages messages;
        PrintPage page(QStringLiteral("box.png"), nullptr);
        QVERIFY(QTest::qWaitFor([&] { return page.hasPicture(); }, 30000)); // read off the window's thread

        const QString file = printedPdf([&] { page.printPage(); });
        QVERIFY(messages.recorded->isEmpty());
        QVERIFY2(!file.isEmpty(), qPrintable(m_cups.log()));

        QCOMPARE(m_cups.lastJobTitle(), QStringLiteral("Kelvora – Real Estate Picture box.png"));
        const PdfPages pdf(file);
        QCOMPARE(pdf.pageCount(), 1);
        const QRectF printed = pdf.printedArea(1);
        // At 1440 twips to the inch, 10665 twips is 7.41 in wide and 10155 twips is 7.05 in high.
        QVERIFY2(sameSize(printed, QSizeF(10665 / 1440.0, 10155 / 1440.0)), qPrintable(describe(printed)));
    }

    void shortMonthlyReport()
    {
        ProgramFolder folder;
        folder.addReportEntry(QDate(2004, 3, 5), QStringLiteral("For Rent"), Money::fromUnits(1200),
                              QStringLiteral("3 Quiet Court"));
        folder.addReportEntry(QDate(2004, 3, 9), QStringLiteral("For Sale"), Money::fromUnits(98000),
                              QStringLiteral("8 Busy Avenue"));
        RecordedMessages messages;
        // The month is passed with its trailing space, as the window receives it; the job title
        // below still reads "March 2004" with a single space.
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2004"), nullptr);
        page.show();

        const QString file = printedPdf([&] { page.printReport(); });
        QVERIFY(messages.recorded->isEmpty());
        QVERIFY2(!file.isEmpty(), qPrintable(m_cups.log()));
        // The report window is hidden once printing is done.
        QVERIFY(!page.isVisible());

        QCOMPARE(m_cups.lastJobTitle(), QStringLiteral("Kelvora – Monthly Report March 2004"));
        const PdfPages pdf(file);
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = pdf.text();
        // $99,200.00 is the month's total: 1,200 + 98,000.
        for (const QString &shown :
             {QStringLiteral("Real Estate March Report"), QStringLiteral("Rented Real Estate"),
              QStringLiteral("3 Quiet Court"), QStringLiteral("8 Busy Avenue"), QStringLiteral("$99,200.00")})
            QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" in ") + text));
        // The window's own Print Report button must not appear on the page.
        QVERIFY(!text.contains(QStringLiteral("Print Report")));
        // From the left of the section captions to the right of the date: 7.5 inches, as
        // laid out, whatever the screen.
        const QRectF printed = pdf.printedArea(1);
        // (11055 − 240) / 1440 = 7.51 in, with 0.1 in allowed either way, which is wider than
        // Tolerance.
        QVERIFY2(qAbs(printed.width() - (11055 - 240) / 1440.0) < 0.1, qPrintable(describe(printed)));
        const QList<QRectF> title = pdf.wordBoxes(1, QStringLiteral("Report"));
        QVERIFY(!title.isEmpty());
        // Word boxes are in inches, and 24 points is 0.33 in, so a height above 0.3 in rules out
        // the body text size.
        QVERIFY2(title.first().height() > 0.3, "the title is 24 points");
    }

    // A month of more entries than a sheet holds goes on on further sheets: every entry is
    // printed once, whole, and the totals come last.
    void longMonthlyReport()
    {
        ProgramFolder folder;
        // 90 entries cannot fit on one sheet. The dates cycle through March 1 to 28, each entry
        // with i % 3 == 0 is for sale, and the amounts run from 1000 to 1089, so the total is 90 ×
        // 1000 + 4005 = 94,005.
        constexpr int Entries = 90;
        qint64 total = 0;
        for (int i = 0; i < Entries; ++i) {
            folder.addReportEntry(QDate(2004, 3, 1 + i % 28),
                                  i % 3 ? QStringLiteral("For Rent") : QStringLiteral("For Sale"),
                                  Money::fromUnits(1000 + i), QStringLiteral("Entry%1 Street").arg(i));
            total += 1000 + i;
        }
        RecordedMessages messages;
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2004"), nullptr);
        page.show();

        const QString file = printedPdf([&] { page.printReport(); });
        QVERIFY(messages.recorded->isEmpty());
        QVERIFY2(!file.isEmpty(), qPrintable(m_cups.log()));

        const PdfPages pdf(file);
        const int pages = pdf.pageCount();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        const QString text = pdf.text();
        for (int i = 0; i < Entries; ++i)
            QVERIFY2(text.count(QStringLiteral("Entry%1 Street").arg(i)) == 1, qPrintable(text));
        // Formatted with the program's own currency text, so the check follows the pinned regional
        // format.
        const QString summary = shell::Regional::currencyText(Money::fromUnits(total));
        QVERIFY2(pdf.text(pages).contains(summary), qPrintable(pdf.text(pages)));
        QVERIFY(pdf.text(pages).contains(QStringLiteral("March Total:")));
        // The summary belongs on the last sheet only, so page 1 must not carry it.
        QVERIFY(!pdf.text(1).contains(QStringLiteral("Monthly Summary")));
    }

    // A job is on the queue's default paper, the window at its natural size on it.
    void brochure()
    {
        ProgramFolder folder;
        const qint64 first = folder.addListing();
        testsupport::EstateRow flat;
        flat.address = QStringLiteral("4 Harbour Lane");
        const qint64 second = folder.addListing(flat);
        RecordedMessages messages;
        // Two listings make a two-page job, one page per listing in the order given. The first
        // listing has the default row's address.
        Brochure window({first, second});
        window.show();

        bool printed = false;
        // print() reports success itself, so both its result and the PDF are checked.
        const QString file = printedPdf([&] { printed = window.print(); });
        QVERIFY(printed);
        QVERIFY(messages.recorded->isEmpty());
        QVERIFY2(!file.isEmpty(), qPrintable(m_cups.log()));

        QCOMPARE(m_cups.lastJobTitle(), QStringLiteral("Kelvora – Brochure 2 listings"));
        const PdfPages pdf(file);
        QCOMPARE(pdf.pageCount(), 2);
        QVERIFY2(pdf.text(1).contains(QStringLiteral("12 Oak Street")), qPrintable(pdf.text(1)));
        QVERIFY2(pdf.text(2).contains(QStringLiteral("4 Harbour Lane")), qPrintable(pdf.text(2)));
    }

    void thePaperIsTheQueuesDefault_data()
    {
        QTest::addColumn<QString>("pageSize");
        QTest::addColumn<QSizeF>("paper");
        QTest::newRow("Letter") << QStringLiteral("Letter") << QSizeF(8.5, 11);
        QTest::newRow("A4") << QStringLiteral("A4") << QSizeF(8.27, 11.69); // the model's own, left for the rest
    }
    void thePaperIsTheQueuesDefault()
    {
        QFETCH(QString, pageSize);
        QFETCH(QSizeF, paper);
        QString output;
        // The paper is set on the queue and not in the program, so the PDF's page size shows that
        // the job took the queue's default.
        QVERIFY2(m_cups.setDefaultPaper(pageSize, &output), qPrintable(output));
        ProgramFolder folder;
        const qint64 estate = folder.addListing();
        RecordedMessages messages;
        CustomerInformations card(estate, nullptr);
        card.show();

        const QString file = printedPdf([&] { card.printCard(); });
        QVERIFY(messages.recorded->isEmpty());
        QVERIFY2(!file.isEmpty(), qPrintable(m_cups.log()));

        const PdfPages pdf(file);
        const QSizeF size = pdf.paperSize();
        // 0.02 in tolerance, because A4 is 210 × 297 mm, which is 8.268 × 11.693 in.
        QVERIFY2(qAbs(size.width() - paper.width()) < 0.02 && qAbs(size.height() - paper.height()) < 0.02,
                 qPrintable(QStringLiteral("%1 x %2 in").arg(size.width()).arg(size.height())));
        // The card keeps its natural size on either paper; it is not scaled to fill the sheet.
        QVERIFY2(sameSize(pdf.printedArea(1), inchesOf(card.size())), qPrintable(describe(pdf.printedArea(1))));
    }

    // A queue that refuses jobs or is stopped gets nothing, nor does any queue when the job's
    // file cannot be written whole (a full temporary folder), and the user is told.
    void aRefusedOrStoppedQueueIsReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("not accepting jobs") << QStringLiteral("cupsreject");
        QTest::newRow("stopped") << QStringLiteral("cupsdisable");
        // An empty command marks the disk-full row, for which no queue command is run.
        QTest::newRow("full temporary folder") << QString();
    }
    void aRefusedOrStoppedQueueIsReported()
    {
        QFETCH(QString, command);
        ProgramFolder folder;
        const qint64 estate = folder.addListing();
        folder.addReportEntry(QDate(2004, 3, 5), QStringLiteral("For Rent"), Money::fromUnits(1200));
        if (!command.isEmpty())
            QVERIFY(m_cups.run(command, {m_cups.queue()}));
        // Counted after the queue is closed and before printing, so unchanged counts afterwards
        // show that no job arrived and no file was written.
        const int jobs = m_cups.jobCount();
        const int files = int(m_cups.pdfFiles().size());
        RecordedMessages messages;
        CustomerInformations card(estate, nullptr);
        card.show();
        // Three windows with three separate print paths; each must report its own failure.
        MonthlyReportPrintPage page(QStringLiteral("March "), QStringLiteral("2004"), nullptr);
        page.show();
        Brochure brochure({estate});
        brochure.show();

        {
            // The optional confines the disk-full condition to this block, so it ends before the
            // queue is counted again.
            std::optional<testsupport::DiskFullAfter> full;
            if (command.isEmpty())
                full.emplace(2000); // the scheduler, started before, writes on
            card.printCard();
            page.printReport();
            // Brochure::print returns false on failure; the other two show their failure only as a
            // message.
            QVERIFY(!brochure.print());
        }

        // One message for each print attempt, all three with the same text and title.
        QCOMPARE(messages.recorded->shown.size(), 3);
        for (const testsupport::ShownMessage &shown : messages.recorded->shown) {
            QCOMPARE(shown.text, QStringLiteral("There is an error occured when printing!"));
            QCOMPARE(shown.title, QStringLiteral("Print Error Occured"));
        }
        // A failed print leaves the windows open, whereas the report window is hidden after a
        // successful print.
        QVERIFY(card.isVisible());
        QVERIFY(page.isVisible());
        QCOMPARE(m_cups.jobCount(), jobs);
        QCOMPARE(int(m_cups.pdfFiles().size()), files);
    }
};

KELVORA_TEST(RealPrintingTest)
#include "tst_RealPrinting.moc"
