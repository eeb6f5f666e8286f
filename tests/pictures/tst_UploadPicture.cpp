/*
 * Tests the UploadPicture dialog, which picks a listing with First/Next navigation and a volume,
 * folder and file from its own lists, then previews the file. On cmdKaydet it stores the file's
 * bytes under a name in the program folder's picture store, adds a record tying that name to the
 * shown listing, and closes as accepted. The cases check the warnings and errors shown through the
 * messages double, and that a failed save leaves no row, no copy and the dialog open, while a file
 * stored earlier stays. A clashing name with different content gets a numbered name, and identical
 * content is reused. The chosen file is read off the window's thread, so tests wait for the
 * preview to finish loading, or retry with QTRY, before checking.
 */
#include "Doubles.h"
#include "PictureFiles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "pictures/UploadPicture.h"
#include "shell/Messages.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {} // namespace

// The volume, folder and file lists read nothing the program stores: on a server they would
// only repeat what they do on a desk's own file.
#define FILE_LISTS_ONCE()                                                                                              \
    do {                                                                                                               \
        if (testsupport::onServer())                                                                                   \
            QSKIP("the file lists read no stored data");                                                               \
    } while (false)

class UploadPictureTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    // A folder is chosen but no file in it, so Save has nothing selected: one warning, no row,
    // nothing stored, and finished is never emitted.
    void saveWithoutSelectedFileWarnsAndWritesNothing()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        // Source pictures live in a temporary directory, apart from the program folder where saved
        // copies go.
        QTemporaryDir source;
        picturefiles::write(source.filePath(QStringLiteral("house1.jpg")), {40, 30}, Qt::red);
        UploadPicture window(nullptr);
        QSignalSpy finished(&window, &QDialog::finished);
        window.chooseFolder(source.path());

        KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Please select a picture!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        QCOMPARE(folder.count(QStringLiteral("RESIM")), 0);
        QVERIFY(picturefiles::storedNames(folder).isEmpty());
        QCOMPARE(finished.size(), 0);
    }

    // Saving on the second listing must store the record with that listing's id and a byte-equal
    // copy under the same name, then close with Accepted after a single success message.
    void savesNewPictureForShownEstateAndCloses()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        const qint64 second = folder.addListing(EstateRow{QStringLiteral("For Rent")});
        QTemporaryDir source;
        const QString picture = picturefiles::write(source.filePath(QStringLiteral("house1.jpg")), {40, 30}, Qt::red);
        UploadPicture window(nullptr);
        QSignalSpy finished(&window, &QDialog::finished);
        // The record takes the listing shown at save time, so the window is moved off the first
        // listing before the file is chosen.
        KELVORA_DO(ui::click(window, QStringLiteral("btnNext")));
        QCOMPARE(ui::text(window, "lblEmlakNo"), QString::number(second));
        QVERIFY(picturefiles::choose(window, picture));

        KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Picture is saved to our database!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Picture Saved"));
        const auto records = folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM"));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records[0][0].toLongLong(), second);
        QCOMPARE(records[0][1].toString(), QStringLiteral("house1.jpg"));
        QCOMPARE(picturefiles::storedNames(folder), QStringList{QStringLiteral("house1.jpg")});
        QCOMPARE(picturefiles::stored(folder, QStringLiteral("house1.jpg")), picturefiles::bytes(picture));
        // Off a server, the kept copy's file permissions must match the source file's.
        if (!testsupport::onServer()) {
            const QString kept = folder.picturesFolder() + QStringLiteral("/house1.jpg");
            QCOMPARE(QFileInfo(kept).permissions(), QFileInfo(picture).permissions());
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(window.result(), int(QDialog::Accepted));
    }

    // Two uploads of one file to one estate add two rows but keep a single stored file, because
    // the second finds identical content under the same name.
    void sameFileTwiceKeepsOneFileAndTwoRecords()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        QTemporaryDir source;
        const QString picture = picturefiles::write(source.filePath(QStringLiteral("house1.jpg")), {40, 30}, Qt::red);

        // Each round builds a new window, so only what the folder stores carries over between
        // uploads.
        for (int upload = 0; upload < 2; ++upload) {
            UploadPicture window(nullptr);
            QVERIFY(picturefiles::choose(window, picture));
            KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Picture Saved"));
        }

        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM ORDER BY ID")),
                 (QList<QVariantList>{{estate, QStringLiteral("house1.jpg")}, {estate, QStringLiteral("house1.jpg")}}));
        QCOMPARE(picturefiles::storedNames(folder), QStringList{QStringLiteral("house1.jpg")});
    }

    // Two different files both named house1.jpg: the first is stored under that name, and the
    // second, with different content, becomes house1 (2).jpg. Uploading the green file a third
    // time reuses house1 (2).jpg, so only two names are ever stored.
    void differentFileWithTakenNameGetsNewNameAndLeavesFirstFile()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 first = folder.addListing();
        const qint64 second = folder.addListing();
        QTemporaryDir source;
        const QString red = picturefiles::write(source.filePath(QStringLiteral("a/house1.jpg")), {40, 30}, Qt::red);
        const QString green = picturefiles::write(source.filePath(QStringLiteral("b/house1.jpg")), {40, 30}, Qt::green);

        // Each call opens a fresh window; toSecond moves it to the second listing first, so the
        // rows show which estate each save went to.
        auto upload = [&](const QString &file, bool toSecond) {
            UploadPicture window(nullptr);
            if (toSecond)
                KELVORA_DO(ui::click(window, QStringLiteral("btnNext")));
            QVERIFY(picturefiles::choose(window, file));
            KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));
        };
        upload(red, false);
        upload(green, true);
        upload(green, true); // the same content again is found under its new name

        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM ORDER BY ID")),
                 (QList<QVariantList>{{first, QStringLiteral("house1.jpg")},
                                      {second, QStringLiteral("house1 (2).jpg")},
                                      {second, QStringLiteral("house1 (2).jpg")}}));
        // The expected list is in plain character order: after house1, a space sorts before a dot.
        QCOMPARE(picturefiles::storedNames(folder),
                 (QStringList{QStringLiteral("house1 (2).jpg"), QStringLiteral("house1.jpg")}));
        QCOMPARE(picturefiles::stored(folder, QStringLiteral("house1.jpg")), picturefiles::bytes(red));
        QCOMPARE(picturefiles::stored(folder, QStringLiteral("house1 (2).jpg")), picturefiles::bytes(green));
    }

    // With the pictures folder removed, the save must fail with one error starting with Error
    // Description, add no row and keep the dialog open.
    void missingPicturesFolderShowsErrorAndWritesNothing()
    {
        KELVORA_FILE_ONLY();
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QVERIFY(QDir(folder.picturesFolder()).removeRecursively());
        QTemporaryDir source;
        const QString picture = picturefiles::write(source.filePath(QStringLiteral("house1.jpg")), {40, 30}, Qt::red);
        UploadPicture window(nullptr);
        QSignalSpy finished(&window, &QDialog::finished);
        QVERIFY(picturefiles::choose(window, picture));

        KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY2(doubles.messages->last().text.startsWith(QStringLiteral("Error Description: ")),
                 qPrintable(doubles.messages->last().text));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(folder.count(QStringLiteral("RESIM")), 0);
        QVERIFY(!QFileInfo::exists(folder.picturesFolder())); // never made by the program
        QCOMPARE(finished.size(), 0);
    }

    // Dropping RESIM makes writing the record fail; the store must then hold no file at all, so
    // whatever the save copied is taken back, and the dialog stays open.
    void recordThatCannotBeWrittenTakesBackItsCopy()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        picturefiles::dropTable(folder, QStringLiteral("RESIM"));
        QTemporaryDir source;
        const QString picture = picturefiles::write(source.filePath(QStringLiteral("house1.jpg")), {40, 30}, Qt::red);
        UploadPicture window(nullptr);
        QSignalSpy finished(&window, &QDialog::finished);
        QVERIFY(picturefiles::choose(window, picture));

        KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));

        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QVERIFY(doubles.messages->last().text.startsWith(QStringLiteral("Error Description: ")));
        QVERIFY(picturefiles::storedNames(folder).isEmpty()); // no copy, no temporary file, no row
        QCOMPARE(finished.size(), 0);
    }

    // house1.jpg is already stored with the same bytes before the failing save; the failure must
    // undo only what this save made, so the earlier file remains.
    void failedRecordKeepsFileThatWasThereBefore()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QTemporaryDir source;
        const QString picture = picturefiles::write(source.filePath(QStringLiteral("house1.jpg")), {40, 30}, Qt::red);
        picturefiles::putStored(folder, QStringLiteral("house1.jpg"), picturefiles::bytes(picture));
        picturefiles::dropTable(folder, QStringLiteral("RESIM"));
        UploadPicture window(nullptr);
        QVERIFY(picturefiles::choose(window, picture));

        KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));

        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
        QCOMPARE(picturefiles::storedNames(folder), QStringList{QStringLiteral("house1.jpg")});
    }

    // Only the two exact upper-case texts are replaced, by Sale and Rent; any other text,
    // including a lower-case form or one with a leading space, is shown as stored.
    void typeLabelTranslatesTheTwoOldTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("SATILIK") << QStringLiteral("SATILIK") << QStringLiteral("Sale");
        QTest::newRow("KIRALIK") << QStringLiteral("KIRALIK") << QStringLiteral("Rent");
        QTest::newRow("For Rent") << QStringLiteral("For Rent") << QStringLiteral("For Rent");
        QTest::newRow("For Sale") << QStringLiteral("For Sale") << QStringLiteral("For Sale");
        QTest::newRow("lower case") << QStringLiteral("kiralik") << QStringLiteral("kiralik");
        QTest::newRow("blank around") << QStringLiteral(" SATILIK") << QStringLiteral(" SATILIK");
    }

    // The first listing is For Sale, so the label starts from a known value before btnNext shows
    // the second listing's type.
    void typeLabelTranslatesTheTwoOldTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing(EstateRow{QStringLiteral("For Sale")});
        folder.addListing(EstateRow{stored});
        UploadPicture window(nullptr);
        QCOMPARE(ui::text(window, "lblType"), QStringLiteral("For Sale"));

        KELVORA_DO(ui::click(window, QStringLiteral("btnNext")));

        QCOMPARE(ui::text(window, "lblType"), shown);
    }

    // On opening, the window shows the first listing's id and its address in Label2(1). It uses
    // the process's current directory as its folder and in the disabled path box, has no file
    // selected, lists / as the first volume, and selects the volume whose root holds the current
    // directory.
    void opensOnFirstEstateAndCurrentFolder()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 first = folder.addListing(EstateRow{QStringLiteral("For Rent"), QStringLiteral("1 First Way")});
        folder.addListing();
        UploadPicture window(nullptr);

        QCOMPARE(window.windowTitle(), QStringLiteral("Upload Pictures"));
        QCOMPARE(ui::text(window, "lblEmlakNo"), QString::number(first));
        QCOMPARE(ui::text(window, "Label2(1)"), QStringLiteral("1 First Way"));
        QCOMPARE(window.folder(), QDir::currentPath());
        QCOMPARE(ui::text(window, QStringLiteral("txtResimAdi")), QDir::currentPath());
        KELVORA_REQUIRE_CHILD(QLineEdit, path, window, QStringLiteral("txtResimAdi"));
        QVERIFY(!path->isEnabled());
        QVERIFY(window.selectedFileName().isEmpty());
        KELVORA_REQUIRE_CHILD(QComboBox, volumes, window, QStringLiteral("driveLetters"));
        QCOMPARE(volumes->itemData(0).toString(), QStringLiteral("/"));
        QCOMPARE(volumes->currentData().toString(), QStorageInfo(QDir::currentPath()).rootPath());
        QVERIFY(doubles.messages->isEmpty());
    }

    // Checks the layout of a shown window: the Path caption sits above the path box, whose left
    // edge lines up with the volume box and whose right edge lines up with Save; both buttons use
    // bold text.
    void pathBoxLiesAcrossTheFrameBelowItsCaptionAndButtonsAreBold()
    {
        FILE_LISTS_ONCE();
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        UploadPicture window(nullptr);
        KELVORA_DO(ui::showExposed(window));
        KELVORA_REQUIRE_CHILD(QLabel, caption, window, QStringLiteral("Label2(0)"));
        KELVORA_REQUIRE_CHILD(QLineEdit, path, window, QStringLiteral("txtResimAdi"));
        KELVORA_REQUIRE_CHILD(QComboBox, volumes, window, QStringLiteral("driveLetters"));
        KELVORA_REQUIRE_CHILD(QToolButton, save, window, QStringLiteral("cmdKaydet"));

        QCOMPARE(caption->text(), QStringLiteral("Path :"));
        QVERIFY(caption->geometry().bottom() < path->geometry().top());
        // mapTo turns each widget's own corners into window coordinates, so widgets under
        // different parents can be compared; right uses width() - 1, the last pixel column inside
        // the widget.
        const auto left = [&](QWidget *w) { return w->mapTo(&window, QPoint(0, 0)).x(); };
        const auto right = [&](QWidget *w) { return w->mapTo(&window, QPoint(w->width() - 1, 0)).x(); };
        QCOMPARE(left(path), left(volumes));
        QCOMPARE(right(path), right(save));
        QVERIFY(save->font().bold());
        KELVORA_REQUIRE_CHILD(QToolButton, close, window, QStringLiteral("cmdKapat"));
        QVERIFY(close->font().bold());
    }

    // A trailing slash on the chosen folder is dropped in the path box. Choosing a file appends
    // its name, and choosing the root volume resets both folder and path box to / and clears the
    // selected file.
    void chosenFolderAndFileShowInPathBox()
    {
        FILE_LISTS_ONCE();
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QTemporaryDir source;
        const QString picture = picturefiles::write(source.filePath(QStringLiteral("house1.png")), {40, 30}, Qt::red);
        UploadPicture window(nullptr);
        KELVORA_REQUIRE_CHILD(QLineEdit, path, window, QStringLiteral("txtResimAdi"));

        window.chooseFolder(source.path() + QLatin1Char('/'));
        QCOMPARE(path->text(), source.path());
        QVERIFY(picturefiles::choose(window, picture));
        QCOMPARE(path->text(), source.path() + QStringLiteral("/house1.png"));
        QCOMPARE(window.selectedFileName(), QStringLiteral("house1.png"));

        window.chooseVolume(QStringLiteral("/"));
        QCOMPARE(path->text(), QStringLiteral("/"));
        QCOMPARE(window.folder(), QStringLiteral("/"));
        QVERIFY(window.selectedFileName().isEmpty());
    }

    // The folder tree's model is a sort-filter proxy over a QFileSystemModel; making a row current
    // must set the folder and path box and make the file list show that folder's single file.
    void folderListDrivesPathBoxAndFileList()
    {
        FILE_LISTS_ONCE();
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QTemporaryDir source;
        picturefiles::write(source.filePath(QStringLiteral("inner/house1.png")), {40, 30}, Qt::red);
        UploadPicture window(nullptr);
        window.chooseVolume(QStringLiteral("/"));
        KELVORA_REQUIRE_CHILD(QTreeView, folders, window, QStringLiteral("DirResim"));
        auto *shown = qobject_cast<QSortFilterProxyModel *>(folders->model());
        auto *fileSystem = qobject_cast<QFileSystemModel *>(shown->sourceModel());
        const QString inner = source.filePath(QStringLiteral("inner"));

        // The folder model learns of the new folder from the file system in its own time.
        QModelIndex innerRow;
        QTRY_VERIFY((innerRow = shown->mapFromSource(fileSystem->index(inner))).isValid());
        // Making the row current is enough for the window to take it as the chosen folder; no
        // click is needed.
        folders->setCurrentIndex(innerRow);

        QCOMPARE(window.folder(), inner);
        QCOMPARE(ui::text(window, QStringLiteral("txtResimAdi")), inner);
        QCOMPARE(window.volume(), QStringLiteral("/")); // volumes mounted below the root stay its folders
        KELVORA_REQUIRE_CHILD(QListView, files, window, QStringLiteral("FileResim"));
        // The file list also fills in later, so its row count is retried.
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 1);
        QCOMPARE(files->model()->index(0, 0, files->rootIndex()).data().toString(), QStringLiteral("house1.png"));
    }

    // A volume that does not exist shows one message titled Kelvora, and the folder, path box and
    // selected volume stay as they were.
    void unavailableVolumeLeavesListsWhereTheyWere()
    {
        FILE_LISTS_ONCE();
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QTemporaryDir source;
        UploadPicture window(nullptr);
        window.chooseFolder(source.path());
        KELVORA_REQUIRE_CHILD(QComboBox, volumes, window, QStringLiteral("driveLetters"));
        const QString volumeBefore = volumes->currentData().toString();

        // The path lies inside the existing temporary folder, but nothing exists there.
        window.chooseVolume(source.path() + QStringLiteral("/no such volume"));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("This device is not available."));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Kelvora"));
        QCOMPARE(window.folder(), source.path());
        QCOMPARE(ui::text(window, QStringLiteral("txtResimAdi")), source.path());
        QCOMPARE(volumes->currentData().toString(), volumeBefore);
    }

    // Clicking a.png starts a read off the window's thread. The preview then shows the picture
    // stretched to the label's 153 x 129, so the 300 x 200 red picture has a red pixel at (150, 5)
    // near the top right. Moving down to b.png, which is text with a picture's suffix, selects it
    // and clears the preview without any message.
    void clickedFileIsPreviewedAndNoPictureClearsThePreview()
    {
        FILE_LISTS_ONCE();
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QTemporaryDir source;
        picturefiles::write(source.filePath(QStringLiteral("a.png")), {300, 200}, Qt::red);
        picturefiles::writeText(source.filePath(QStringLiteral("b.png")), "not a picture");
        UploadPicture window(nullptr);
        KELVORA_DO(ui::showExposed(window));
        window.chooseFolder(source.path());
        KELVORA_REQUIRE_CHILD(QListView, files, window, QStringLiteral("FileResim"));
        QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 2);
        const QModelIndex first = files->model()->index(0, 0, files->rootIndex());
        QCOMPARE(first.data().toString(), QStringLiteral("a.png"));

        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(first).center());

        KELVORA_REQUIRE_CHILD(QLabel, preview, window, QStringLiteral("imgSmall"));
        QCOMPARE(preview->text(), picturefiles::Loading); // read off the window's thread
        QVERIFY(picturefiles::waitWhileLoading(preview));
        QCOMPARE(preview->size(), QSize(153, 129));
        QCOMPARE(preview->pixmap().size(), QSize(153, 129)); // stretched to the preview
        QCOMPARE(preview->pixmap().toImage().pixelColor(150, 5), QColor(Qt::red));

        // Key_Down changes the current item, which the window takes as choosing b.png.
        QTest::keyClick(files, Qt::Key_Down);
        QVERIFY(picturefiles::waitWhileLoading(preview));

        QCOMPARE(window.selectedFileName(), QStringLiteral("b.png"));
        QCOMPARE(ui::text(window, QStringLiteral("txtResimAdi")), source.filePath("b.png"));
        QVERIFY(preview->pixmap().isNull());
        QVERIFY(doubles.messages->isEmpty());
    }

    // Rows come from picturefiles::addSampleRows, one Sample each.
    void everyPictureIsPreviewedUprightAndSavedOtherFilesRefused_data() { picturefiles::addSampleRows(); }

    // What the preview shows and whether Save takes the file; a file that is not a picture
    // is refused.
    void everyPictureIsPreviewedUprightAndSavedOtherFilesRefused()
    {
        QFETCH(picturefiles::Sample, sample);
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        QTemporaryDir source;
        const QString before = picturefiles::write(source.filePath(QStringLiteral("before.png")), {40, 30}, Qt::cyan);
        const QString chosen = picturefiles::samplePath(sample);
        const QString name = QFileInfo(chosen).fileName();
        UploadPicture window(nullptr);
        QSignalSpy finished(&window, &QDialog::finished);
        KELVORA_REQUIRE_CHILD(QLabel, preview, window, QStringLiteral("imgSmall"));
        // A valid cyan picture is previewed first, so a null pixmap later shows the preview was
        // cleared, not merely never filled.
        QVERIFY(picturefiles::choose(window, before));
        QVERIFY(!preview->pixmap().isNull());

        QVERIFY(picturefiles::choose(window, chosen));
        // An empty corner list marks a sample that is not a picture. Otherwise the preview must
        // fill the label, and its four corner colours must be near the expected ones.
        const QList<QColor> corners = picturefiles::shownCorners(sample);
        if (corners.isEmpty()) {
            QVERIFY(preview->pixmap().isNull());
        } else {
            QCOMPARE(preview->pixmap().size(), preview->size());
            const QList<QColor> seen = picturefiles::cornersOf(preview->pixmap().toImage());
            QVERIFY2(picturefiles::near(seen, corners), qPrintable(picturefiles::describe(seen)));
        }
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));

        QCOMPARE(doubles.messages->shown.size(), 1);
        // Refused files warn and leave no row, no copy and the dialog open; accepted ones are
        // stored byte for byte under their own file name and close it.
        if (corners.isEmpty()) {
            QCOMPARE(doubles.messages->last().text, QStringLiteral("The selected file is not a picture!"));
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
            QCOMPARE(folder.count(QStringLiteral("RESIM")), 0);
            QVERIFY(picturefiles::storedNames(folder).isEmpty());
            QCOMPARE(finished.size(), 0);
        } else {
            QCOMPARE(doubles.messages->last().text, QStringLiteral("Picture is saved to our database!"));
            QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM")),
                     (QList<QVariantList>{{estate, name}}));
            QCOMPARE(picturefiles::stored(folder, name), picturefiles::bytes(chosen));
            QCOMPARE(finished.size(), 1);
        }
    }

    // The chosen file is read off the window's thread: its preview shows "Loading…" meanwhile,
    // and Save pressed then goes on once the file has been read.
    void saveWhileTheChosenFileIsReadWaitsForIt()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        QTemporaryDir source;
        const QString picture = picturefiles::write(source.filePath(QStringLiteral("house1.jpg")), {40, 30}, Qt::red);
        UploadPicture window(nullptr);
        QSignalSpy finished(&window, &QDialog::finished);
        KELVORA_REQUIRE_CHILD(QLabel, preview, window, QStringLiteral("imgSmall"));

        window.chooseFile(picture);
        QCOMPARE(preview->text(), picturefiles::Loading);
        // Save pressed while the file is still loading shows nothing yet; the save completes once
        // the read ends, so the message is awaited with QTRY.
        KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));
        QVERIFY(doubles.messages->isEmpty());

        QTRY_COMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Picture Saved"));
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM")),
                 (QList<QVariantList>{{estate, QStringLiteral("house1.jpg")}}));
        QCOMPARE(finished.size(), 1);
    }

    // Columns: the kind of file written, the answer queued for the question about a cut-off file
    // (empty when no question is expected), the first message expected, and whether a row and a
    // copy result.
    void tooLargeOrCutOffPicturesAreRefusedOrAskedAbout_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer");  // to the question about a cut-off file, when asked
        QTest::addColumn<QString>("message"); // the first one shown
        QTest::addColumn<bool>("saved");
        const QString tooLarge =
            QStringLiteral("The picture is too large: at 6000 x 6000 pixels it needs more than 256 MB of memory to be "
                           "shown, so it cannot be saved. Please save it with fewer pixels and choose it again!");
        const QString incomplete =
            QStringLiteral("The picture file is incomplete: it ends before the picture does, so its lower part "
                           "shows grey. Press OK to save it as it is, or Cancel to choose another file.");
        const QString saved = QStringLiteral("Picture is saved to our database!");
        // 6000 x 6000 is 36,000,000 pixels, and the row's 288 MB means 8 bytes each, which is
        // above the 256 MB named in the refusal.
        QTest::newRow("16-bit PNG decoded whole in 288 MB")
            << QStringLiteral("huge.png") << QString() << tooLarge << false;
        QTest::newRow("cut-off JPEG, Cancel")
            << QStringLiteral("cut.jpg") << QStringLiteral("Cancel") << incomplete << false;
        QTest::newRow("cut-off JPEG, OK") << QStringLiteral("cut.jpg") << QStringLiteral("OK") << incomplete << true;
        QTest::newRow("whole JPEG") << QStringLiteral("whole.jpg") << QString() << saved << true;
        QTest::newRow("JPEG with bytes after its end") << QStringLiteral("trailer.jpg") << QString() << saved << true;
        QTest::newRow("progressive JPEG") << QStringLiteral("progressive.jpg") << QString() << saved << true;
    }

    // A picture too large to be shown is refused in words that say so; a cut-off JPEG, which
    // would show grey where its end is missing, is saved only when the user agrees.
    void tooLargeOrCutOffPicturesAreRefusedOrAskedAbout()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        ProgramFolder folder;
        ServiceDoubles doubles;
        // An answer is queued only for rows that expect the question; OK gives Answer::Ok and any
        // other text gives Cancel.
        if (!answer.isEmpty())
            doubles.messages->answers = {answer == QLatin1String("OK") ? shell::Answer::Ok : shell::Answer::Cancel};
        folder.addListing();
        QTemporaryDir source;
        const QString path = source.filePath(kind);
        // One encoded JPEG serves most rows: cut.jpg keeps its first six tenths (size * 6 / 10,
        // e.g. 6000 of 10000 bytes), trailer.jpg adds 100 zero bytes after it, and whole.jpg is
        // written as is.
        const QByteArray jpeg = picturefiles::encoded(picturefiles::corners({400, 300}, 60), path, 90);
        if (kind == QLatin1String("huge.png"))
            picturefiles::writeText(path, picturefiles::blackPng16({6000, 6000}));
        else if (kind == QLatin1String("cut.jpg"))
            picturefiles::writeText(path, jpeg.left(jpeg.size() * 6 / 10));
        else if (kind == QLatin1String("trailer.jpg"))
            picturefiles::writeText(path, jpeg + QByteArray(100, '\0'));
        else if (kind == QLatin1String("progressive.jpg"))
            picturefiles::writeText(path, picturefiles::progressiveJpeg(picturefiles::corners({400, 300}, 60)));
        else
            picturefiles::writeText(path, jpeg);
        UploadPicture window(nullptr);
        QSignalSpy finished(&window, &QDialog::finished);
        QVERIFY(picturefiles::choose(window, path));

        KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));

        QVERIFY(!doubles.messages->isEmpty());
        QCOMPARE(doubles.messages->shown.first().text, message);
        // Two messages appear only when OK was answered: the question, then the saved message.
        // Every other row shows exactly one.
        QCOMPARE(doubles.messages->shown.size(), !answer.isEmpty() && saved ? 2 : 1);
        QCOMPARE(folder.count(QStringLiteral("RESIM")), saved ? 1 : 0);
        QCOMPARE(picturefiles::storedNames(folder).size(), saved ? 1 : 0);
        QCOMPARE(finished.size(), saved ? 1 : 0);
        // The question is titled Message; a refusal without a question is a warning.
        if (!answer.isEmpty()) {
            QCOMPARE(doubles.messages->shown.first().title, QStringLiteral("Message"));
            if (saved)
                QCOMPARE(doubles.messages->last().title, QStringLiteral("Picture Saved"));
        } else if (!saved) {
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        }
    }

    // Three saves of red, green and green: both green saves are stored as house1 (2).jpg, and
    // their saved message then names both the taken name and the stored one.
    void renamedCopyIsToldInTheSavedMessage()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QTemporaryDir source;
        const QString red = picturefiles::write(source.filePath(QStringLiteral("a/house1.jpg")), {40, 30}, Qt::red);
        const QString green = picturefiles::write(source.filePath(QStringLiteral("b/house1.jpg")), {40, 30}, Qt::green);
        for (const QString &picture : {red, green, green}) {
            UploadPicture window(nullptr);
            QVERIFY(picturefiles::choose(window, picture));
            KELVORA_DO(ui::click(window, QStringLiteral("cmdKaydet")));
        }

        QCOMPARE(doubles.messages->shown.size(), 3);
        QCOMPARE(doubles.messages->shown[0].text, QStringLiteral("Picture is saved to our database!"));
        const QString renamed = QStringLiteral("Picture is saved to our database!\n"
                                               "Another picture is already named house1.jpg, so this one is stored "
                                               "as house1 (2).jpg.");
        QCOMPARE(doubles.messages->shown[1].text, renamed);
        QCOMPARE(doubles.messages->shown[2].text, renamed); // found again under its new name
        QCOMPARE(doubles.messages->shown[2].title, QStringLiteral("Picture Saved"));
    }

    // The source holds house1.png, an inner folder with house2.png, and an empty folder; each
    // chosen folder must list only its one file and no folders.
    void fileListShowsFilesOnly()
    {
        FILE_LISTS_ONCE();
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QTemporaryDir source;
        picturefiles::write(source.filePath(QStringLiteral("house1.png")), {40, 30}, Qt::red);
        picturefiles::write(source.filePath(QStringLiteral("inner/house2.png")), {40, 30}, Qt::red);
        QVERIFY(QDir(source.path()).mkdir(QStringLiteral("empty folder")));
        UploadPicture window(nullptr);
        KELVORA_DO(ui::showExposed(window));
        KELVORA_REQUIRE_CHILD(QListView, files, window, QStringLiteral("FileResim"));
        const auto shownFiles = [files] {
            QStringList names;
            for (int row = 0; row < files->model()->rowCount(files->rootIndex()); ++row)
                names.append(files->model()->index(row, 0, files->rootIndex()).data().toString());
            return names;
        };

        window.chooseFolder(source.filePath(QStringLiteral("inner")));
        QTRY_COMPARE(shownFiles(), QStringList{QStringLiteral("house2.png")});
        window.chooseFolder(source.path());
        QTRY_COMPARE(shownFiles(), QStringList{QStringLiteral("house1.png")});
        QTest::qWait(200); // the folders' details arrive later than their names
        // Checked again after the wait, so a folder entry that appears late still fails the case.
        QCOMPARE(shownFiles(), QStringList{QStringLiteral("house1.png")});
    }

    // The window is built while the current directory is the deep temporary folder, then the
    // directory is restored. The tree must make that folder current, selected and in view, and
    // keep it in view while the folders above it load.
    void folderListOpensOnTheCurrentFolderSelectedAndInSight()
    {
        FILE_LISTS_ONCE();
        ProgramFolder folder;
        ServiceDoubles doubles;
        folder.addListing();
        QTemporaryDir source;
        const QString deep = source.filePath(QStringLiteral("photos/2024/spring"));
        QVERIFY(QDir().mkpath(deep));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(deep));
        UploadPicture window(nullptr);
        QDir::setCurrent(before);
        KELVORA_DO(ui::showExposed(window));
        KELVORA_REQUIRE_CHILD(QTreeView, folders, window, QStringLiteral("DirResim"));
        auto *shown = qobject_cast<QSortFilterProxyModel *>(folders->model());
        auto *fileSystem = qobject_cast<QFileSystemModel *>(shown->sourceModel());
        // Maps the tree's current index through the proxy back to a file path.
        const auto currentFolder = [&] { return fileSystem->filePath(shown->mapToSource(folders->currentIndex())); };

        QTRY_COMPARE(currentFolder(), deep);
        QVERIFY(folders->selectionModel()->isSelected(folders->currentIndex()));
        // True when the current row's rectangle lies wholly inside the viewport.
        const auto inSight = [folders] {
            return folders->viewport()->rect().contains(folders->visualRect(folders->currentIndex()));
        };
        QTRY_VERIFY(inSight());
        QTest::qWait(1500); // the folders above it load meanwhile, moving the rows below them
        // Retried for up to ten seconds, so the tree may bring the row back into view after the
        // rows above it shift.
        QTRY_VERIFY_WITH_TIMEOUT(inSight(), 10000);
        QCOMPARE(currentFolder(), deep);
        QCOMPARE(window.folder(), deep);
    }
};

KELVORA_TEST(UploadPictureTest)
KELVORA_TEST_ON_SERVER(UploadPictureTest)
#include "tst_UploadPicture.moc"
