/*
 * Checks the PDF that Brochure::write makes by reading it back through PdfPages: page count, page
 * text and its order, paper size, margins and embedded images. Each test sets up a ProgramFolder,
 * stores listings, agency details and picture files in it, writes the brochure into a
 * QTemporaryDir and inspects the result. A PinnedRegional member holds the date for the whole
 * class, so the "Made on" line always shows the same day, and one test pins a locale of its own to
 * choose the paper. The helpers at the top build rows, check word order and make a grainy photo
 * that compresses like a real one.
 */
#include "../pictures/PictureFiles.h"
#include "Doubles.h"
#include "PdfPages.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "TestRegistry.h"

#include "brochure/Brochure.h"
#include "shell/Regional.h"
#include "store/AgencyDetails.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using testsupport::EstateRow;
using testsupport::PdfPages;
using testsupport::ProgramFolder;

namespace {

// The date the tests pin the region to; the footer's "Made on" text is expected to show this date
// as formatted by shell::Regional::shortDate.
const QDate Today(2005, 4, 9);

// Agency details with name, address, phone, email and web filled in and an empty logo; the first
// tests look for each of these texts in the page header and footer.
store::AgencyDetails agency()
{
    return {QStringLiteral("Bosphorus Homes"),       QStringLiteral("21 Harbour Lane, Kadıköy, İstanbul"),
            QStringLiteral("+90 216 555 0100"),      QStringLiteral("office@bosphorus.example"),
            QStringLiteral("www.bosphorus.example"), QByteArray()};
}

// Builds a listing row for ProgramFolder::addListing; the price is given in whole units and passed
// through store::Money, so 250000 is expected to print as "$250,000.00".
EstateRow estate(const QString &type, const QString &address, qint64 price, const QString &details)
{
    EstateRow row;
    row.type = type;
    row.address = address;
    row.price = store::Money::fromUnits(price).toColumn();
    row.details = details;
    return row;
}

// Makes the brochure of the estates into a file of the folder; the file's path.
QString brochureOf(const QTemporaryDir &out, const QList<qint64> &estates)
{
    const QString file = out.filePath(QStringLiteral("brochure.pdf"));
    if (!Brochure::write(estates, file))
        qFatal("the brochure was not written");
    return file;
}

// Whether `words` stand in `text` in this order, ligatures ("ﬁ") read as their letters.
bool inOrder(const QString &pageText, const QStringList &words, QString *missing)
{
    // NFKC folds compatibility characters, so a "ﬁ" ligature taken from the PDF becomes "f"
    // followed by "i" and plain words still match.
    const QString text = pageText.normalized(QString::NormalizationForm_KC);
    qsizetype at = 0;
    for (const QString &word : words) {
        const qsizetype found = text.indexOf(word, at);
        if (found < 0) {
            *missing = QStringLiteral("\"%1\" is missing from or out of order in:\n%2").arg(word, text);
            return false;
        }
        // The search for the next word starts just after the end of this match, so a word that
        // should appear twice has to be found twice, in order.
        at = found + word.size();
    }
    return true;
}

// A photo as a camera makes it: soft shades with grain, which compresses as photos do.
QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on every run, so the encoded size that
    // fourLargePhotosMakeASmallFile checks stays stable.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int grain = int(random.bounded(24));
            // Red rises from left to right and green from top to bottom, with up to 23 of grain
            // added. For a width of 6000, at x = 3000 the red is 127 plus grain. Near the right
            // edge 254 + 23 = 277 wraps through & 0xff to 21, so a few edge pixels turn dark.
            line[x] = qRgb((x * 255 / size.width() + grain) & 0xff, (y * 255 / size.height() + grain) & 0xff,
                           (128 + grain) & 0xff);
        }
    }
    return image;
}

} // namespace

class BrochurePdfTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{Today};

