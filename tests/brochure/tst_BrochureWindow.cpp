/*
 * Checks how the brochure is offered and driven from the program's windows. The listing browser,
 * the edit window and the search list each have to hand the right estate ids to
 * shell::BrochureOffer, which RecordedBrochures captures without making a PDF. The Brochure window
 * tests go through ServiceDoubles to save, print, cancel and fail, and read the saved file back
 * with PdfPages. The last test saves agency details, including a scaled logo, through
 * AgencyDetailsWindow and checks the AGENCY table directly. Each test builds its own ProgramFolder
 * and doubles, so no state carries from one test to the next.
 */
#include "../pictures/PictureFiles.h"
#include "Doubles.h"
#include "PdfPages.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "brochure/AgencyDetailsWindow.h"
#include "brochure/Brochure.h"
#include "browse/ListingBrowser.h"
#include "records/EditRecord.h"
#include "search/SearchRecords.h"
#include "shell/BrochureOffer.h"
#include "store/AgencyDetails.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QDir>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <memory>

using testsupport::EstateRow;
using testsupport::PdfPages;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

EstateRow estate(const QString &address)
{
    EstateRow row;
    row.address = address;
    return row;
}

// Keeps the estates each "Brochure…" was asked for, while it lives.
class RecordedBrochures {
public:
    RecordedBrochures()
    {
        // Replaces the offer handler with one that only appends the requested estate ids, so a
        // test can compare what each window asked for.
        shell::BrochureOffer::install([this](QWidget *, const QList<qint64> &estates) { asked.append(estates); });
    }
    // Installing an empty handler on destruction keeps the lambda, which captures this, from being
    // called after the object is gone.
    ~RecordedBrochures() { shell::BrochureOffer::install({}); }
    QList<QList<qint64>> asked;
};

QStringList actionNames(const QWidget &button)
{
    QStringList names;
    // Only actions owned directly by the button are listed, in child order, so the comparison
    // below also checks their order.
    for (const QAction *action : button.findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        names.append(action->objectName());
    return names;
}

} // namespace

class BrochureWindowTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{QDate(2005, 4, 9)};

