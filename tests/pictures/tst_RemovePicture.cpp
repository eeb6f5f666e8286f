/*
 * Tests the RemovePicture window against a ProgramFolder seeded with listings and picture records.
 * They check that its list follows the shown estate, that Remove deletes exactly one record of the
 * shown estate, and that a missing selection or a vanished record is answered by a message through
 * the messages double. Each case makes its folder and doubles before the window, so the window
 * reads the seeded data as it is built. The two helpers find the list widget by object name and
 * either read its texts or select one item.
 */
#include "Doubles.h"
#include "PictureFiles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "pictures/RemovePicture.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

// Object name of the window's picture list; both helpers look it up by this name, so a renamed
// list makes each list check fail with the noChild text.
const QString PictureList = QStringLiteral("lstRemovePicture");

// The names the list shows, or the missing list's name.
QStringList names(RemovePicture &window)
{
    auto *list = ui::child<QListWidget>(window, PictureList);
    // Returning the noChild text as the only entry means an expected-empty check fails too,
    // because the result is then not empty.
    if (!list)
        return {ui::noChild(window, PictureList, "QListWidget")};
    QStringList result;
    // Rows are read in list order, so whole-list comparisons also check the order shown, such as
    // front.jpg before back.jpg as they were added.
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

// Selects the first item whose text equals name exactly; with two items of one name, as in the
// O'Brien case, only the first is selected, and a name not in the list fails with its own text.
ui::Done selectName(RemovePicture &window, const QString &name)
{
    auto *list = ui::child<QListWidget>(window, PictureList);
    if (!list)
        return ui::Done::failed(ui::noChild(window, PictureList, "QListWidget"));
    const auto found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return ui::Done::failed(QStringLiteral("%1 is not in the list").arg(name));
    found.first()->setSelected(true);
    return {};
}

} // namespace

class RemovePictureTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional;

private slots:
    // Pictures go to the first and third listings only, and the third's picture is added between
    // the first's two, yet the first still lists only its own two in the order added; the bare
    // second shows an empty list, and navigating shows no message.
    void listFollowsTheShownEstate()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 first = folder.addListing(EstateRow{QStringLiteral("For Rent")});
        const qint64 bare = folder.addListing();
        const qint64 third = folder.addListing();
        folder.addPictureRecord(first, QStringLiteral("front.jpg"));
        folder.addPictureRecord(third, QStringLiteral("garden.jpg"));
        folder.addPictureRecord(first, QStringLiteral("back.jpg"));

        RemovePicture window(nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Remove Picture"));
        QCOMPARE(ui::text(window, QStringLiteral("lblEmlakNo")), QString::number(first));
        QCOMPARE(ui::text(window, QStringLiteral("lblType")), QStringLiteral("For Rent"));
        QCOMPARE(names(window), (QStringList{QStringLiteral("front.jpg"), QStringLiteral("back.jpg")}));

        KELVORA_DO(ui::click(window, "btnNext"));
        QCOMPARE(ui::text(window, QStringLiteral("lblEmlakNo")), QString::number(bare));
        QVERIFY(names(window).isEmpty());

        KELVORA_DO(ui::click(window, "btnLast"));
        QCOMPARE(ui::text(window, QStringLiteral("lblEmlakNo")), QString::number(third));
        QCOMPARE(names(window), QStringList{QStringLiteral("garden.jpg")});

        KELVORA_DO(ui::click(window, "btnFirst"));
        QCOMPARE(names(window), (QStringList{QStringLiteral("front.jpg"), QStringLiteral("back.jpg")}));
        QVERIFY(doubles.messages->isEmpty());
    }

    // Both estates hold a record named house.jpg backed by one stored file; Remove on the shown
    // second estate must delete only that estate's row, keep the other's row and the file, and
    // empty the list.
    void removeTakesTheShownEstatesRecordNotAnotherEstates()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 other = folder.addListing();
        const qint64 shown = folder.addListing();
        folder.addPictureRecord(other, QStringLiteral("house.jpg"));
        folder.addPictureRecord(shown, QStringLiteral("house.jpg"));
        picturefiles::writeStored(folder, QStringLiteral("house.jpg"), {20, 20}, Qt::red);
        RemovePicture window(nullptr);
        // btnNext moves to the second listing, whose record is the one that must go.
        KELVORA_DO(ui::click(window, "btnNext"));
        KELVORA_DO(selectName(window, QStringLiteral("house.jpg")));

        KELVORA_DO(ui::click(window, "cmdRemove"));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Picture is successfully removed!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Success"));
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM")),
                 (QList<QVariantList>{{other, QStringLiteral("house.jpg")}}));
        QVERIFY(names(window).isEmpty());
        QVERIFY(!picturefiles::stored(folder, QStringLiteral("house.jpg")).isEmpty()); // files stay
        // Back on the first estate, its own house.jpg is still listed.
        KELVORA_DO(ui::click(window, "btnFirst"));
        QCOMPARE(names(window), QStringList{QStringLiteral("house.jpg")});
    }

    // Two identical records plus side.jpg: one Remove deletes one row, leaves the other duplicate
    // listed, clears the selection and stays on the same estate; the apostrophe in the name must
    // survive both the delete and the count query.
    void oneRemoveDeletesOneOfTwoRecordsOfAName()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("O'Brien house.jpg"));
        folder.addPictureRecord(estate, QStringLiteral("O'Brien house.jpg"));
        folder.addPictureRecord(estate, QStringLiteral("side.jpg"));
        RemovePicture window(nullptr);
        // Duplicates are listed separately, so three rows show.
        QCOMPARE(names(window).size(), 3);
        KELVORA_DO(selectName(window, QStringLiteral("O'Brien house.jpg")));

        KELVORA_DO(ui::click(window, "cmdRemove"));

        QCOMPARE(doubles.messages->last().title, QStringLiteral("Success"));
        QCOMPARE(folder
                     .scalar(QStringLiteral("SELECT count(*) FROM RESIM WHERE RESIM = ?"),
                             {QStringLiteral("O'Brien house.jpg")})
                     .toInt(),
                 1);
        QCOMPARE(names(window), (QStringList{QStringLiteral("O'Brien house.jpg"), QStringLiteral("side.jpg")}));
        KELVORA_REQUIRE_CHILD(QListWidget, list, window, PictureList);
        QVERIFY(list->selectedItems().isEmpty());
        QCOMPARE(ui::text(window, QStringLiteral("lblEmlakNo")), QString::number(estate));
    }

    // With nothing selected, Remove shows one warning and leaves the single record and the list
    // unchanged.
    void removeWithoutSelectionWarnsAndDeletesNothing()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.jpg"));
        RemovePicture window(nullptr);

        KELVORA_DO(ui::click(window, "cmdRemove"));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Please select a picture!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        QCOMPARE(folder.count(QStringLiteral("RESIM")), 1);
        QCOMPARE(names(window), QStringList{QStringLiteral("front.jpg")});
    }

    // The record is deleted behind the window after it was selected, so Remove must report an
    // error starting with the Error Description prefix instead of success.
    void recordRemovedMeanwhileIsReported()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.jpg"));
        RemovePicture window(nullptr);
        KELVORA_DO(selectName(window, QStringLiteral("front.jpg")));
        folder.exec(QStringLiteral("DELETE FROM RESIM"));

        KELVORA_DO(ui::click(window, "cmdRemove"));

        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY(doubles.messages->last().text.startsWith(QStringLiteral("Error Description: ")));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
    }
};

KELVORA_TEST(RemovePictureTest)
KELVORA_TEST_ON_SERVER(RemovePictureTest)
#include "tst_RemovePicture.moc"
