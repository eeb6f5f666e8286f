/*
 * Checks that CaselessOrder::ascending returns exactly the row order that std::stable_sort gives
 * with QString::compare(Qt::CaseInsensitive). The input is 70000 generated texts, so rows that
 * compare equal must keep their original order. The same texts are given to the Source once as
 * UTF-8 byte views and once as QStrings. Each data row sets only one of the two callbacks.
 */
#include "TestRegistry.h"
#include "search/CaselessOrder.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <numeric>

// A list long enough to be sorted in two halves side by side: the order is still exactly a
// stable sort by the case-insensitive comparison, across the halves' seam.
class CaselessOrderTest : public QObject {
    Q_OBJECT

    static QStringList longList()
    {
        const QStringList words{"Oak",
                                "oak",
                                "OAK",
                                "Straße",
                                "STRASSE",
                                "İzmir",
                                "ızmir",
                                "Σίσυφος",
                                "ΣΊΣΥΦΟΣ",
                                "𐐀x",
                                "𐐨x",
                                "Ｚ",
                                "z",
                                "",
                                "Zürich",
                                "ZÜRICH",
                                "Main Street Extension Long"};
        // A fixed seed makes the list the same on every run, so a failing order can be reproduced.
        QRandomGenerator random(20240601);
        QStringList texts;
        for (int i = 0; i < 70000; ++i) {
            const QString number = QString::number(random.bounded(500));
            // About one row in four is a bare word; the rest put a number from 0 to 499 and a
            // space before a word. Texts therefore repeat often, which tests how ties keep their
            // order, including across the middle of the list.
            texts.append(random.bounded(4) == 0 ? words.at(random.bounded(words.size()))
                                                : number + QLatin1Char(' ') + words.at(random.bounded(words.size())));
        }
        return texts;
    }

private slots:
    void longListOrdersAsAStableCaseInsensitiveSort_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("texts as UTF-8") << true;
        QTest::newRow("texts as QString") << false;
    }

    void longListOrdersAsAStableCaseInsensitiveSort()
    {
        QFETCH(bool, utf8);
        const QStringList texts = longList();
        // The callbacks capture bytes and texts by reference, so both must stay alive until
        // ascending returns.
        QList<QByteArray> bytes;
        for (const QString &text : texts)
            bytes.append(text.toUtf8());
        CaselessOrder::Source source;
        source.rows = texts.size();
        if (utf8)
            source.utf8 = [&](qsizetype row) { return QByteArrayView(bytes.at(row)); };
        else
            source.text = [&](qsizetype row) { return texts.at(row); };

        // The expected result is the row indices 0 to n-1, stable-sorted by their texts, so ties
        // keep ascending index order.
        std::vector<qsizetype> expected(size_t(texts.size()));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
            return texts.at(a).compare(texts.at(b), Qt::CaseInsensitive) < 0;
        });

        QCOMPARE(CaselessOrder::ascending(source), expected);
    }
};

KELVORA_TEST(CaselessOrderTest)
#include "tst_CaselessOrder.moc"
