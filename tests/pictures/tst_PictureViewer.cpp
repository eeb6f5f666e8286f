/*
 * Tests for the picture viewer and its print page, run through their real widgets. Each test
 * builds a ProgramFolder with listings and picture records, stores picture bytes through
 * picturefiles (a file in the Pictures folder on a desk, a PICTURE_FILE row on a server), opens
 * the viewer, and drives it with clicks and keys. It then checks the list, the picture label's
 * pixels, and the messages and printouts that ServiceDoubles records. Pictures are read off the
 * window's thread, so every check first waits until the box no longer says "Loading…". Modal
 * dialogs go through ModalWindows instead of a real modal loop, and cleanup clears shell::Windows
 * after every test row.
 */
#include "Doubles.h"
#include "PictureFiles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "app/WindowList.h"
#include "browse/ListingBrowser.h"
#include "pictures/KelvoraPictures.h"
#include "pictures/PrintPage.h"
#include "pictures/UploadPicture.h"
#include "shell/Appearance.h"
#include "shell/Paths.h"
#include "shell/Windows.h"
#include "store/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// Waits, as the page's own modal loop would, until a print page has its picture or has
// found it unreadable.
void waitForThePicture(QDialog *window)
{
    // qobject_cast gives null for any dialog that is not a PrintPage, so those windows pass
    // through without waiting. A failed QVERIFY returns only from this helper, but the failure is
    // still recorded against the running test.
    if (auto *page = qobject_cast<PrintPage *>(window))
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 30000));
}

// Replaces the modal loop while it lives; counts and keeps the windows it was given. Without
// a look of its own it lets a print page read its picture.
struct ModalWindows {
    // Passing a lambda that does nothing skips the wait for the picture, which the PDF test relies
    // on. An empty function disables the look altogether through the `if (look)` check.
    explicit ModalWindows(std::function<void(QDialog *)> look = waitForThePicture)
    {
        // The runner captures `this`, so this object must outlive the runner. The destructor
        // guarantees that by clearing the runner, so no pointer to a destroyed object is ever
        // called.
        shell::Windows::setModalRunner([this, look](QDialog *window) {
            // The name is appended before the look runs, so a window still shows up in `opened`
            // when a check inside the look fails.
            opened.append(window->objectName());
            if (look)
                look(window);
        });
    }
    ~ModalWindows() { shell::Windows::setModalRunner({}); }
    // The objectName of each dialog handed to the runner, in the order they opened. Tests compare
    // it with names such as "PrintPage" and "KelvoraPictures".
    QStringList opened;
};

// Object names of the viewer's list and picture label, looked up by name in every test.
const QString PictureList = QStringLiteral("lstResim");
const QString Picture = QStringLiteral("imgKelvora");

// Selects a line the way a user does, by clicking the centre of its rectangle, then waits up to 30
// s for the label to leave "Loading…". An empty Done means success. Each failure carries its
// reason: no list, no such line, no label, or a picture that never came.
ui::Done select(KelvoraPictures &viewer, int row)
{
    auto *list = ui::child<QListWidget>(viewer, PictureList);
    if (!list)
        return ui::Done::failed(ui::noChild(viewer, PictureList, "QListWidget"));
    // item() is null for a row outside the list, so asking for a line that is not listed fails
    // with a message instead of crashing in visualItemRect.
    if (!list->item(row))
        return ui::Done::failed(QStringLiteral("the list has no line %1").arg(row));
    // The click goes to the viewport because visualItemRect gives coordinates in the viewport, not
    // in the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    auto *picture = ui::child<QLabel>(viewer, Picture);
    if (!picture)
        return ui::Done::failed(ui::noChild(viewer, Picture, "QLabel"));
    // The wait ends on a warning as well as on a picture. The tests for missing and unreadable
    // files rely on the label leaving "Loading…" in those cases too.
    if (!picturefiles::waitWhileLoading(picture))
        return ui::Done::failed(QStringLiteral("the picture did not come"));
    return {};
}

