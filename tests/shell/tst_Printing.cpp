#include "Doubles.h"
#include "PdfPages.h"
#include "TestRegistry.h"

#include "shell/Appearance.h"
#include "shell/PrintSheets.h"
#include "shell/Printing.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using shell::Printing;
using shell::Printout;
using shell::PrintSheets::Stripe;
using testsupport::PdfPages;

Q_DECLARE_METATYPE(QList<Stripe>)

namespace {

// The real service, with the file question answered by the test.
class PdfIntoFolder : public shell::SystemPrinting {
public:
    explicit PdfIntoFolder(QString answer)
        : m_answer(std::move(answer))
    {}
    QString askPdfFileName(QWidget *, const QString &suggestedFile) override
    {
        suggested = suggestedFile;
        return m_answer;
    }
    QString suggested;

private:
    QString m_answer;
};

// A light blue window of a known size with one line of text at the program's usual size.
class TestWindow : public QWidget {
public:
    TestWindow(int width, int height)
    {
        shell::Appearance::useWindowBackground(this);
        resize(width, height);
        label = new QLabel(QStringLiteral("Sharp printed words"), this);
        label->setFont(shell::Appearance::sansFont(8.25));
        label->move(30, 40);
        label->adjustSize();
    }
    QLabel *label;
};

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        Printing::install(nullptr);
        shell::Messages::install(nullptr);
    }

    void stripes_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<int>>("breaks");
        QTest::addColumn<QList<Stripe>>("expected");
        QTest::newRow("fits on one sheet") << 500 << QList<int>{} << QList<Stripe>{{0, 500}};
        QTest::newRow("exactly one sheet") << 1000 << QList<int>{300} << QList<Stripe>{{0, 1000}};
        QTest::newRow("no break: cut at full sheets")
            << 2500 << QList<int>{} << QList<Stripe>{{0, 1000}, {1000, 2000}, {2000, 2500}};
        QTest::newRow("ends at the last break that fits")
            << 2500 << QList<int>{300, 950, 1020, 1800, 1990} << QList<Stripe>{{0, 950}, {950, 1800}, {1800, 2500}};
        QTest::newRow("unsorted breaks") << 1500 << QList<int>{1200, 700, 400} << QList<Stripe>{{0, 700}, {700, 1500}};
        QTest::newRow("a break right at the sheet's end")
            << 1500 << QList<int>{1000} << QList<Stripe>{{0, 1000}, {1000, 1500}};
        QTest::newRow("a break at the top is no break")
            << 2100 << QList<int>{0, 1000, 1000} << QList<Stripe>{{0, 1000}, {1000, 2000}, {2000, 2100}};
        QTest::newRow("nothing to print") << 0 << QList<int>{} << QList<Stripe>{{0, 0}};
    }
    void stripes()
    {
        QFETCH(int, height);
        QFETCH(QList<int>, breaks);
        QFETCH(QList<Stripe>, expected);
        QCOMPARE(shell::PrintSheets::stripes(height, 1000, breaks), expected);
    }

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
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(documents).isDir())
            documents = QDir::homePath();
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(documents).absoluteFilePath());
    }

    // The PDF holds the window at its own size, its words as text at the size they have
    // on screen.
    void pdfIsTheWindowAtNaturalSizeWithText()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("window"));
        auto service = std::make_unique<PdfIntoFolder>(file);
        PdfIntoFolder *printing = service.get();
        Printing::install(std::move(service));
        TestWindow window(480, 300);

        QVERIFY(Printing::saveAsPdf(Printout(QStringLiteral("Kelvora – Test Window"), &window), nullptr));

        QCOMPARE(QFileInfo(printing->suggested).fileName(), QStringLiteral("Kelvora – Test Window.pdf"));
        const PdfPages pdf(file + QStringLiteral(".pdf"));
        QCOMPARE(pdf.pageCount(), 1);
        QVERIFY2(pdf.text().contains(QStringLiteral("Sharp printed words")), qPrintable(pdf.text()));
        const QRectF printed = pdf.printedArea(1);
        QVERIFY2(qAbs(printed.width() - 5.0) < 0.03, qPrintable(QString::number(printed.width())));
        QVERIFY2(qAbs(printed.height() - 3.125) < 0.03, qPrintable(QString::number(printed.height())));
        const QList<QRectF> sharp = pdf.wordBoxes(1, QStringLiteral("Sharp"));
        QCOMPARE(sharp.size(), 1);
        const double onScreen = window.label->fontMetrics().horizontalAdvance(QStringLiteral("Sharp")) / 96.0;
        QVERIFY2(qAbs(sharp.first().width() - onScreen) < onScreen * 0.15,
                 qPrintable(QStringLiteral("%1 in printed, %2 in on screen").arg(sharp.first().width()).arg(onScreen)));
        QVERIFY(qAbs(sharp.first().left() - printed.left() - (30 / 96.0)) < 0.05);
    }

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
        Printout printout(QStringLiteral("Tall"), &window);
        printout.continued = continued;

        QVERIFY(Printing::saveAsPdf(printout, nullptr));

        const PdfPages pdf(file);
        QCOMPARE(pdf.pageCount(), pages);
        QCOMPARE(pdf.text().contains(QStringLiteral("Bottom words")), continued);
        QVERIFY(pdf.text(1).contains(QStringLiteral("Sharp printed words")));
    }

    void leftOutWidgetsAreNotPrintedAndComeBack()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("buttons.pdf"));
        Printing::install(std::make_unique<PdfIntoFolder>(file));
        TestWindow window(400, 200);
        window.show();
        Printout printout(QStringLiteral("Buttons"), &window);
        printout.leftOut = {window.label};

        QVERIFY(Printing::saveAsPdf(printout, nullptr));

        QVERIFY(!PdfPages(file).text().contains(QStringLiteral("Sharp")));
        QVERIFY(window.label->isVisible());
    }

    void anUnwritableFileIsReported()
    {
        auto messages = std::make_unique<testsupport::RecordingMessages>();
        testsupport::RecordingMessages *shown = messages.get();
        shell::Messages::install(std::move(messages));
        Printing::install(std::make_unique<PdfIntoFolder>(QStringLiteral("/nonexistent-folder/x.pdf")));
        TestWindow window(100, 100);

        QVERIFY(!Printing::saveAsPdf(Printout(QStringLiteral("X"), &window), nullptr));

        QCOMPARE(shown->shown.size(), 1);
        QCOMPARE(shown->last().title, QStringLiteral("Error"));
        QCOMPARE(shown->last().text,
                 QStringLiteral("Error Description: The file /nonexistent-folder/x.pdf could not be written."));
    }
};

KELVORA_TEST(PrintingTest)
#include "tst_Printing.moc"
