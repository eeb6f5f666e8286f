/*
 * Drives the customer card, which is built from an estate key and an owner widget, through every
 * path the slots here check. Each slot builds its own ProgramFolder. The card finds its customer
 * at construction through the estate's row in MUSTERI_EMLAK and fills six value labels, which
 * shownValues reads back in a fixed order. ServiceDoubles records the messages and the printer
 * work the card asks for, so a slot can check that nothing was said or printed beyond what it
 * expects. The slots cover missing links and closed estates, NULL columns, wide keys, elided long
 * values, the printed page, and the Close, Print and save-as-PDF commands.
 */
#include "TestEngine.h"
#include "Doubles.h"
#include "PinnedRegional.h"
#include "ProgramFolder.h"
#include "ScatteredKeys.h"
#include "TestRegistry.h"
#include "Ui.h"

#include "browse/CustomerInformations.h"
#include "PdfPages.h"
#include "shell/ElidedLabel.h"
#include "shell/PrintSheets.h"
#include "shell/ToolBar.h"

#include <QGroupBox>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace testsupport;
namespace ui = testsupport::ui;

namespace {

// Object names of the six value labels, in the order first name, last name, address, second
// address line, first phone, second phone. The long-value slot pairs them by index with the
// CustomerRow fields in this order, and every expected list below follows it.
const char *const ValueLabels[] = {"lblIsim", "lblSoyad", "lblAdres", "lblAdres2", "lblTelefon1", "lblTelefon2"};

// Reads each label's text in the order of ValueLabels. Comparing the result with a QStringList
// therefore checks both the values and which label holds each one.
QStringList shownValues(const QWidget &card)
{
    QStringList values;
    for (const char *name : ValueLabels)
        values.append(ui::text(card, QString::fromLatin1(name)));
    return values;
}

// What the card is expected to show for the customer that addListing() adds when it is given no
// customer row.
const QStringList JohnSmith{"John", "Smith", "4 Elm Road", "Apt 2", "555-0101", "555-0102"};

} // namespace

class CustomerInformationsTest : public QObject {
    Q_OBJECT

