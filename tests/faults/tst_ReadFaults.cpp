// Reads that fail while a window is open: a desk's file another program holds locked, a
// server that was stopped. Each window that reads tells the user in words and stays as it
// was, what was typed or chosen included; the program never ends.
#include "Doubles.h"
#include "PinnedRegional.h"
#include "PostgresCluster.h"
#include "ProgramFolder.h"
#include "TestEngine.h"
#include "Ui.h"

#include "browse/ListingBrowser.h"
#include "records/EditRecord.h"
#include "records/NewRecord.h"
#include "report/MonthlyReport.h"
#include "search/SearchRecords.h"
#include "shell/Windows.h"
#include "store/Database.h"
#include "store/FaultWords.h"

#include <QComboBox>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <functional>

using testsupport::PostgresCluster;
using testsupport::ProgramFolder;
using testsupport::ServiceDoubles;
namespace ui = testsupport::ui;

namespace {

QString lastMessage(const ServiceDoubles &doubles)
{
    // Returns an empty string when no message has been shown yet, so it can be printed in a
    // failure text either way.
    return doubles.messages->isEmpty() ? QString() : doubles.messages->last().text;
}

} // namespace

namespace {

enum class ReadingWindow { ForRent, EditRecord, CustomerPicker, Search, Report };

// The file held by another program so that nothing can read it, or the server stopped; let
// go of when it ends.
class ReadFault {
public:
    explicit ReadFault(const ProgramFolder &folder)
    {
        // On the server backend the shared cluster is stopped instead of locking a file; m_stopped
        // records whether stopping worked, so the destructor starts only a cluster that this
        // object stopped.
        if (testsupport::onServer()) {
            m_stopped = PostgresCluster::shared().stop();
            return;
        }
        // Otherwise the lock holder takes an exclusive lock on the database file and must answer
        // with a line beginning "locked" within 10 s.
        m_holder.start(QStringLiteral(KELVORA_LOCK_HOLDER), {folder.databaseFile(), QStringLiteral("exclusive")});
        if (!m_holder.waitForReadyRead(10000) || !m_holder.readLine().startsWith("locked"))
            qFatal("the lock holder did not take the lock: %s", m_holder.readAllStandardError().constData());
    }
    // Starts the server again or tells the lock holder to let go and waits for it to end, so the
    // retry after the scope ends finds the database readable.
    ~ReadFault()
    {
        if (m_stopped)
            PostgresCluster::shared().start();
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.write("\n");
            m_holder.closeWriteChannel();
            m_holder.waitForFinished();
        }
    }
    // Copies are ruled out, so the server is started again and the holder let go only once for
    // each fault.
    ReadFault(const ReadFault &) = delete;
    ReadFault &operator=(const ReadFault &) = delete;

    // The words the failure is told in.
    static QString cause()
    {
        // The words differ by backend: an unreachable server on the server backend, the in-use
        // words for a locked file.
        return testsupport::onServer() ? QStringLiteral("cannot be reached: no database server answers there")
                                       : store::FaultWords::inUse();
    }

private:
    QProcess m_holder;
    bool m_stopped = false;
};

// A window that reads, brought to the moment before a read, with what the user sees of it.
struct Scene {
    std::unique_ptr<QWidget> window;
    // act starts the read; its lambdas hold a raw pointer to the window, which stays valid as long
    // as the Scene owns the window.
    std::function<ui::Done()> act;
    QStringList watched; // the controls whose texts must stay as they were
};

// Returns null when the window has no combo box of that name.
QComboBox *combo(QWidget &window, const char *name)
{
    return window.findChild<QComboBox *>(QLatin1String(name));
}