// The names the viewer lists, or the missing list's name.
QStringList names(KelvoraPictures &viewer)
{
    // When the list is absent, the result is that one error text, so a QCOMPARE failure prints the
    // reason.
    auto *list = ui::child<QListWidget>(viewer, PictureList);
    if (!list)
        return {ui::noChild(viewer, PictureList, "QListWidget")};
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

// Keeps a sample file among the picture files; returns its name there.
QString keepSample(ProgramFolder &folder, picturefiles::Sample sample)
{
    // samplePath makes each sample once per run in a temporary folder. Only the file name, for
    // example "large.png", becomes the stored name.
    const QString name = QFileInfo(picturefiles::samplePath(sample)).fileName();
    // Copies the sample's bytes into whichever store the run uses, so the same sample serves both
    // the desk and the server runs.
    picturefiles::putStored(folder, name, picturefiles::bytes(picturefiles::samplePath(sample)));
    return name;
}

// Returns an empty name when nothing is selected, so a comparison fails readably instead of
// dereferencing an empty list.
QString selectedName(QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// Reads the label's pixmap rather than a grab of the widget, so coordinates are in the picture as
// it was set on the label.
QColor pictureColour(const QLabel &picture, QPoint at)
{
    return picture.pixmap().toImage().pixelColor(at);
}

} // namespace

class PictureViewerTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    // Runs after every test function and data row, so whatever one test put into shell::Windows
    // does not reach the next.
    void cleanup() { shell::Windows::clear(); }

    // Only the estate's own records are listed, in the order they were added: garden.jpg belongs
    // to the other listing. A name with an apostrophe must come through unchanged. No picture
    // files are stored because listing does not read them, and before any click nothing is
    // selected and the pixmap is null.
    void listsTheEstatesPicturesInOrderWithNothingSelected()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        const qint64 other = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("kitchen.jpg"));
        folder.addPictureRecord(other, QStringLiteral("garden.jpg"));
        folder.addPictureRecord(estate, QStringLiteral("bath.jpg"));
        folder.addPictureRecord(estate, QStringLiteral("O'Neil front.jpg"));

        // The viewer is never shown here; the list must already be filled by construction.
        KelvoraPictures viewer(estate, nullptr);

        QCOMPARE(viewer.windowTitle(), QStringLiteral("Real Estate Pictures"));
        QCOMPARE(names(viewer), (QStringList{QStringLiteral("kitchen.jpg"), QStringLiteral("bath.jpg"),
                                             QStringLiteral("O'Neil front.jpg")}));
        KELVORA_REQUIRE_CHILD(QListWidget, list, viewer, PictureList);
        KELVORA_REQUIRE_CHILD(QLabel, picture, viewer, Picture);
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(picture->pixmap().isNull());
        QVERIFY(doubles.messages->isEmpty());
    }

    // A 200 x 100 picture fills the 600 x 500 label without keeping its aspect ratio: 3 times
    // wider and 5 times taller. Each 20-pixel corner block becomes 60 x 100, so for example pixel
    // (597, 2) falls in the green block spanning columns 540 to 599.
    void selectedPictureIsStretchedOverThePictureArea()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.png"));
        picturefiles::writeStoredCorners(folder, QStringLiteral("front.png"), {200, 100});
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));

        KELVORA_DO(select(viewer, 0));

        KELVORA_REQUIRE_CHILD(QLabel, picture, viewer, Picture);
        QCOMPARE(picture->size(), QSize(600, 500));
        QCOMPARE(picture->pixmap().size(), QSize(600, 500));
        QCOMPARE(pictureColour(*picture, {2, 2}), QColor(Qt::red));
        QCOMPARE(pictureColour(*picture, {597, 2}), QColor(Qt::green));
        QCOMPARE(pictureColour(*picture, {2, 497}), QColor(Qt::yellow));
        QCOMPARE(pictureColour(*picture, {597, 497}), QColor(Qt::magenta));
        QVERIFY(doubles.messages->isEmpty());
    }

    // The picture is read off the window's thread: "Loading…" shows at once, and a picture
    // selected while another is still read replaces it.
    void pictureIsReadWhileTheWindowGoesOnAndTheLastSelectedShows()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        // The 8000 x 6000 PNG is slow to decode. Selecting the small picture while it is still
        // being read checks that the last selection wins.
        const QString large = keepSample(folder, picturefiles::Sample::LargePng);
        folder.addPictureRecord(estate, large);
        folder.addPictureRecord(estate, QStringLiteral("small.png"));
        picturefiles::writeStored(folder, QStringLiteral("small.png"), {20, 20}, Qt::red);
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));
        KELVORA_REQUIRE_CHILD(QListWidget, list, viewer, PictureList);
        KELVORA_REQUIRE_CHILD(QLabel, picture, viewer, Picture);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // Checked straight after the click, with no event loop run in between, so "Loading…" must
        // be set synchronously by the click itself.
        QCOMPARE(picture->text(), picturefiles::Loading);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QVERIFY(picturefiles::waitWhileLoading(picture));

        // The centre of the large corners picture is blue. Red at (300, 250) proves the small
        // picture's result landed last and the large one's was not shown over it.
        QCOMPARE(pictureColour(*picture, {300, 250}), QColor(Qt::red));
        QVERIFY(doubles.messages->isEmpty());
    }

    // Rows: nothing stored at all, text bytes, a PNG signature cut off after two more bytes, and a
    // 6000 x 6000 16-bit PNG. Decoded at 8 bytes a pixel, the last needs 6000 × 6000 × 8 =
    // 288,000,000 bytes, above 256 MB (268,435,456 bytes). blackPng16 builds it one row at a time,
    // so creating it stays cheap.
    void missingOrUnreadablePictureWarnsAndKeepsThePicture_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        const QString notAPicture =
            QStringLiteral("The picture file cannot be read. It is not a picture or it is damaged!");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("The picture is missing!");
        QTest::newRow("no picture") << QByteArray("text") << notAPicture;
        QTest::newRow("cut-off PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << notAPicture;
        QTest::newRow("too large to show") << picturefiles::blackPng16({6000, 6000})
                                           << QStringLiteral("The picture is too large to show: at 6000 x 6000 "
                                                             "pixels it needs more than 256 MB of memory.");
    }

    void missingOrUnreadablePictureWarnsAndKeepsThePicture()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.png"));
        folder.addPictureRecord(estate, QStringLiteral("back.png"));
        picturefiles::writeStored(folder, QStringLiteral("front.png"), {20, 20}, Qt::red);
        // An empty content means no file is stored for back.png, which is the "missing" case. A
        // stored zero-byte file is a different case, covered by the EmptyJpg sample.
        if (!content.isEmpty())
            picturefiles::putStored(folder, QStringLiteral("back.png"), content);
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));
        // front.png is shown first so the test can check that the warning for back.png leaves it
        // in place.
        KELVORA_DO(select(viewer, 0));
        QVERIFY(doubles.messages->isEmpty());

        KELVORA_DO(select(viewer, 1));

        // Exactly one warning. The earlier red picture must still show at the centre, and the
        // failing line must stay in the list.
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, message);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        KELVORA_REQUIRE_CHILD(QLabel, picture, viewer, Picture);
        KELVORA_REQUIRE_CHILD(QListWidget, list, viewer, PictureList);
        QCOMPARE(pictureColour(*picture, {300, 250}), QColor(Qt::red));
        QCOMPARE(list->count(), 2);
    }

    // The same sample rows as the print test below, so viewing and printing cover the same files.
    void everyPictureShowsUprightOverThePictureArea_data() { picturefiles::addSampleRows(); }

    // Photos of any size and orientation show whole and upright; a file that is not a
    // picture is told apart from a missing one.
    void everyPictureShowsUprightOverThePictureArea()
    {
        QFETCH(picturefiles::Sample, sample);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        const QString name = keepSample(folder, sample);
        folder.addPictureRecord(estate, name);
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));

        KELVORA_DO(select(viewer, 0));

        // An empty corner list marks a sample that is not a picture: text and an empty file. Both
        // must get the "cannot be read" warning, not the missing one.
        const QList<QColor> corners = picturefiles::shownCorners(sample);
        KELVORA_REQUIRE_CHILD(QLabel, picture, viewer, Picture);
        const QPixmap shown = picture->pixmap();
        if (corners.isEmpty()) {
            QCOMPARE(doubles.messages->shown.size(), 1);
            QCOMPARE(doubles.messages->last().text,
                     QStringLiteral("The picture file cannot be read. It is not a picture or it is damaged!"));
            QVERIFY(shown.isNull());
            return;
        }
        QVERIFY(doubles.messages->isEmpty());
        // Every readable sample fills the 600 x 500 label whatever its size. The turned JPEG,
        // stored as 400 x 300, must be shown upright as 300 x 400 before it is stretched, which
        // puts yellow at the top left.
        QCOMPARE(shown.size(), QSize(600, 500));
        const QList<QColor> seen = picturefiles::cornersOf(shown.toImage());
        // near allows 24 per channel for JPEG loss; on failure, describe prints the colours
        // actually seen.
        QVERIFY2(picturefiles::near(seen, corners), qPrintable(picturefiles::describe(seen)));
    }

    // On a server the picture files are kept in the database: a desk with nothing in its own
    // Pictures folder shows and prints a picture that another desk uploaded.
    void pictureUploadedAtOneDeskIsShownAtAnotherWithoutAnyFile()
    {
        if (!testsupport::onServer())
            QSKIP("only a server's database is shared by several desks");
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        QTemporaryDir source;
        // The source file lies outside the program folder and is uploaded as a user would do it:
        // choose waits for the preview, then cmdKaydet is clicked.
        const QString picture = picturefiles::writeCorners(source.filePath(QStringLiteral("front.png")), {200, 100});
        {
            UploadPicture upload(nullptr);
            QVERIFY(picturefiles::choose(upload, picture));
            QTest::mouseClick(upload.findChild<QToolButton *>(QStringLiteral("cmdKaydet")), Qt::LeftButton);
            // The block destroys the upload window before the program folder is switched.
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Picture Saved"));
        }
        // The upload must write nothing into the desk's own Pictures folder.
        QVERIFY(picturefiles::entries(folder.picturesFolder()).isEmpty());
        QTemporaryDir otherDesk;
        QVERIFY(QDir(otherDesk.path()).mkdir(QStringLiteral("Pictures")));
        // Closes the database and points the program at a second folder with an empty Pictures
        // folder, standing for another desk. Only the server's PICTURE_FILE table still holds the
        // picture.
        store::Database::close();
        shell::Paths::setProgramFolder(otherDesk.path());

        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));
        KELVORA_DO(select(viewer, 0));
        // Created after the selection, so its default look waits for the PrintPage picture while
        // cmdDuzenle runs.
        ModalWindows modal;
        KELVORA_DO(ui::click(viewer, QStringLiteral("cmdDuzenle")));

        // The single message is the upload's "Picture Saved"; viewing and printing must add none.
        QCOMPARE(doubles.messages->shown.size(), 1);
        KELVORA_REQUIRE_CHILD(QLabel, shown, viewer, Picture);
        QCOMPARE(pictureColour(*shown, {2, 2}), QColor(Qt::red));
        QCOMPARE(pictureColour(*shown, {597, 497}), QColor(Qt::magenta));
        QCOMPARE(doubles.printer->printed.size(), 1);
        // The box starts at (8, 48) and the 200 x 100 picture fits at its own size, so (197, 97)
        // falls in its 20-pixel magenta bottom-right block.
        QCOMPARE(doubles.printer->printed.first().pixelColor(8 + 197, 48 + 97), QColor(Qt::magenta));
        QVERIFY(picturefiles::entries(otherDesk.filePath(QStringLiteral("Pictures"))).isEmpty());
    }

    // PICTURE_FILE is dropped after the viewer has listed its records. Reading the file then fails
    // both when the picture is shown and when it is printed, giving two "Error Description: "
    // messages titled "Error", no print page and no printout.
    void pictureFilesThatCannotBeReadAreToldAsAnError()
    {
        if (!testsupport::onServer())
            QSKIP("a desk's folder is read as files, told apart as missing or no picture");
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.png"));
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));
        picturefiles::dropTable(folder, QStringLiteral("PICTURE_FILE"));
        KELVORA_DO(select(viewer, 0));
        ModalWindows modal;
        KELVORA_DO(ui::click(viewer, QStringLiteral("cmdDuzenle")));

        QCOMPARE(doubles.messages->shown.size(), 2);
        for (const auto &message : doubles.messages->shown) {
            QVERIFY2(message.text.startsWith(QStringLiteral("Error Description: ")), qPrintable(message.text));
            QCOMPARE(message.title, QStringLiteral("Error"));
        }
        QVERIFY(doubles.printer->printed.isEmpty());
        QVERIFY(modal.opened.isEmpty());
    }

    void firstDownKeySelectsTheFirstPicture_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("up") << int(Qt::Key_Up);
    }

    // Runs for both the Down and Up keys. Either key, pressed first with nothing selected, must
    // select the first line and load its picture; a following Down then moves to the second line.
    void firstDownKeySelectsTheFirstPicture()
    {
        QFETCH(int, key);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        for (const char *name : {"one.png", "two.png", "three.png"}) {
            folder.addPictureRecord(estate, QString::fromLatin1(name));
            picturefiles::writeStored(folder, QString::fromLatin1(name), {20, 20}, Qt::red);
        }
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));
        KELVORA_REQUIRE_CHILD(QListWidget, list, viewer, PictureList);
        KELVORA_REQUIRE_CHILD(QLabel, picture, viewer, Picture);
        // Focus is given as tabbing into the list would give it, before any key is sent.
        list->setFocus(Qt::TabFocusReason);

        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(selectedName(list), QStringLiteral("one.png"));
        QVERIFY(picturefiles::waitWhileLoading(picture));
        QCOMPARE(picture->pixmap().isNull(), false);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(selectedName(list), QStringLiteral("two.png"));
        QVERIFY(doubles.messages->isEmpty());
    }

    // The viewer is never shown. With no pictures, print warns and finishes the dialog once, as
    // the QSignalSpy on finished counts, without opening a page or printing.
    void printOnEmptyListWarnsAndClosesTheViewer()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        KelvoraPictures viewer(estate, nullptr);
        QSignalSpy finished(&viewer, &QDialog::finished);
        ModalWindows modal;

        KELVORA_DO(ui::click(viewer, QStringLiteral("cmdDuzenle")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text,
                 QStringLiteral("You dont have any pictures to print. Please upload pictures!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        QCOMPARE(finished.size(), 1);
        QVERIFY(modal.opened.isEmpty());
        QVERIFY(doubles.printer->printed.isEmpty());
    }

    // With pictures but no selection, print only asks for one: the dialog does not finish and no
    // page opens.
    void printWithoutSelectionAsksForOne()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.png"));
        picturefiles::writeStored(folder, QStringLiteral("front.png"), {20, 20}, Qt::red);
        KelvoraPictures viewer(estate, nullptr);
        QSignalSpy finished(&viewer, &QDialog::finished);
        ModalWindows modal;

        KELVORA_DO(ui::click(viewer, QStringLiteral("cmdDuzenle")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Please Select a Picture"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Message"));
        QCOMPARE(finished.size(), 0);
        QVERIFY(modal.opened.isEmpty());
        QVERIFY(doubles.printer->printed.isEmpty());
    }

    void printWithSelectionPrintsThePageOnceAndShowsIt()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("plan.png"));
        folder.addPictureRecord(estate, QStringLiteral("front.png"));
        picturefiles::writeStored(folder, QStringLiteral("plan.png"), {20, 20}, Qt::blue);
        picturefiles::writeStoredCorners(folder, QStringLiteral("front.png"), {100, 60});
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));
        // Row 1 is front.png, not the first line, so the test shows that the selected picture
        // prints; plan.png is plain blue and would fail the corner checks.
        KELVORA_DO(select(viewer, 1));
        // The page is shown at once with "Loading…" in its box, and prints once its picture
        // has come: the picture is read off the window's thread.
        QString shownFirst;
        int printedFirst = -1;
        // The look runs while the page is modal. It checks that the page is maximized with a white
        // window background, records the box text and the printout count at the moment the page
        // appears, then waits up to 30 s for the printout and checks that the box got its pixmap.
        ModalWindows modal([&](QDialog *page) {
            QVERIFY(page->windowState() & Qt::WindowMaximized);
            QCOMPARE(page->palette().color(QPalette::Window), QColor(Qt::white));
            auto *box = page->findChild<QLabel *>(QStringLiteral("picEmlakResim"));
            QVERIFY(box);
            shownFirst = box->text();
            printedFirst = doubles.printer->printed.size();
            QVERIFY(QTest::qWaitFor([&] { return !doubles.printer->printed.isEmpty(); }, 30000));
            QVERIFY(!box->pixmap().isNull());
        });

        KELVORA_DO(ui::click(viewer, QStringLiteral("cmdDuzenle")));

        QCOMPARE(modal.opened, QStringList{QStringLiteral("PrintPage")});
        QCOMPARE(shownFirst, picturefiles::Loading);
        // Zero printouts when the page first showed proves printing waits for the picture instead
        // of printing the empty box.
        QCOMPARE(printedFirst, 0);
        QCOMPARE(doubles.printer->printed.size(), 1);
        const QImage printed = doubles.printer->printed.first();
        // The picture box starts 120 twips from the left and 720 from the top (8, 48 pixels).
        QCOMPARE(printed.pixelColor(8 + 2, 48 + 2), QColor(Qt::red));
        QCOMPARE(printed.pixelColor(8 + 97, 48 + 2), QColor(Qt::green));
        QCOMPARE(printed.pixelColor(8 + 97, 48 + 57), QColor(Qt::magenta));
        QCOMPARE(printed.pixelColor(8 + 110, 48 + 2), QColor(Qt::white));
        QCOMPARE(printed.pixelColor(4, 4), QColor(Qt::white));
        // The page prints from its corner to the far corner of its picture box.
        QCOMPARE(printed.size(), QSize(shell::Appearance::twips(120 + 10665), shell::Appearance::twips(720 + 10155)));
        // The print job is named after the picture, and the PDF test expects the same text as its
        // suggested file name.
        QCOMPARE(doubles.printer->printouts.first().jobName, QStringLiteral("Kelvora – Real Estate Picture front.png"));
        QVERIFY(doubles.messages->isEmpty());
        KELVORA_REQUIRE_CHILD(QListWidget, list, viewer, PictureList);
        // Printing must not change the viewer's selection.
        QCOMPARE(list->selectedItems().first()->text(), QStringLiteral("front.png"));
    }

    // Save as PDF on the Print button saves the selected picture's page, without printing
    // it or opening it; with nothing selected it says so, as Print does.
    void savesTheSelectedPicturesPageAsPdf()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // The printer double answers this path whenever a PDF file is asked for.
        doubles.printer->pdfFileAnswer = QStringLiteral("/tmp/picture.pdf");
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.png"));
        picturefiles::writeStored(folder, QStringLiteral("front.png"), {20, 20}, Qt::red);
        KelvoraPictures viewer(estate, nullptr);
        ModalWindows modal([](QDialog *) {});
        KELVORA_DO(ui::savePdfFromMenuAndShortcut(viewer, QStringLiteral("cmdDuzenle")));
        // Two messages because the save is tried once from the menu and once from the shortcut,
        // each with nothing selected, and no PDF is saved.
        QCOMPARE(doubles.messages->shown.size(), 2);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Please Select a Picture"));
        QVERIFY(doubles.printer->savedPdfFiles.isEmpty());

        KELVORA_DO(select(viewer, 0));
        KELVORA_DO(ui::savePdfFromMenuAndShortcut(viewer, QStringLiteral("cmdDuzenle")));
        // QTRY_COMPARE because the page saves only after its picture has been read off the
        // window's thread. Both ways must save to the answered path.
        QTRY_COMPARE(doubles.printer->savedPdfFiles, QStringList(2, QStringLiteral("/tmp/picture.pdf")));
        QVERIFY(doubles.printer->suggestedPdfFiles.first().endsWith(
            QStringLiteral("/Kelvora – Real Estate Picture front.png.pdf")));
        QVERIFY(doubles.printer->printed.isEmpty());
        // The empty look and the empty `opened` list show that saving as PDF never shows the page
        // modally.
        QVERIFY(modal.opened.isEmpty());
    }

    void failedPrintIsReportedAndThePageStillShown()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        // The printer double is set to fail, which should produce the print error message while
        // the page still opens once.
        doubles.printer->fail = true;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.png"));
        picturefiles::writeStored(folder, QStringLiteral("front.png"), {20, 20}, Qt::red);
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));
        KELVORA_DO(select(viewer, 0));
        ModalWindows modal;

        KELVORA_DO(ui::click(viewer, QStringLiteral("cmdDuzenle")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("There is an error occured when printing!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Print Error Occured"));
        QCOMPARE(modal.opened, QStringList{QStringLiteral("PrintPage")});
    }

    void printOfMissingPictureWarnsAndPrintsNothing()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("gone.png"));
        KelvoraPictures viewer(estate, nullptr);
        KELVORA_DO(ui::showExposed(viewer));
        KELVORA_DO(select(viewer, 0));
        ModalWindows modal;

        KELVORA_DO(ui::click(viewer, QStringLiteral("cmdDuzenle")));

        // Two messages: the first comes from selecting the missing picture and the second from
        // pressing print, which opens no page.
        QCOMPARE(doubles.messages->shown.size(), 2);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("The picture is missing!"));
        QVERIFY(doubles.printer->printed.isEmpty());
        QVERIFY(modal.opened.isEmpty());
    }

    // Rows cover a picture smaller than the 711 x 677 box, one exactly its size, and larger ones
    // that are shrunk by the same factor both ways: 1422 x 400 halves to 711 x 200, 300 x 1354
    // halves to 150 x 677, and 2844 x 2708 is divided by 4 to give 711 x 677.
    void pageShowsALargerPictureShrunkToFitAndASmallerAtItsOwnSize_data()
    {
        QTest::addColumn<QSize>("pictureSize");
        QTest::addColumn<QSize>("shownSize");
        // The box is 711 x 677 pixels.
        QTest::newRow("smaller than the box") << QSize(60, 40) << QSize(60, 40);
        QTest::newRow("as large as the box") << QSize(711, 677) << QSize(711, 677);
        QTest::newRow("wider than the box") << QSize(1422, 400) << QSize(711, 200);
        QTest::newRow("higher than the box") << QSize(300, 1354) << QSize(150, 677);
        QTest::newRow("larger both ways") << QSize(2844, 2708) << QSize(711, 677);
    }

    // The whole picture shows from the box's top left, never more than the box can hold.
    void pageShowsALargerPictureShrunkToFitAndASmallerAtItsOwnSize()
    {
        QFETCH(QSize, pictureSize);
        QFETCH(QSize, shownSize);
        ProgramFolder folder;
        ServiceDoubles doubles;
        picturefiles::writeStoredCorners(folder, QStringLiteral("p.png"), pictureSize);
        // The page is built directly rather than through open, so no modal runner is involved; the
        // test waits on its box itself.
        PrintPage page(QStringLiteral("p.png"), nullptr);
        KELVORA_REQUIRE_CHILD(QLabel, box, page, QStringLiteral("picEmlakResim"));
        QCOMPARE(box->geometry(), shell::Appearance::twipRect(120, 720, 10665, 10155));
        QVERIFY(picturefiles::waitWhileLoading(box));
        QVERIFY(page.hasPicture());

        QCOMPARE(box->pixmap().size(), shownSize);
        // The grab renders the box with its pixmap at the top left over the page. Only the
        // picture's rectangle is cut out for the corner checks. The pixels two past its right and
        // bottom edges must be white, and each is checked only when the box leaves room there.
        const QImage shown = box->grab().toImage();
        const QList<QColor> seen = picturefiles::cornersOf(shown.copy(QRect(QPoint(0, 0), shownSize)));
        const QList<QColor> corners{Qt::red, Qt::green, Qt::yellow, Qt::magenta};
        QVERIFY2(picturefiles::near(seen, corners), qPrintable(picturefiles::describe(seen)));
        if (shownSize.width() < box->width())
            QCOMPARE(shown.pixelColor(shownSize.width() + 2, 2), QColor(Qt::white)); // beside it: the page
        if (shownSize.height() < box->height())
            QCOMPARE(shown.pixelColor(2, shownSize.height() + 2), QColor(Qt::white));
        QVERIFY(doubles.messages->isEmpty());
    }

    void pagePrintsEveryPictureWholeAndUpright_data() { picturefiles::addSampleRows(); }

    // Photos of any size and orientation print whole and upright; a file that is not a
    // picture is told, and its page closes without printing.
    void pagePrintsEveryPictureWholeAndUpright()
    {
        QFETCH(picturefiles::Sample, sample);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const QString name = keepSample(folder, sample);
        ModalWindows modal;

        // Runs through the modal runner, whose default look waits for the picture, so printing has
        // happened by the time open returns.
        PrintPage::open(name, nullptr);

        QCOMPARE(modal.opened, QStringList{QStringLiteral("PrintPage")});
        const QList<QColor> corners = picturefiles::shownCorners(sample);
        if (corners.isEmpty()) {
            QCOMPARE(doubles.messages->shown.size(), 1);
            QCOMPARE(doubles.messages->last().text,
                     QStringLiteral("The picture file cannot be read. It is not a picture or it is damaged!"));
            QVERIFY(doubles.printer->printed.isEmpty());
            return;
        }
        QVERIFY(doubles.messages->isEmpty());
        QCOMPARE(doubles.printer->printed.size(), 1);
        // The expected print size is the sample's upright size, shrunk with its aspect kept only
        // when it exceeds the box. For example, 8000 x 6000 becomes 711 x 533, since 711 × 6000 /
        // 8000 = 533.25, while the turned 300 x 400 stays as it is.
        const QSize box(711, 677);
        QSize size = picturefiles::shownSize(sample);
        if (size.width() > box.width() || size.height() > box.height())
            size = size.scaled(box, Qt::KeepAspectRatio);
        const QImage printed = doubles.printer->printed.first();
        const QList<QColor> seen = picturefiles::cornersOf(printed.copy(QRect(QPoint(8, 48), size)));
        QVERIFY2(picturefiles::near(seen, corners), qPrintable(picturefiles::describe(seen)));
        // Three pixels below the printed picture must be white page, so the picture is not
        // stretched down to fill the box.
        QCOMPARE(printed.pixelColor(8 + 2, 48 + size.height() + 3), QColor(Qt::white));
    }

    // The first listing is added only so that the estate passed to the registry is not the first
    // listing's id.
    void registryOpensTheViewerForTheGivenEstate()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.png"));
        registerWindows();
        QStringList listed;
        ModalWindows modal([&](QDialog *window) {
            auto *viewer = qobject_cast<KelvoraPictures *>(window);
            QVERIFY(viewer);
            listed = names(*viewer);
        });

        // Opens the viewer by its registered name with the estate as its argument. The look lists
        // its names while it is modal, and the registry must also hold UploadPicture and
        // RemovePicture.
        QVERIFY(shell::Windows::open(QStringLiteral("KelvoraPictures"), nullptr, shell::WindowArgs{estate}));

        QCOMPARE(modal.opened, QStringList{QStringLiteral("KelvoraPictures")});
        QCOMPARE(listed, QStringList{QStringLiteral("front.png")});
        QVERIFY(shell::Windows::has(QStringLiteral("UploadPicture")));
        QVERIFY(shell::Windows::has(QStringLiteral("RemovePicture")));
    }

    void showPictureOfABrowserListsItsShownEstatesPictures_data()
    {
        QTest::addColumn<bool>("forRent");
        QTest::newRow("for rent") << true;
        QTest::newRow("for sale") << false;
    }

    void showPictureOfABrowserListsItsShownEstatesPictures()
    {
        QFETCH(bool, forRent);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const QString type = forRent ? QStringLiteral("For Rent") : QStringLiteral("For Sale");
        const QString otherType = forRent ? QStringLiteral("For Sale") : QStringLiteral("For Rent");
        // A listing of the other type is added first. The test expects the browser to skip it,
        // start at the first listing of its own type, and reach the second one after a single
        // btnNext.
        const qint64 other = folder.addListing(EstateRow{otherType});
        const qint64 first = folder.addListing(EstateRow{type});
        const qint64 second = folder.addListing(EstateRow{type});
        folder.addPictureRecord(other, QStringLiteral("other.jpg"));
        folder.addPictureRecord(first, QStringLiteral("first.jpg"));
        folder.addPictureRecord(second, QStringLiteral("second front.jpg"));
        folder.addPictureRecord(second, QStringLiteral("second back.jpg"));
        registerWindows();
        QWidget mainWindow;
        std::unique_ptr<ListingBrowser> browser(forRent ? ListingBrowser::forRent(&mainWindow)
                                                        : ListingBrowser::forSale(&mainWindow));
        QStringList listed;
        QWidget *viewerOwner = nullptr;
        ModalWindows modal([&](QDialog *window) {
            auto *viewer = qobject_cast<KelvoraPictures *>(window);
            QVERIFY(viewer);
            listed = names(*viewer);
            viewerOwner = viewer->parentWidget();
        });

        KELVORA_DO(ui::click(*browser, QStringLiteral("btnNext")));
        QCOMPARE(ui::text(*browser, QStringLiteral("lblEmlakNo")), QString::number(second));
        KELVORA_DO(ui::click(*browser, QStringLiteral("cmdResim")));

        QCOMPARE(modal.opened, QStringList{QStringLiteral("KelvoraPictures")});
        QCOMPARE(listed, (QStringList{QStringLiteral("second front.jpg"), QStringLiteral("second back.jpg")}));
        // The viewer must be owned by the browser's main window, and it must list only the shown
        // estate's two pictures in the order they were added.
        QCOMPARE(viewerOwner, &mainWindow);
        QVERIFY(doubles.messages->isEmpty());
    }
};

KELVORA_TEST(PictureViewerTest)
KELVORA_TEST_ON_SERVER(PictureViewerTest)
#include "tst_PictureViewer.moc"
