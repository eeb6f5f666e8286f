#include "Doubles.h"
#include "PictureFiles.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "TestRegistry.h"

#include "pictures/RemovePicture.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using testsupport::EstateRow;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;

namespace {

QListWidget *pictureList(RemovePicture &window)
{
    return window.findChild<QListWidget *>(QStringLiteral("lstRemovePicture"));
}

QStringList names(RemovePicture &window)
{
    QStringList result;
    for (int row = 0; row < pictureList(window)->count(); ++row)
        result.append(pictureList(window)->item(row)->text());
    return result;
}

void click(RemovePicture &window, const char *button)
{
    QTest::mouseClick(window.findChild<QToolButton *>(QString::fromLatin1(button)), Qt::LeftButton);
}

void selectName(RemovePicture &window, const QString &name)
{
    const auto found = pictureList(window)->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    found.first()->setSelected(true);
}

} // namespace

class RemovePictureTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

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
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblEmlakNo"))->text(), QString::number(first));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblType"))->text(), QStringLiteral("For Rent"));
        QCOMPARE(names(window), (QStringList{QStringLiteral("front.jpg"), QStringLiteral("back.jpg")}));

        click(window, "btnNext");
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblEmlakNo"))->text(), QString::number(bare));
        QVERIFY(names(window).isEmpty());

        click(window, "btnLast");
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblEmlakNo"))->text(), QString::number(third));
        QCOMPARE(names(window), QStringList{QStringLiteral("garden.jpg")});

        click(window, "btnFirst");
        QCOMPARE(names(window), (QStringList{QStringLiteral("front.jpg"), QStringLiteral("back.jpg")}));
        QVERIFY(doubles.messages->isEmpty());
    }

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
        click(window, "btnNext");
        selectName(window, QStringLiteral("house.jpg"));

        click(window, "cmdRemove");

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Picture is successfully removed!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Success"));
        QCOMPARE(folder.rows(QStringLiteral("SELECT EMLAK_ID, RESIM FROM RESIM")),
                 (QList<QVariantList>{{other, QStringLiteral("house.jpg")}}));
        QVERIFY(names(window).isEmpty());
        QVERIFY(!picturefiles::stored(folder, QStringLiteral("house.jpg")).isEmpty()); // files stay
        click(window, "btnFirst");
        QCOMPARE(names(window), QStringList{QStringLiteral("house.jpg")});
    }

    void oneRemoveDeletesOneOfTwoRecordsOfAName()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("O'Brien house.jpg"));
        folder.addPictureRecord(estate, QStringLiteral("O'Brien house.jpg"));
        folder.addPictureRecord(estate, QStringLiteral("side.jpg"));
        RemovePicture window(nullptr);
        QCOMPARE(names(window).size(), 3);
        selectName(window, QStringLiteral("O'Brien house.jpg"));

        click(window, "cmdRemove");

        QCOMPARE(doubles.messages->last().title, QStringLiteral("Success"));
        QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM RESIM WHERE RESIM = ?"),
                               {QStringLiteral("O'Brien house.jpg")})
                     .toInt(),
                 1);
        QCOMPARE(names(window), (QStringList{QStringLiteral("O'Brien house.jpg"), QStringLiteral("side.jpg")}));
        QVERIFY(pictureList(window)->selectedItems().isEmpty());
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblEmlakNo"))->text(), QString::number(estate));
    }

    void removeWithoutSelectionWarnsAndDeletesNothing()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.jpg"));
        RemovePicture window(nullptr);

        click(window, "cmdRemove");

        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, QStringLiteral("Please select a picture!"));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Warning!"));
        QCOMPARE(folder.count(QStringLiteral("RESIM")), 1);
        QCOMPARE(names(window), QStringList{QStringLiteral("front.jpg")});
    }

    void recordRemovedMeanwhileIsReported()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 estate = folder.addListing();
        folder.addPictureRecord(estate, QStringLiteral("front.jpg"));
        RemovePicture window(nullptr);
        selectName(window, QStringLiteral("front.jpg"));
        folder.exec(QStringLiteral("DELETE FROM RESIM"));

        click(window, "cmdRemove");

        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY(doubles.messages->last().text.startsWith(QStringLiteral("Error Description: ")));
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
    }
};

KELVORA_TEST(RemovePictureTest)
KELVORA_TEST_ON_SERVER(RemovePictureTest)
#include "tst_RemovePicture.moc"