private slots:
    // Two listings should give two pages, one per listing, each headed by the agency and ending
    // with its footer.
    void eachListingIsOnePageWithItsTextsInOrder()
    {
        ProgramFolder folder;
        store::AgencyDetails::save(agency());
        const qint64 house = folder.addListing(estate(QStringLiteral("For Sale"), QStringLiteral("12 Oak Street"),
                                                      250000, QStringLiteral("Three bedrooms")));
        const qint64 flat = folder.addListing(estate(QStringLiteral("For Rent"), QStringLiteral("4 Elm Road"), 1500,
                                                     QStringLiteral("Sea view, top floor")));
        const QTemporaryDir out;
        const PdfPages pdf(brochureOf(out, {house, flat}));

        QCOMPARE(pdf.pageCount(), 2);
        // The expected date is formatted by the same regional code the brochure uses, so the test
        // does not depend on the date format.
        const QString date = shell::Regional::shortDate(Today);
        QString missing;
        QVERIFY2(
            inOrder(pdf.text(1),
                    {QStringLiteral("Bosphorus Homes"), QStringLiteral("21 Harbour Lane"),
                     QStringLiteral("office@bosphorus.example"), QStringLiteral("For Sale"),
                     QStringLiteral("12 Oak Street"), QStringLiteral("Austin, Texas"), QStringLiteral("$250,000.00"),
                     QStringLiteral("Three bedrooms"), QStringLiteral("Estate No. %1").arg(house),
                     QStringLiteral("+90 216 555 0100"), QStringLiteral("Made on %1").arg(date)},
                    &missing),
            qPrintable(missing));
        QVERIFY2(inOrder(pdf.text(2),
                         {QStringLiteral("Bosphorus Homes"), QStringLiteral("For Rent"), QStringLiteral("4 Elm Road"),
                          QStringLiteral("$1,500.00"), QStringLiteral("Sea view, top floor"),
                          QStringLiteral("Estate No. %1").arg(flat)},
                         &missing),
                 qPrintable(missing));
        // Guards against the first listing's text spilling onto the second page.
        QVERIFY(!pdf.text(2).contains(QStringLiteral("12 Oak Street")));
    }

    void withoutAgencyDetailsThereIsNoHeader()
    {
        // No agency details are saved here, so the page is expected to start with the listing's
        // type and end with the date line.
        ProgramFolder folder;
        const qint64 house = folder.addListing();
        const QTemporaryDir out;
        const QString text = PdfPages(brochureOf(out, {house})).text(1).trimmed();

        QVERIFY2(text.startsWith(QStringLiteral("For Sale")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("Made on %1").arg(shell::Regional::shortDate(Today))), qPrintable(text));
    }

    void paperFollowsTheRegion_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QSizeF>("inches");
        // A US locale expects Letter paper, 8.5 by 11 inches. A4 is 210 by 297 mm, which is about
        // 8.268 by 11.693 inches, so 8.27 by 11.69 falls inside the 0.02 inch tolerance below.
        QTest::newRow("en_US: Letter") << QLocale(QLocale::English, QLocale::UnitedStates) << QSizeF(8.5, 11);
        QTest::newRow("en_GB: A4") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QSizeF(8.27, 11.69);
        QTest::newRow("de_DE: A4") << QLocale(QLocale::German, QLocale::Germany) << QSizeF(8.27, 11.69);
    }
    void paperFollowsTheRegion()
    {
        QFETCH(QLocale, locale);
        QFETCH(QSizeF, inches);
        // This local PinnedRegional sets the row's locale on top of the class member for the
        // length of this test.
        const testsupport::PinnedRegional region(locale, Today);
        ProgramFolder folder;
        const qint64 house = folder.addListing();
        const QTemporaryDir out;
        const QSizeF paper = PdfPages(brochureOf(out, {house})).paperSize();

        QVERIFY2(qAbs(paper.width() - inches.width()) < 0.02 && qAbs(paper.height() - inches.height()) < 0.02,
                 qPrintable(QStringLiteral("%1 x %2 in").arg(paper.width()).arg(paper.height())));
    }

    // Long texts wrap within the page; a word longer than a line is broken, never cut.
    void longTextsWrapAndNothingIsCut()
    {
        ProgramFolder folder;
        // A name with no spaces cannot be wrapped at a space, so the brochure has to break it
        // inside the word.
        const QString longName = QStringLiteral("Wonderfullylongagencynamewithoutanyspacesatalltotest12345");
        const QString longAddress = QString(QStringLiteral("Harbour Lane number twenty one ")).repeated(3).trimmed();
        store::AgencyDetails details = agency();
        details.name = longName;
        details.address = longAddress;
        store::AgencyDetails::save(details);
        const qint64 house = folder.addListing(estate(QStringLiteral("For Sale"), QStringLiteral("12 Oak Street"), 1500,
                                                      QStringLiteral("Extraordinarilyspaciousgardenhouse")));
        const QTemporaryDir out;
        const PdfPages pdf(brochureOf(out, {house}));

        QCOMPARE(pdf.pageCount(), 1);
        QString joined = pdf.text(1);
        // Removing all whitespace joins the pieces of broken and wrapped lines, so a word split
        // over two lines still matches in full.
        joined.remove(QRegularExpression(QStringLiteral("\\s")));
        // The loop variable is a copy, so removing its spaces leaves longName and longAddress
        // unchanged.
        for (QString text : {longName, longAddress, QStringLiteral("Extraordinarilyspaciousgardenhouse")})
            QVERIFY2(joined.contains(text.remove(QLatin1Char(' '))), qPrintable(text));
        // The address repeats "Harbour Lane number twenty one" three times, so every copy of
        // "Lane" should be printed somewhere, at least three word boxes.
        QVERIFY(pdf.wordBoxes(1, QStringLiteral("Lane")).size() >= 3);
        const QRectF printed = pdf.printedArea(1);
        const QSizeF paper = pdf.paperSize();
        // The bound is 0.3 in the same unit as paperSize, which the region test compares in
        // inches. Every printed mark has to stay at least that far inside each edge of the page.
        QVERIFY2(printed.left() > 0.3 && printed.top() > 0.3 && printed.right() < paper.width() - 0.3
                     && printed.bottom() < paper.height() - 0.3,
                 "something reaches into the margin");
    }

    // Up to four pictures, largest first, at no more than 300 dpi as printed.
    void picturesLargestFirstAtMost300Dpi()
    {
        ProgramFolder folder;
        const qint64 house = folder.addListing();
        // By pixel count the pictures rank wide (3,000,000), square (1,440,000), medium (480,000),
        // small (76,800) and tiny (3,072). The four largest are expected in that order.
        const QList<std::pair<QString, QSize>> pictures{
            {QStringLiteral("small.jpg"), {320, 240}},  {QStringLiteral("wide.jpg"), {3000, 1000}},
            {QStringLiteral("tiny.jpg"), {64, 48}},     {QStringLiteral("square.jpg"), {1200, 1200}},
            {QStringLiteral("medium.jpg"), {800, 600}},
        };
        for (const auto &[name, size] : pictures) {
            picturefiles::writeStored(folder, name, size, Qt::darkGreen);
            folder.addPictureRecord(house, name);
        }
        const QTemporaryDir out;
        const QList<PdfPages::Image> images = PdfPages(brochureOf(out, {house})).images();

        QCOMPARE(images.size(), 4); // the tiny one is left out
        const QSize first = images.at(0).pixels;
        // Only the wide picture is more than twice as wide as it is tall, so this checks that it
        // comes first.
        QVERIFY2(first.width() > 2 * first.height(), "the largest picture is not first");
        QCOMPARE(images.at(3).pixels, QSize(320, 240));
        for (const PdfPages::Image &image : images)
            QVERIFY2(image.dpi.width() <= 301 && image.dpi.height() <= 301,
                     qPrintable(QStringLiteral("%1 x %2 dpi").arg(image.dpi.width()).arg(image.dpi.height())));
    }

    // A photo the camera took turned is shown upright; a missing picture file keeps a frame
    // that says so; a file that is no picture likewise.
    void turnedMissingAndBrokenPictures()
    {
        ProgramFolder folder;
        const qint64 house = folder.addListing();
        // A stored sample JPEG that the test expects to come out upright as 300 by 400 pixels.
        const QByteArray turned = picturefiles::bytes(picturefiles::samplePath(picturefiles::Sample::TurnedJpeg));
        picturefiles::putStored(folder, QStringLiteral("turned.jpg"), turned);
        // A file with a picture's name whose bytes are plain text, so it cannot be decoded as a
        // picture.
        picturefiles::putStored(folder, QStringLiteral("notes.jpg"), QByteArray("just some words"));
        // Recorded for the listing, but no file by this name is stored.
        folder.addPictureRecord(house, QStringLiteral("gone.jpg"));
        folder.addPictureRecord(house, QStringLiteral("turned.jpg"));
        folder.addPictureRecord(house, QStringLiteral("notes.jpg"));
        const QTemporaryDir out;
        const PdfPages pdf(brochureOf(out, {house}));

        const QList<PdfPages::Image> images = pdf.images();
        QCOMPARE(images.size(), 1);
        QCOMPARE(images.at(0).pixels, QSize(300, 400));
        QString missing;
        // The test expects the unreadable file's frame text to come before the missing file's
        // frame text, although the records were added in the opposite order.
        QVERIFY2(inOrder(pdf.text(1),
                         {QStringLiteral("The picture file cannot be read"), QStringLiteral("notes.jpg"),
                          QStringLiteral("The picture is missing!"), QStringLiteral("gone.jpg")},
                         &missing),
                 qPrintable(missing));
    }

    void aHundredMegapixelPhoto()
    {
        ProgramFolder folder;
        const qint64 house = folder.addListing();
        // 10000 by 10000 at one byte per pixel is 100,000,000 bytes before encoding.
        QImage huge(10000, 10000, QImage::Format_Grayscale8);
        huge.fill(90);
        picturefiles::putStored(folder, QStringLiteral("huge.jpg"),
                                picturefiles::encoded(huge, QStringLiteral("huge.jpg"), 80));
        folder.addPictureRecord(house, QStringLiteral("huge.jpg"));
        // Drops the test's own copy of the image so that memory is not held while the brochure is
        // written.
        huge = QImage();
        const QTemporaryDir out;
        const QList<PdfPages::Image> images = PdfPages(brochureOf(out, {house})).images();

        QCOMPARE(images.size(), 1);
        // The image should be brought down to about 300 dpi as printed. The lower bound of 250
        // makes sure it is not shrunk much further than that.
        QVERIFY(images.at(0).dpi.width() <= 301 && images.at(0).dpi.width() >= 250);
    }

    void fourLargePhotosMakeASmallFile()
    {
        KELVORA_FILE_ONLY(); // the size of the file is the same on a server; its photos only take longer
        ProgramFolder folder;
        const qint64 house = folder.addListing();
        // Each photo is 6000 by 4000, or 24 megapixels. All four entries store the same encoded
        // bytes under different names.
        const QByteArray content = picturefiles::encoded(photo({6000, 4000}), QStringLiteral("photo.jpg"), 92);
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("photo %1.jpg").arg(i);
            picturefiles::putStored(folder, name, content);
            folder.addPictureRecord(house, name);
        }
        const QTemporaryDir out;
        const QString file = brochureOf(out, {house});

        QCOMPARE(PdfPages(file).images().size(), 4);
        // 5 * 1024 * 1024 is 5,242,880 bytes for the whole PDF with four such photos inside.
        QVERIFY2(QFileInfo(file).size() < 5 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes").arg(QFileInfo(file).size())));
    }
};

KELVORA_TEST(BrochurePdfTest)
KELVORA_TEST_ON_SERVER(BrochurePdfTest)
#include "tst_BrochurePdf.moc"