Scene sceneOf(ReadingWindow kind)
{
    Scene scene;
    switch (kind) {
    case ReadingWindow::ForRent:
        scene.window = std::make_unique<ListingBrowser>(ListingBrowser::Kind::ForRent, nullptr);
        // Two For Rent listings exist, so btnNext has another record to load, and a read that goes
        // through changes lblEmlakNo.
        scene.act = [w = scene.window.get()] { return ui::click(*w, QStringLiteral("btnNext")); };
        scene.watched = QStringList{QStringLiteral("lblEmlakNo"), QStringLiteral("Label2"), QStringLiteral("Label8")};
        break;
    case ReadingWindow::EditRecord:
        scene.window = std::make_unique<EditRecord>();
        scene.act = [w = scene.window.get()] { return ui::click(*w, QStringLiteral("btnLast")); };
        scene.watched = QStringList{QStringLiteral("lblEmlakNo"), QStringLiteral("lblEstateAdress")};
        break;
    case ReadingWindow::CustomerPicker:
        scene.window = std::make_unique<NewRecord>();
        scene.act = [w = scene.window.get()] {
            return ui::typeInto(*w, QStringLiteral("txtIsim"), QStringLiteral("Ada"))
                .then([&] { return ui::typeInto(*w, QStringLiteral("txtEmlakAdres"), QStringLiteral("5 Fault Lane")); })
                .then([&] { return ui::click(*w, QStringLiteral("cmdShowCustomers")); });
        };
        scene.watched = QStringList{QStringLiteral("txtIsim"), QStringLiteral("txtEmlakAdres")};
        break;
    case ReadingWindow::Search:
        scene.window = std::make_unique<SearchRecords>(nullptr);
        scene.act = [w = scene.window.get()] {
            return ui::click(*w, QStringLiteral("Option1(2)"))
                .then([&] { return ui::typeInto(*w, QStringLiteral("txtKeyword(2)"), QStringLiteral("Austin")); })
                .then([&] { return ui::click(*w, QStringLiteral("cmdSearch")); });
        };
        scene.watched = QStringList{QStringLiteral("txtKeyword(2)")};
        break;
    case ReadingWindow::Report:
        scene.window = std::make_unique<MonthlyReport>(nullptr);
        scene.act = [w = scene.window.get()] {
            // Index 2 of the month and index 0 of the year are expected later to read "March " and
            // "2005", the month and year of the report entry the test adds.
            combo(*w, "cmbMonth")->setCurrentIndex(2);
            combo(*w, "cmbYear")->setCurrentIndex(0);
            return ui::click(*w, QStringLiteral("cmdCreateReport"));
        };
        // The report watches no controls by name; its two combo boxes are still compared by
        // shownTexts.
        break;
    }
    return scene;
}