private slots:
    void theBrowsersAndEditRecordOfferTheShownListing()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        RecordedBrochures brochures;
        const qint64 first = folder.addListing(estate(QStringLiteral("1 First Road")));
        const qint64 second = folder.addListing(estate(QStringLiteral("2 Second Road")));

        std::unique_ptr<ListingBrowser> browser(ListingBrowser::forSale(nullptr));
        browser->show();
        KELVORA_REQUIRE_CHILD(QToolButton, print, *browser, "cmdPrint");
        QCOMPARE(actionNames(*print), (QStringList{QStringLiteral("actSaveAsPdf"), QStringLiteral("actBrochure")}));
        KELVORA_REQUIRE_CHILD(QAction, brochure, *print, "actBrochure");
        QCOMPARE(brochure->text(), QStringLiteral("Brochure…"));
        // Moving to the next record makes the second listing the shown one, so the brochure is
        // expected to be asked for the second listing alone.
        KELVORA_DO(ui::click(*browser, QStringLiteral("btnNext")));
        brochure->trigger();
        QCOMPARE(brochures.asked, (QList<QList<qint64>>{{second}}));

        EditRecord edit(nullptr);
        edit.show();
        KELVORA_REQUIRE_CHILD(QAction, editBrochure, edit, "actBrochure");
        QVERIFY(edit.actions().contains(editBrochure));
        editBrochure->trigger();
        // The edit window is expected to offer the first listing as a one-item list, appended
        // after the browser's request.
        QCOMPARE(brochures.asked.last(), QList<qint64>{first});
        QVERIFY(doubles.messages->isEmpty());
    }

    void theSearchListMakesOneBrochureOfItsSelectedListings()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        RecordedBrochures brochures;
        const qint64 first = folder.addListing(estate(QStringLiteral("1 First Road")));
        folder.addListing(estate(QStringLiteral("2 Second Road")));
        const qint64 third = folder.addListing(estate(QStringLiteral("3 Third Road")));

        SearchRecords window(nullptr);
        window.show();
        KELVORA_DO(ui::click(window, QStringLiteral("cmdListAll")));
        KELVORA_REQUIRE_CHILD(QTreeView, list, window, "lstRecords");
        QCOMPARE(list->model()->rowCount(), 3);
        // Row 2 is selected before row 0, yet the request below is expected in listing order,
        // first then third, not in the order the rows were selected.
        list->selectionModel()->select(list->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        KELVORA_REQUIRE_CHILD(QAction, brochure, window, "actBrochure");
        QVERIFY(list->actions().contains(brochure));
        brochure->trigger();

        QCOMPARE(brochures.asked, (QList<QList<qint64>>{{first, third}}));
    }

    void savesThePdfAndPrintsItOnTheDefaultQueue()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 first = folder.addListing(estate(QStringLiteral("1 First Road")));
        const qint64 second = folder.addListing(estate(QStringLiteral("2 Second Road")));
        const QTemporaryDir out;
        // The answer has no ".pdf" suffix; the file is then looked for as "listings.pdf", so the
        // window is expected to add the suffix.
        doubles.printer->pdfFileAnswer = out.filePath(QStringLiteral("listings"));

        Brochure window({first, second});
        window.show();
        QCOMPARE(ui::text(window, QStringLiteral("lblListings")), QStringLiteral("2 listings, one page each."));
        KELVORA_DO(ui::click(window, QStringLiteral("cmdSavePdf")));
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(doubles.printer->suggestedPdfFiles.size(), 1);
        QVERIFY(
            doubles.printer->suggestedPdfFiles.first().endsWith(QStringLiteral("Kelvora – Brochure 2 listings.pdf")));
        const PdfPages saved(out.filePath(QStringLiteral("listings.pdf")));
        QCOMPARE(saved.pageCount(), 2);
        QVERIFY(saved.text(2).contains(QStringLiteral("2 Second Road")));

        Brochure one({second});
        one.show();
        KELVORA_DO(ui::click(one, QStringLiteral("cmdPrint")));
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(doubles.printer->printedFileJobs,
                 QStringList{QStringLiteral("Kelvora – Brochure Estate No. %1").arg(second)});
        // Checks that the bytes sent to the print queue start with the PDF header.
        QVERIFY(doubles.printer->printedFiles.first().startsWith("%PDF"));
    }

    void cancelLeavesNoFile()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        QList<qint64> estates;
        // Twenty listings give enough work for the progress dialog to appear before the brochure
        // is finished.
        for (int i = 0; i < 20; ++i)
            estates.append(folder.addListing());
        const QTemporaryDir out;
        doubles.printer->pdfFileAnswer = out.filePath(QStringLiteral("listings.pdf"));
        Brochure window(estates);
        window.show();

        // With an interval of 0 the timer fires on each pass of the event loop until the dialog
        // exists, then stops after one cancel.
        QTimer cancelling; // presses Cancel as soon as the progress shows
        QObject::connect(&cancelling, &QTimer::timeout, &window, [&] {
            if (auto *progress = window.findChild<QProgressDialog *>(QStringLiteral("BrochureProgress"))) {
                progress->cancel();
                cancelling.stop();
            }
        });
        cancelling.start(0);
        KELVORA_DO(ui::click(window, QStringLiteral("cmdSavePdf")));

        QVERIFY(doubles.messages->isEmpty());
        QVERIFY(window.isVisible());
        // Hidden files are listed too, so no partly written or temporary file may remain after the
        // cancel.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void failuresAreTold()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 house = folder.addListing();
        const QTemporaryDir out;
        Brochure window({house});
        window.show();

        // The printer double reports failure; one error message is expected, with the text and
        // title exactly as compared below.
        doubles.printer->fail = true;
        KELVORA_DO(ui::click(window, QStringLiteral("cmdPrint")));
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("There is an error occured when printing!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Print Error Occured"));

        doubles.printer->fail = false;
        // The folder in this path does not exist inside the temporary directory, so the save has
        // to fail; the message should name the path and no file should appear.
        const QString unwritable = out.filePath(QStringLiteral("no such folder/brochure.pdf"));
        doubles.printer->pdfFileAnswer = unwritable;
        KELVORA_DO(ui::click(window, QStringLiteral("cmdSavePdf")));
        QCOMPARE(doubles.messages->shown.size(), 2);
        QVERIFY2(doubles.messages->last().text.contains(QStringLiteral("no such folder")),
                 qPrintable(doubles.messages->last().text));
        QVERIFY(!QFileInfo::exists(unwritable));
    }

    void theAgencyDetailsAreKeptInTheDatabase()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const QTemporaryDir pictures;
        // The logo is 1600 by 800, a 2:1 shape; it is expected to be stored as LogoSide by
        // LogoSide / 2, which keeps that shape.
        const QString logo = picturefiles::write(pictures.filePath(QStringLiteral("logo.png")), {1600, 800}, Qt::red);
        {
            AgencyDetailsWindow window;
            window.show();
            QCOMPARE(ui::text(window, QStringLiteral("txtName")), QString());
            KELVORA_DO(ui::typeInto(window, QStringLiteral("txtName"), QStringLiteral("Bosphorus Homes")));
            KELVORA_DO(ui::typeInto(window, QStringLiteral("txtPhone"), QStringLiteral("+90 216 555 0100")));
            KELVORA_DO(ui::typeInto(window, QStringLiteral("txtWeb"), QStringLiteral("www.bosphorus.example")));
            window.chooseLogo(logo);
            KELVORA_DO(ui::click(window, QStringLiteral("cmdSave")));
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Record Saved"));
        }
        const QList<QVariantList> rows = folder.rows(QStringLiteral("SELECT NAME, PHONE, WEB, EMAIL FROM AGENCY"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toString(), QStringLiteral("Bosphorus Homes"));
        QCOMPARE(rows.first().at(1).toString(), QStringLiteral("+90 216 555 0100"));
        QCOMPARE(rows.first().at(2).toString(), QStringLiteral("www.bosphorus.example"));
        // Email was never typed, so it is expected to be stored as an empty string.
        QCOMPARE(rows.first().at(3).toString(), QString());
        QImage kept;
        QVERIFY(kept.loadFromData(store::AgencyDetails::read().logo));
        QCOMPARE(kept.size(), QSize(AgencyDetailsWindow::LogoSide, AgencyDetailsWindow::LogoSide / 2));

        AgencyDetailsWindow again;
        again.show();
        QCOMPARE(ui::text(again, QStringLiteral("txtName")), QStringLiteral("Bosphorus Homes"));
        // Clearing every text box and removing the logo is expected to delete the AGENCY row
        // instead of keeping an empty one.
        for (const char *box : {"txtName", "txtPhone", "txtWeb"})
            KELVORA_DO(ui::typeInto(again, QString::fromLatin1(box), QString()));
        KELVORA_DO(ui::click(again, QStringLiteral("cmdRemoveLogo")));
        KELVORA_DO(ui::click(again, QStringLiteral("cmdSave")));
        QCOMPARE(folder.count(QStringLiteral("AGENCY")), 0);
    }
};

KELVORA_TEST(BrochureWindowTest)
KELVORA_TEST_ON_SERVER(BrochureWindowTest)
#include "tst_BrochureWindow.moc"