    QWidget m_owner; // stands in for the main window
    // Held as a member, so it stays alive across every slot rather than for one.
    const PinnedRegional m_regional;

private slots:
    void showsTheCustomerOfTheEstate()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        // The default listing is added second, behind one whose customer is Ann Lee. A card that
        // took the first customer row of the table would show Ann instead of John Smith.
        folder.addListing({}, CustomerRow{"Ann", "Lee", "1 Bay St", "Floor 3", "555-1", "555-2"});
        const qint64 estate = folder.addListing();
        CustomerInformations card(estate, &m_owner);
        QCOMPARE(card.windowTitle(), QStringLiteral("Customer Informations"));
        QCOMPARE(ui::text(card, QStringLiteral("Frame2")), QStringLiteral("Customer Informations"));
        QCOMPARE(shownValues(card), JohnSmith);
        // A found customer brings no message at all.
        QVERIFY(doubles.messages->isEmpty());
    }

    void estateWithSeveralLinkRowsShowsTheFirstOne()
    {
        ProgramFolder folder;
        const qint64 estate = folder.addListing();
        const qint64 other = folder.addCustomer(CustomerRow{"Ann", "Lee", "1 Bay St", "Floor 3", "555-1", "555-2"});
        // A second link row for the same estate points at Ann Lee and is inserted after the row
        // addListing made. The card must still show John Smith, the customer of the earlier link
        // row.
        folder.exec(QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)"), {estate, other});
        CustomerInformations card(estate, &m_owner);
        QCOMPARE(shownValues(card), JohnSmith);
    }

    // Keys that do not line up: the card finds the customer through the estate's link row,
    // whatever the customer's own key; a customer with two estates shows on both cards.
    void showsTheCustomerLinkedToTheEstateKey_data()
    {
        QTest::addColumn<qint64>("estate");
        // One row per estate that ScatteredKeys lists as open, named by its key, so a failure
        // names the estate whose customer went wrong.
        for (const ScatteredListing &listing : ScatteredKeys::openListings())
            QTest::addRow("estate %lld", listing.estate) << listing.estate;
    }

    void showsTheCustomerLinkedToTheEstateKey()
    {
        QFETCH(qint64, estate);
        ServiceDoubles doubles;
        ProgramFolder folder;
        // Built on this slot's folder. listing(estate) then gives the customer row expected for
        // the key fetched in the data slot.
        const ScatteredKeys keys(folder);
        const CustomerRow &c = keys.listing(estate).customerRow;
        CustomerInformations card(estate, &m_owner);
        QCOMPARE(shownValues(card), (QStringList{c.firstName, c.lastName, c.address, c.address2, c.phone1, c.phone2}));
        QVERIFY(doubles.messages->isEmpty());
    }

    // An estate without a customer to show, or closed meanwhile, is told in words; the card
    // stays empty (its opener then opens none).
    void noCustomerToShowIsToldInWords_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Both missing-customer cases expect the same text; only a closed estate is told apart.
        const QString noCustomer = QStringLiteral("No customer is linked to this estate.");
        // Each change deletes every row of one table after the listing is added. Without
        // MUSTERI_EMLAK there is no link, without MUSTERI the link row points at nothing, and
        // without EMLAK the estate itself is gone.
        QTest::newRow("no link row") << "DELETE FROM MUSTERI_EMLAK" << noCustomer;
        QTest::newRow("link row without its customer") << "DELETE FROM MUSTERI" << noCustomer;
        QTest::newRow("estate closed meanwhile")
            << "DELETE FROM EMLAK" << "This listing no longer exists: it was closed at another desk.";
    }

    void noCustomerToShowIsToldInWords()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        ServiceDoubles doubles;
        ProgramFolder folder;
        const qint64 estate = folder.addListing();
        // The change runs before the card is built, because the card looks up its customer in its
        // constructor and the checks follow at once.
        folder.exec(change);
        CustomerInformations card(estate, &m_owner);
        // QStringList(6) is six empty strings: every label stays blank.
        QCOMPARE(shownValues(card), QStringList(6));
        // Exactly one message is shown during construction, for each of the three changes.
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text, message);
        QCOMPARE(doubles.messages->last().title, QStringLiteral("Information"));
        QCOMPARE(doubles.messages->last().buttons, shell::Buttons::Ok);
    }

    // Other programs and old databases keep an empty field as NULL.
    void emptyValueShowsAsEmptyLabel_data()
    {
        // Column names are spelled as in the database, since the slot writes them straight into an
        // UPDATE.
        QTest::addColumn<QStringList>("emptyColumns");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no first name") << QStringList{"ISIM"}
                                       << QStringList{"", "Smith", "4 Elm Road", "Apt 2", "555-0101", "555-0102"};
        QTest::newRow("no second address line")
            << QStringList{"ADRES2"} << QStringList{"John", "Smith", "4 Elm Road", "", "555-0101", "555-0102"};
        QTest::newRow("no second phone") << QStringList{"TELEFON2"}
                                         << QStringList{"John", "Smith", "4 Elm Road", "Apt 2", "555-0101", ""};
        // Five of six columns become NULL and only SOYAD keeps its value. NULL in every other
        // position must leave an empty label without shifting the other values.
        QTest::newRow("only a last name") << QStringList{"ISIM", "ADRES", "ADRES2", "TELEFON1", "TELEFON2"}
                                          << QStringList{"", "Smith", "", "", "", ""};
    }

    void emptyValueShowsAsEmptyLabel()
    {
        QFETCH(QStringList, emptyColumns);
        QFETCH(QStringList, shown);
        ServiceDoubles doubles;
        ProgramFolder folder;
        const qint64 estate = folder.addListing();
        for (const QString &column : emptyColumns)
            folder.exec(QStringLiteral("UPDATE MUSTERI SET %1 = NULL").arg(column));

        CustomerInformations card(estate, &m_owner);

        QCOMPARE(shownValues(card), shown);
        QVERIFY(doubles.messages->isEmpty());
    }

    void customerKeyOfAnySizeShows_data()
    {
        QTest::addColumn<qint64>("customerKey");
        // 32768 is one past the largest signed 16-bit value, 32767. 5000000000 is past 4294967296,
        // the first value that needs more than 32 bits.
        QTest::newRow("just above 16 bits signed") << qint64(32768);
        QTest::newRow("above 16 bits") << qint64(40000);
        QTest::newRow("above 32 bits") << qint64(5000000000);
    }

    void customerKeyOfAnySizeShows()
    {
        QFETCH(qint64, customerKey);
        ServiceDoubles doubles;
        ProgramFolder folder;
        const qint64 estate = folder.addEstate();
        // The customer and its link row are inserted by hand, so that MUSTERI_ID carries the key
        // under test.
        folder.exec(QStringLiteral("INSERT INTO MUSTERI (MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2) "
                                   "VALUES (?, 'Kim', 'Park', '8 Hill Rd', 'Unit 5', '555-8', '555-9')"),
                    {customerKey});
        folder.exec(QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)"),
                    {estate, customerKey});
        CustomerInformations card(estate, &m_owner);
        QCOMPARE(shownValues(card), (QStringList{"Kim", "Park", "8 Hill Rd", "Unit 5", "555-8", "555-9"}));
        QVERIFY(doubles.messages->isEmpty());
    }

    // The longest values the columns hold, in wide letters: each label shows what fits with
    // "…" and the whole value as its tooltip; text() stays the stored value.
    void longValuesAreElidedWithTheWholeValueAsTooltip()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        // Fifteen and thirty-five wide letters fill the first five columns. The second phone,
        // "555", is the one value short enough to fit.
        const CustomerRow wide{QString(15, u'W'), QString(15, u'M'), QString(35, u'W'),
                               QString(35, u'M'), QString(15, u'W'), QStringLiteral("555")};
        CustomerInformations card(folder.addListing({}, wide), &m_owner);
        // Shown and active, so the labels have their real widths before elision is checked.
        KELVORA_DO(ui::showActive(card));
        const QStringList values{wide.firstName, wide.lastName, wide.address, wide.address2, wide.phone1, wide.phone2};
        for (int i = 0; i < 6; ++i) {
            KELVORA_REQUIRE_CHILD(shell::ElidedLabel, label, card, QString::fromLatin1(ValueLabels[i]));
            QCOMPARE(label->text(), values.at(i));
            // Only "555" fits; every other value must be elided.
            const bool fits = values.at(i) == QStringLiteral("555");
            QCOMPARE(label->isElided(), !fits);
            // The text drawn at the label's own contents width ends in "…" exactly when the label
            // reports itself elided.
            QCOMPARE(label->shownText(label->contentsRect().width()).endsWith(u'…'), !fits);
            label->grab(); // painted, as the user sees it
            // Compared only after the grab, since the tooltip is expected once the label has
            // painted. A value that fits has an empty tooltip.
            QCOMPARE(label->toolTip(), fits ? QString() : values.at(i));
        }
    }

    // The printed card keeps every row: no value reaches over a caption, also where the
    // printer's letters are wider than the screen's.
    void printedCardKeepsEveryCaption()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        // Unlike the screen slot, the second phone is wide too, so every row is at its longest.
        const CustomerRow wide{QString(15, u'W'), QString(15, u'M'), QString(35, u'W'),
                               QString(35, u'M'), QString(15, u'W'), QString(15, u'M')};
        CustomerInformations card(folder.addListing({}, wide), &m_owner);
        KELVORA_DO(ui::showActive(card));
        QTemporaryDir temporary;
        const QString file = temporary.filePath(QStringLiteral("card.pdf"));
        {
            // The writer lives in its own scope, so it is destroyed before PdfPages opens the
            // file.
            QPdfWriter pdf(file);
            QVERIFY(shell::PrintSheets::draw(pdf, shell::Printout(QStringLiteral("card"), &card)));
        }
        const PdfPages pdf(file);
        // Page 1 is rendered at 96 dots per inch. The word boxes are scaled below by the same 96
        // to land on this picture's pixels.
        const QImage page = pdf.picture(1, 96);
        const struct {
            const char *word;
            int count;
        } captions[] = {{"Firstname", 1}, {"Lastname", 1}, {"Address", 2}, {"Phone", 2}};
        for (const auto &caption : captions) {
            const QList<QRectF> boxes = pdf.wordBoxes(1, QString::fromLatin1(caption.word));
            QCOMPARE(boxes.size(), caption.count);
            for (const QRectF &box : boxes) {
                // The caption's dark blue is still there, not painted over by a value.
                const QRect pixels(QPoint(int(box.left() * 96), int(box.top() * 96)),
                                   QPoint(int(box.right() * 96), int(box.bottom() * 96)));
                int blue = 0;
                for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                    for (int x = pixels.left(); x <= pixels.right(); ++x)
                        blue += page.pixelColor(x, y).blue() > 150 && page.pixelColor(x, y).red() < 80;
                // More than ten such pixels are required inside each box. A box of 0.5 by 0.15
                // inches covers 48 by 14 pixels, so ten is a small share of it.
                QVERIFY2(blue > 10, caption.word);
            }
        }
    }

    void closeClosesWithoutPrinting()
    {
        ServiceDoubles doubles;
        ProgramFolder folder;
        CustomerInformations card(folder.addListing(), &m_owner);
        card.show();
        // The close button is found by object name. Its caption carries & before C as the keyboard
        // mnemonic.
        KELVORA_REQUIRE_CHILD(QToolButton, close, card, QStringLiteral("Close"));
        QCOMPARE(shell::ToolBar::captionOf(close), QStringLiteral("&Close"));
        KELVORA_DO(ui::clickToolbar(card, QStringLiteral("Close")));
        // Hidden after the click, and the printer double recorded no page.
        QVERIFY(!card.isVisible());
        QVERIFY(doubles.printer->printed.isEmpty());
        QVERIFY(doubles.messages->isEmpty());
    }

    void printPrintsTheCard_data()
    {
        QTest::addColumn<bool>("printerFails");
        QTest::newRow("printed") << false;
        QTest::newRow("printer fails") << true;
    }

    void printPrintsTheCard()
    {
        QFETCH(bool, printerFails);
        ServiceDoubles doubles;
        // Makes the printer double fail, so the card's error path runs for the second data row.
        doubles.printer->fail = printerFails;
        ProgramFolder folder;
        CustomerInformations card(folder.addListing(), &m_owner);
        card.show();
        KELVORA_REQUIRE_CHILD(QToolButton, print, card, QStringLiteral("Print"));
        QCOMPARE(shell::ToolBar::captionOf(print), QStringLiteral("&Print"));
        KELVORA_DO(ui::clickToolbar(card, QStringLiteral("Print")));

        if (printerFails) {
            QCOMPARE(doubles.messages->shown.size(), 1);
            QCOMPARE(doubles.messages->last().text, QStringLiteral("There is an error occured when printing!"));
            QCOMPARE(doubles.messages->last().title, QStringLiteral("Print Error Occured"));
        } else {
            QCOMPARE(doubles.printer->printed.size(), 1);
            // The printed image has the size of a grab of the card, so the card as it stands on
            // screen is what was printed.
            QCOMPARE(doubles.printer->printed.first().size(), card.grab().toImage().size());
            QCOMPARE(doubles.printer->printouts.first().jobName,
                     QStringLiteral("Kelvora – Customer Informations John Smith"));
            QVERIFY(doubles.messages->isEmpty());
        }
        // Whether printing worked or not, the card stays open and keeps its values.
        QVERIFY(card.isVisible());
        QCOMPARE(shownValues(card), JohnSmith);
    }

    void savesTheCardAsPdf()
    {
        ServiceDoubles doubles;
        // The answer the printer double gives when asked for a PDF file name.
        doubles.printer->pdfFileAnswer = QStringLiteral("/tmp/card.pdf");
        ProgramFolder folder;
        CustomerInformations card(folder.addListing(), &m_owner);

        // Saves once from the menu and once by shortcut, hence the two saved file names below.
        KELVORA_DO(ui::savePdfFromMenuAndShortcut(card, QStringLiteral("Print")));

        QCOMPARE(doubles.printer->savedPdfFiles, QStringList(2, QStringLiteral("/tmp/card.pdf")));
        QCOMPARE(doubles.printer->savedPdfs.first().source.data(), &card);
        // The suggested file name is the print slot's job name followed by ".pdf".
        QVERIFY(doubles.printer->suggestedPdfFiles.first().endsWith(
            QStringLiteral("/Kelvora – Customer Informations John Smith.pdf")));
        QVERIFY(doubles.printer->printed.isEmpty());
        QVERIFY(card.isVisible());
    }
};

// Both registration macros take the class, so every slot above is meant to pass under each.
KELVORA_TEST(CustomerInformationsTest)
KELVORA_TEST_ON_SERVER(CustomerInformationsTest)
#include "tst_CustomerInformations.moc"