QStringList shownTexts(const Scene &scene)
{
    // The first entry is always "open" or "closed", followed by the watched controls in their
    // listed order and then the text of every combo box.
    QStringList texts{scene.window->isVisible() ? QStringLiteral("open") : QStringLiteral("closed")};
    for (const QString &name : scene.watched)
        texts.append(name + QLatin1Char('=') + ui::text(*scene.window, name));
    for (const QComboBox *box : scene.window->findChildren<QComboBox *>())
        texts.append(box->objectName() + QLatin1Char('=') + box->currentText());
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(ReadingWindow)

class ReadFaultsTest : public QObject {
    Q_OBJECT
    const testsupport::PinnedRegional m_regional{QDate(2005, 3, 15)};

private slots:
    void init()
    {
        // The 300 ms wait keeps the locked-file rows short; cleanup brings back the program's own
        // 5 s.
        store::Database::setBusyTimeout(std::chrono::milliseconds(300));
        // The runner does nothing with the dialog, so no modal loop waits on a user and the test
        // goes on.
        shell::Windows::setModalRunner([](QDialog *) {}); // an opened window only builds itself
    }
    void cleanup()
    {
        shell::Windows::setModalRunner({});
        store::Database::setBusyTimeout(std::chrono::milliseconds(5000));
    }

    void failedReadIsToldAndTheWindowStaysAsItWas_data()
    {
        QTest::addColumn<ReadingWindow>("kind");
        QTest::newRow("record bar, For Rent") << ReadingWindow::ForRent;
        QTest::newRow("record bar, Edit Record") << ReadingWindow::EditRecord;
        QTest::newRow("customer picker of New Record") << ReadingWindow::CustomerPicker;
        QTest::newRow("search") << ReadingWindow::Search;
        QTest::newRow("monthly report") << ReadingWindow::Report;
    }

    void failedReadIsToldAndTheWindowStaysAsItWas()
    {
        QFETCH(ReadingWindow, kind);
        ProgramFolder folder;
        ServiceDoubles doubles;
        testsupport::EstateRow forRent;
        forRent.type = QStringLiteral("For Rent");
        // The second listing differs from the first only in its address, so the record bar has two
        // For Rent records to move between.
        folder.addListing(forRent);
        forRent.address = QStringLiteral("9 Second Street");
        folder.addListing(forRent);
        // The entry falls in March 2005, the month the pinned date sets and the report act
        // chooses.
        folder.addReportEntry(QDate(2005, 3, 14), QStringLiteral("For Rent"), store::Money::fromUnits(900));
        Scene scene = sceneOf(kind);
        KELVORA_DO(ui::showExposed(*scene.window));
        // Opening the window with no fault must show no message; otherwise a later message could
        // come from the opening, not from the read.
        QVERIFY2(doubles.messages->isEmpty(), qPrintable(lastMessage(doubles)));
        const QStringList before = shownTexts(scene);

        {
            const ReadFault fault(folder);
            KELVORA_DO(scene.act());
            // Exactly one message, so a failure reported twice, or in two steps, fails the row.
            QCOMPARE(doubles.messages->shown.size(), 1);
            const QString told = doubles.messages->last().text;
            QVERIFY2(told.contains(ReadFault::cause()), qPrintable(told));
            if (kind == ReadingWindow::Report) {
                // The report's message begins with a numbered prefix, and its title is not
                // checked.
                QVERIFY2(told.startsWith(QStringLiteral("Error Description 1:")), qPrintable(told));
            } else {
                QVERIFY2(told.startsWith(QStringLiteral("Error Description: ")), qPrintable(told));
                QCOMPARE(doubles.messages->last().title, QStringLiteral("Error"));
            }
            // Only the record bars are compared as a whole here; the other acts type or choose
            // before they read, which changes what they show.
            if (kind == ReadingWindow::ForRent || kind == ReadingWindow::EditRecord)
                QCOMPARE(shownTexts(scene), before);
        }
        // What the act typed or chose is still there.
        if (kind == ReadingWindow::Search)
            QCOMPARE(ui::text(*scene.window, QStringLiteral("txtKeyword(2)")), QStringLiteral("Austin"));
        // The customer picker must keep both typed texts after its read fails.
        if (kind == ReadingWindow::CustomerPicker) {
            QCOMPARE(ui::text(*scene.window, QStringLiteral("txtIsim")), QStringLiteral("Ada"));
            QCOMPARE(ui::text(*scene.window, QStringLiteral("txtEmlakAdres")), QStringLiteral("5 Fault Lane"));
        }
        if (kind == ReadingWindow::Report) {
            QCOMPARE(combo(*scene.window, "cmbMonth")->currentText(), QStringLiteral("March "));
            QCOMPARE(combo(*scene.window, "cmbYear")->currentText(), QStringLiteral("2005"));
        }
        QVERIFY(scene.window->isVisible());

        // Once the file or the server is back, the same action reads.
        doubles.messages->shown.clear();
        // Runs the same act again once the fault scope has ended, and no message it shows may
        // begin with "Error".
        KELVORA_DO(scene.act());
        for (const testsupport::ShownMessage &message : std::as_const(doubles.messages->shown))
            QVERIFY2(!message.text.startsWith(QStringLiteral("Error")), qPrintable(message.text));
        // before.at(1) holds "lblEmlakNo=..." for both record bars, and section takes the text
        // after the first '=': for "lblEmlakNo=1" it gives "1", so the new record number must
        // differ from that.
        if (kind == ReadingWindow::ForRent || kind == ReadingWindow::EditRecord)
            QVERIFY(ui::text(*scene.window, QStringLiteral("lblEmlakNo")) != before.at(1).section('=', 1));
    }
};

KELVORA_TEST(ReadFaultsTest)
KELVORA_TEST_ON_SERVER(ReadFaultsTest)
#include "tst_ReadFaults.moc"
