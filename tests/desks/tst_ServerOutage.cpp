// A desk on a shared server whose server stops answering or restarts: the desk never freezes
// past its statement timeout, says what happened, and goes on once the server is back.
#include "Doubles.h"
#include "PinnedRegional.h"
#include "PostgresCluster.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "Ui.h"

#include "browse/ListingBrowser.h"
#include "search/SearchRecords.h"
#include "store/Database.h"
#include "store/ServerWords.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTreeView>
#include <chrono>

using testsupport::PostgresCluster;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

QString lastMessage(const ServiceDoubles &doubles)
{
    return doubles.messages->isEmpty() ? QString() : doubles.messages->last().text;
}

} // namespace
using namespace std::chrono_literals;

namespace {

// How long a statement may take in these tests: short, so that a stalled server is given up on soon.
constexpr std::chrono::milliseconds Limit = 1000ms;

// The server frozen while it lives, as a machine that stops answering.
class FrozenServer {
public:
    FrozenServer() { PostgresCluster::shared().freeze(); }
    ~FrozenServer() { PostgresCluster::shared().thaw(); }
    FrozenServer(const FrozenServer &) = delete;
    FrozenServer &operator=(const FrozenServer &) = delete;
};

qint64 addListings(ProgramFolder &folder, int count)
{
    testsupport::EstateRow estate;
    estate.type = QStringLiteral("For Rent");
    qint64 first = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 key = folder.addListing(estate);
        first = first ? first : key;
    }
    return first;
}

} // namespace

class ServerOutageTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{QDate(2005, 3, 15)};

private slots:
    void initTestCase()
    {
        testsupport::setOnServer(true);
        QVERIFY2(PostgresCluster::shared().isRunning(), qPrintable(PostgresCluster::shared().failure()));
    }
    void init() { store::Database::setStatementTimeout(Limit); }
    void cleanup()
    {
        store::Database::setStatementTimeout(5000ms);
        if (!PostgresCluster::shared().isRunning())
            PostgresCluster::shared().start();
    }

    // The server stops answering while a desk steps through its listings: the step ends with
    // words soon after the statement timeout, the window shows what it showed, and the next
    // step after the server is back goes through on a new connection.
    void aStalledServerIsToldAndLeftBehind()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 first = addListings(folder, 3);
        ListingBrowser window(ListingBrowser::Kind::ForRent, nullptr);
        KELVORA_DO(ui::showExposed(window));
        QCOMPARE(ui::text(window, QStringLiteral("lblEmlakNo")), QString::number(first));

        {
            const FrozenServer frozen;
            QElapsedTimer waited;
            waited.start();
            KELVORA_DO(ui::click(window, QStringLiteral("btnNext")));
            QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        }
        QCOMPARE(doubles.messages->shown.size(), 1);
        QCOMPARE(doubles.messages->last().text,
                 QStringLiteral("Error Description: ")
                     + store::ServerWords::stalled(store::Database::shownLocation(), Limit + 2000ms));
        QCOMPARE(ui::text(window, QStringLiteral("lblEmlakNo")), QString::number(first));

        doubles.messages->shown.clear();
        KELVORA_DO(ui::click(window, QStringLiteral("btnNext")));
        QVERIFY2(doubles.messages->isEmpty(), qPrintable(lastMessage(doubles)));
        QCOMPARE(ui::text(window, QStringLiteral("lblEmlakNo")), QString::number(first + 1));
    }

    // After the server restarted, the first action of a desk that was idle works: its lost
    // connection is opened again without a word. A search while the server is down says so.
    void aRestartedServerIsReconnectedSilently()
    {
        ProgramFolder folder;
        ServiceDoubles doubles;
        const qint64 first = addListings(folder, 3);
        ListingBrowser browser(ListingBrowser::Kind::ForRent, nullptr);
        SearchRecords search(nullptr);
        KELVORA_DO(ui::showExposed(browser));
        KELVORA_DO(ui::showExposed(search));

        QVERIFY(PostgresCluster::shared().stop());
        KELVORA_DO(ui::click(search, QStringLiteral("cmdListAll")));
        QCOMPARE(doubles.messages->shown.size(), 1);
        QVERIFY2(doubles.messages->last().text.contains(QLatin1String("cannot be reached")),
                 qPrintable(doubles.messages->last().text));
        QVERIFY(PostgresCluster::shared().start());

        doubles.messages->shown.clear();
        KELVORA_DO(ui::click(browser, QStringLiteral("btnLast")));
        QVERIFY2(doubles.messages->isEmpty(), qPrintable(lastMessage(doubles)));
        QCOMPARE(ui::text(browser, QStringLiteral("lblEmlakNo")), QString::number(first + 2));

        // A restart while the desk was idle again: the next action, a search, works as well.
        QVERIFY(PostgresCluster::shared().stop());
        QVERIFY(PostgresCluster::shared().start());
        KELVORA_DO(ui::click(search, QStringLiteral("cmdListAll")));
        QVERIFY2(doubles.messages->isEmpty(), qPrintable(lastMessage(doubles)));
        QCOMPARE(search.findChild<QTreeView *>(QStringLiteral("lstRecords"))->model()->rowCount(), 3);
    }
};

KELVORA_TEST(ServerOutageTest)
#include "tst_ServerOutage.moc"
