#include "ProgramFolder.h"
#include "TestEngine.h"

#include "store/EstateRows.h"
#include "store/EstateSearch.h"
#include "store/Listings.h"
#include "store/Schema.h"

#include <QTest>
#include <memory>

using store::EstateTextField;
using store::Money;
using testsupport::ProgramFolder;

namespace {

QList<qint64> estatesMatching(EstateTextField field, const QString &typed)
{
    std::vector<store::EstateLine> lines;
    store::EstateSearch::matching(field, typed).readInto(lines);
    QList<qint64> ids;
    for (const store::EstateLine &line : lines)
        ids.append(line.id);
    return ids;
}

} // namespace

// The reads of the search list and the rows they fill.
class EstateSearchTest : public QObject {
    Q_OBJECT
private slots:
    // The price list puts estates without a price first, and reads every listed column from the
    // price index, on a new database and on one written by the version before.
    void priceListIsReadFromItsIndexAlone_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("new database") << false;
        QTest::newRow("database of version 2") << true;
    }

    void priceListIsReadFromItsIndexAlone()
    {
        QFETCH(bool, older);
        if (older)
            KELVORA_FILE_ONLY();
        const auto folder = older ? std::make_unique<ProgramFolder>(ProgramFolder::MadeBySql{
                                        store::Schema::stepText(1) + store::Schema::stepText(2)})
                                  : std::make_unique<ProgramFolder>();
        folder->addEstate({.price = Money::fromUnits(900).toColumn()});
        folder->addEstate({.price = QVariant()});
        folder->addEstate({.price = Money::fromUnits(100).toColumn()});

        std::vector<store::EstateLine> lines;
        store::EstateSearch::allEstatesByPrice().readInto(lines);

        QList<qint64> ids;
        for (const store::EstateLine &line : lines)
            ids.append(line.id);
        QCOMPARE(ids, (QList<qint64>{2, 3, 1}));
        if (testsupport::onServer())
            return; // the plan below is the file's
        QCOMPARE(folder->scalar(QStringLiteral("PRAGMA user_version")).toInt(), store::DataVersion::Current);
        folder->reopen(); // a plan is made from the schema a connection read last
        QStringList plan;
        for (const QVariantList &step :
             folder->rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, FIYATI, "
                                         "PARABIRIMI FROM SORTBYPRICE")))
            plan.append(step.constLast().toString());
        QCOMPARE(plan, QStringList{QStringLiteral("SCAN EMLAK USING COVERING INDEX EMLAK_PRICE")});
    }

    // Rows another program wrote have no search keys; the program makes them when it connects,
    // and then finds the rows by place and by name, whatever their letter case and marks.
    void keysAnotherProgramLeftClearedAreMadeOnConnecting()
    {
        ProgramFolder folder;
        const qint64 estate =
            folder.addListing({.state = QStringLiteral("İzmir"), .city = QStringLiteral("Karşıyaka")},
                              {.firstName = QStringLiteral("Işıl"), .lastName = QStringLiteral("Straße")});
        if (testsupport::onServer()) // on a file the folder makes them as the program does
            QCOMPARE(folder.rows(QStringLiteral("SELECT IL_KEY IS NULL, ILCE_KEY IS NULL FROM EMLAK")),
                     (QList<QVariantList>{{true, true}}));

        QCOMPARE(estatesMatching(EstateTextField::City, QStringLiteral("KARSIYAKA")), QList<qint64>{estate});
        QCOMPARE(estatesMatching(EstateTextField::State, QStringLiteral("izmir")), QList<qint64>{estate});
        QCOMPARE(estatesMatching(EstateTextField::CustomerLastName, QStringLiteral("STRASSE")), QList<qint64>{estate});
        QCOMPARE(folder.rows(QStringLiteral("SELECT ISIM_KEY, SOYAD_KEY FROM MUSTERI")),
                 (QList<QVariantList>{{QStringLiteral("isil"), QStringLiteral("strasse")}}));
    }

    // A listing the program writes is found at once by its place and its customer's names: the
    // program makes its keys before its write ends, without connecting again.
    void listingTheProgramWroteIsFoundAtOnce()
    {
        ProgramFolder folder;
        folder.addListing(); // the program connects before its own write
        QCOMPARE(estatesMatching(EstateTextField::City, QStringLiteral("austin")), QList<qint64>{1});

        store::CustomerRecord customer;
        customer.firstName = QStringLiteral("Çağla");
        customer.lastName = QStringLiteral("Öztürk");
        store::Listings::Estate estate;
        estate.type = QStringLiteral("For Sale");
        estate.price = Money::fromUnits(250);
        estate.currency = QStringLiteral("TRY");
        estate.address = QStringLiteral("Bağdat Caddesi 5");
        estate.state = QStringLiteral("İstanbul");
        estate.city = QStringLiteral("Kadıköy");
        const store::Listings::Keys keys = store::Listings::addListing(customer, estate);

        QCOMPARE(estatesMatching(EstateTextField::City, QStringLiteral("KADIKOY")), QList<qint64>{keys.estateId});
        QCOMPARE(estatesMatching(EstateTextField::State, QStringLiteral("istanbul")), QList<qint64>{keys.estateId});
        QCOMPARE(estatesMatching(EstateTextField::CustomerFirstName, QStringLiteral("cagla")),
                 QList<qint64>{keys.estateId});
        QCOMPARE(estatesMatching(EstateTextField::CustomerLastName, QStringLiteral("ÖZTÜRK")),
                 QList<qint64>{keys.estateId});
    }

    // The compact rows of the search list give back every text as appended, across blocks of
    // texts and past the length a short text may have, and keep a shared text once.
    void estateRowsGiveBackWhatWasAppended()
    {
        using store::EstateRows;
        EstateRows rows;
        const QByteArray longAddress = QByteArray(300, 'x') + "\xC3\xA9";
        rows.append(7, 15'000'050, {"For Rent", "12 Oak Street", "Texas", "Austin", "USD"});
        rows.append(8, std::nullopt, {QByteArrayView(), longAddress, "Texas", "Kad\xC4\xB1k\xC3\xB6y", "USD"});
        for (int i = 0; i < 60000; ++i) // more texts than one block holds
            rows.append(100 + i, i,
                        {"For Sale", QByteArray::number(i) + " Long Avenue of Many Letters", "Utah", "Provo", "USD"});

        QCOMPARE(rows.size(), 60002);
        const store::EstateLine first = rows.line(0);
        QCOMPARE(first.id, 7);
        QCOMPARE(first.type, QStringLiteral("For Rent"));
        QCOMPARE(first.address, QStringLiteral("12 Oak Street"));
        QCOMPARE(first.price, Money::fromTenThousandths(15'000'050));
        QCOMPARE(first.currency, QStringLiteral("USD"));
        QVERIFY(!rows.price(1));
        QVERIFY(rows.text(1, EstateRows::Type).isEmpty());
        QCOMPARE(rows.text(1, EstateRows::Address), QString::fromUtf8(longAddress));
        QCOMPARE(rows.text(1, EstateRows::City), QStringLiteral("Kadıköy"));
        QCOMPARE(rows.textNumber(0, EstateRows::State), rows.textNumber(1, EstateRows::State));
        for (int i = 0; i < 60000; i += 997)
            QCOMPARE(rows.text(2 + i, EstateRows::Address),
                     QString::number(i) + QStringLiteral(" Long Avenue of Many Letters"));
        QCOMPARE(rows.text(60001, EstateRows::Address), QStringLiteral("59999 Long Avenue of Many Letters"));

        std::vector<qsizetype> order(size_t(rows.size()));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = qsizetype(order.size() - 1 - i);
        rows.reorder(order);
        QCOMPARE(rows.id(0), 60099);
        QCOMPARE(rows.line(60000).address, QString::fromUtf8(longAddress));
        QCOMPARE(rows.id(60001), 7);
    }
};

KELVORA_TEST(EstateSearchTest)
KELVORA_TEST_ON_SERVER(EstateSearchTest)
#include "tst_EstateSearch.moc"
