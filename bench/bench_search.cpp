// kelvora-bench-search: times the search window on a large generated database against a
// plain read of the same rows through the SQLite C API. See README.md.
#include "EstateGenerator.h"

#include "app/Resources.h"
#include "search/SearchRecords.h"
#include "shell/Messages.h"
#include "shell/Paths.h"
#include "store/EstateSearch.h"
#include "store/SearchKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

// The cities the timed searches look for, typed as a user might: the generator spreads estates
// over fifty-five places, among them "Austin" and "Kadıköy".
const QString SearchedCity = QStringLiteral("AUSTIN");
// Generates a database of estates in a temporary folder, shows the search window offscreen, and
// times its buttons and header clicks through simulated mouse clicks. In each run it also times
// the same row reads straight through SQLite on a read-only connection. Bench finds the window's
// widgets by object name and counts painting as part of each step. CountingMessages replaces the
// message service so no box waits. Medians of the runs are printed beside the raw figures with
// their ratio, then checked against fixed targets.
const QString SearchedCityWithoutMarks = QStringLiteral("kadikoy");

// The raw counterpart of List All.
const char *const ListAllSql = "SELECT EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, FIYATI, PARABIRIMI FROM EMLAK";
// The raw counterpart of the "PRICE" relist.
const char *const ByPriceSql = "SELECT EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, FIYATI, PARABIRIMI FROM SORTBYPRICE";
// The same rows as the search finds, read through the city's search-key index.
const char *const ByCitySql =
    "SELECT EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, FIYATI, PARABIRIMI FROM EMLAK WHERE ILCE_KEY = ?";

// Message boxes would wait for a user; the benchmark counts them instead.
class CountingMessages : public shell::MessageService {
public:
    // Always answers Ok and counts the call. The count is printed, so any box raised during the
    // runs shows up in the output.
    shell::Answer ask(QWidget *, const QString &, const QString &, shell::Buttons) override
    {
        ++shown;
        return shell::Answer::Ok;
    }
    int shown = 0;
};

double milliseconds(const QElapsedTimer &timer)
{
    // Nanoseconds give sub-millisecond figures: 1500000 ns becomes 1.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    // Takes the vector by value because it sorts its own copy. An even count averages the middle
    // two: 3,1,4,2 sorts to 1,2,3,4, giving (2 + 3) / 2 = 2.5. The vectors are never empty,
    // because runs is at least 1.
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is resident pages, so 25000 pages of 4096 bytes give 102400000
    // bytes. An unreadable file gives 0.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Reads every row of `sql` through SQLite alone: each column's value is fetched and touched,
// nothing is kept. Returns the number of rows.
qint64 rawRead(sqlite3 *db, const char *sql, const QByteArray &text = QByteArray())
{
    sqlite3_stmt *statement = nullptr;
    // Returns -1 when the statement cannot be prepared.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    // A null `text` means the query has no parameter. SQLITE_STATIC makes SQLite use the bytes
    // without copying, which works because `text` lives until the statement is finalized.
    if (!text.isNull())
        sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_STATIC);
    qint64 rows = 0;
    qint64 checksum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Columns 0 and 5 are read as integers and the rest as text. Reading the last byte of each
        // text makes the value actually fetched.
        checksum += sqlite3_column_int64(statement, 0) + sqlite3_column_int64(statement, 5);
        for (int column : {1, 2, 3, 4, 6}) {
            const unsigned char *value = sqlite3_column_text(statement, column);
            const int bytes = sqlite3_column_bytes(statement, column);
            checksum += bytes + (value && bytes ? value[bytes - 1] : 0);
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    // The volatile store keeps the compiler from dropping reads whose sum would otherwise go
    // unused.
    volatile qint64 keep = checksum;
    (void)keep;
    return rows;
}

class Bench {
public:
    // The window must have a tree view named "lstRecords". Every later step uses it.
    explicit Bench(SearchRecords &window)
        : m_window(window)
        , m_list(window.findChild<QTreeView *>(QStringLiteral("lstRecords")))
    {
    }

    // Lets the window finish what a click started and paints the list, as a screen would.
    void settle()
    {
        QApplication::processEvents();
        // Paints at once instead of scheduling, so the painting falls inside the timed span.
        m_list->viewport()->repaint();
    }

    // The time includes settle(), so queued work and painting after the action are counted.
    double timed(const std::function<void()> &action)
    {
        QElapsedTimer timer;
        timer.start();
        action();
        settle();
        return milliseconds(timer);
    }

    void clickButton(const char *name)
    {
        QTest::mouseClick(m_window.findChild<QAbstractButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    void clickHeader(int column)
    {
        QHeaderView *header = m_list->header();
        // Clicks the middle of the section in header-viewport coordinates. A section at 200 that
        // is 100 wide is clicked at x = 250.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }

    void prepareCitySearch(const QString &typed)
    {
        // Only sets up the search. Nothing runs until cmdSearch is clicked.
        QTest::mouseClick(m_window.findChild<QRadioButton *>(QStringLiteral("Option1(2)")), Qt::LeftButton);
        m_window.findChild<QLineEdit *>(QStringLiteral("txtKeyword(2)"))->setText(typed);
    }

    int rows() const { return m_list->model()->rowCount(); }

private:
    SearchRecords &m_window;
    QTreeView *m_list;
};

// One vector per step, with one value per run.
struct Figures {
    std::vector<double> listAll, priceRelist, citySearchAfterAll, citySearch, citySearchWithoutMarks, headerSort,
        addressSort, rawAll, rawByPrice, rawCity, rawCityWithoutMarks, storeCity;
};

void printLine(const char *what, double kelvora, double raw)
{
    // A raw value of 0 prints no ratio. The header sorts pass 0 because they have no raw
    // counterpart. For example, 120 ms against 60 ms prints 2.00.
    if (raw > 0)
        std::printf("  %-28s %9.1f ms   raw %8.1f ms   Kelvora/raw %5.2f\n", what, kelvora, raw, kelvora / raw);
    else
        std::printf("  %-28s %9.1f ms\n", what, kelvora);
}

void printTarget(const char *what, bool met, const QString &detail)
{
    std::printf("  %-44s %s  (%s)\n", what, met ? "met   " : "MISSED", qPrintable(detail));
}

} // namespace

int main(int argc, char *argv[])
{
    // Uses the offscreen platform unless the caller chose one, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvoraInitResources();
    // A fixed default locale keeps the run independent of the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the search window on a large generated database."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("estates"), QStringLiteral("Estates to generate (default 100000)."),
                      QStringLiteral("N"), QStringLiteral("100000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs of each step (default 7)."),
                      QStringLiteral("N"), QStringLiteral("7")});
    parser.addOption({QStringLiteral("random-start"), QStringLiteral("Fixed random start of the generator."),
                      QStringLiteral("N"), QStringLiteral("20240601")});
    parser.process(app);
    GeneratorOptions options;
    options.estates = parser.value(QStringLiteral("estates")).toInt();
    options.randomStart = parser.value(QStringLiteral("random-start")).toULongLong();
    // At least one run, so median() never sees an empty vector.
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir folder;
    const QString databaseFile = QDir(folder.path()).filePath(QStringLiteral("DB/Kelvora.db"));
    // Makes the DB and Pictures folders, and the same folder becomes the program folder below.
    QDir(folder.path()).mkpath(QStringLiteral("Pictures"));
    QElapsedTimer generating;
    generating.start();
    GeneratedCounts counts;
    QString error;
    if (!EstateGenerator::createFilled(databaseFile, options, &counts, &error)) {
        std::fprintf(stderr, "kelvora-bench-search: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Generated %lld estates, %lld customers, %lld picture records, %lld report entries in %.0f ms\n",
                counts.estates, counts.customers, counts.pictures, counts.reportEntries, milliseconds(generating));
    std::printf("Cores: %ld, runs: %d (medians below)\n", sysconf(_SC_NPROCESSORS_ONLN), runs);
    shell::Paths::setProgramFolder(folder.path());
    auto messages = std::make_unique<CountingMessages>();
    CountingMessages *shownMessages = messages.get();
    // Installed before the window exists, so any box it raises is counted. shownMessages keeps a
    // pointer after ownership moves.
    shell::Messages::install(std::move(messages));

    sqlite3 *raw = nullptr;
    // A separate read-only connection used only for the raw reads.
    if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "kelvora-bench-search: cannot open %s\n", qPrintable(databaseFile));
        return 1;
    }

    SearchRecords window(nullptr);
    window.show();
    Bench bench(window);
    // The initial show and paint are settled before any timing starts.
    bench.settle();

    // The memory the filled list adds: resident size before and after the first List All.
    const qint64 before = residentBytes();
    // The first List All is cold and kept apart from the medians.
    const double firstListAll = bench.timed([&] { bench.clickButton("cmdListAll"); });
    const qint64 added = residentBytes() - before;
    const int listed = bench.rows();

    // Folds the typed text the way the search keys are stored, so the raw query looks up the same
    // key the window's search uses.
    const QByteArray cityKey = store::SearchKeys::fold(SearchedCity).toUtf8();
    const QByteArray cityKeyWithoutMarks = store::SearchKeys::fold(SearchedCityWithoutMarks).toUtf8();
    Figures f;
    // Each run ends with the full list left by List All and the sorts. That makes the first search
    // of the next run empty a full list, which citySearchAfterAll measures.
    for (int run = 0; run < runs; ++run) {
        // The first search empties a list of every estate; the next two replace a short list.
        bench.prepareCitySearch(SearchedCity);
        f.citySearchAfterAll.push_back(bench.timed([&] { bench.clickButton("cmdSearch"); }));
        bench.prepareCitySearch(SearchedCityWithoutMarks);
        f.citySearchWithoutMarks.push_back(bench.timed([&] { bench.clickButton("cmdSearch"); }));
        bench.prepareCitySearch(SearchedCity);
        f.citySearch.push_back(bench.timed([&] { bench.clickButton("cmdSearch"); }));
        f.listAll.push_back(bench.timed([&] { bench.clickButton("cmdListAll"); }));
        // Column indexes follow the list's column order, and the trailing comments name the
        // headers.
        f.headerSort.push_back(bench.timed([&] { bench.clickHeader(4); }));  // "CITY"
        f.addressSort.push_back(bench.timed([&] { bench.clickHeader(2); })); // "ADRESS", texts of their own
        f.priceRelist.push_back(bench.timed([&] { bench.clickHeader(5); })); // "PRICE"

        QElapsedTimer timer;
        timer.start();
        rawRead(raw, ListAllSql);
        f.rawAll.push_back(milliseconds(timer));
        // start() restarts the same timer for each raw read.
        timer.start();
        rawRead(raw, ByPriceSql);
        f.rawByPrice.push_back(milliseconds(timer));
        timer.start();
        rawRead(raw, ByCitySql, cityKey);
        f.rawCity.push_back(milliseconds(timer));
        timer.start();
        std::vector<store::EstateLine> lines;
        // Times the store's query alone, without the window, to show how much of the search it
        // accounts for.
        store::EstateSearch::matching(store::EstateTextField::City, SearchedCity).readInto(lines);
        f.storeCity.push_back(milliseconds(timer));
        timer.start();
        rawRead(raw, ByCitySql, cityKeyWithoutMarks);
        f.rawCityWithoutMarks.push_back(milliseconds(timer));
    }
    // Row counts are taken once, after the timed runs, and are not timed.
    const qint64 cityRows = rawRead(raw, ByCitySql, cityKey);
    const qint64 cityRowsWithoutMarks = rawRead(raw, ByCitySql, cityKeyWithoutMarks);
    sqlite3_close(raw);

    const double listAll = median(f.listAll);
    const double rawAll = median(f.rawAll);
    const double headerSort = median(f.headerSort);
    std::printf("\nList shows %d estates; a search by city \"%s\" finds %lld, by \"%s\" %lld; message boxes "
                "shown: %d\n",
                listed, qPrintable(SearchedCity), cityRows, qPrintable(SearchedCityWithoutMarks), cityRowsWithoutMarks,
                shownMessages->shown);
    std::printf("First List All (cold): %.1f ms\n\n", firstListAll);
    printLine("List All", listAll, rawAll);
    printLine("\"PRICE\" relist", median(f.priceRelist), median(f.rawByPrice));
    const double citySearch = median(f.citySearch);
    const double rawCity = median(f.rawCity);
    const double citySearchWithoutMarks = median(f.citySearchWithoutMarks);
    const double rawCityWithoutMarks = median(f.rawCityWithoutMarks);
    printLine("Search by city", citySearch, rawCity);
    printLine("Search by city, no accents", citySearchWithoutMarks, rawCityWithoutMarks);
    // Compared with the same raw city read as the search on a short list.
    printLine("Search by city after List All", median(f.citySearchAfterAll), rawCity);
    printLine("  of it the store's read", median(f.storeCity), rawCity);
    printLine("Header sort (\"CITY\")", headerSort, 0);
    printLine("Header sort (\"ADRESS\")", median(f.addressSort), 0);
    std::printf("  %-28s %9.1f MB\n\n", "Memory added by the list", double(added) / (1024.0 * 1024.0));

    std::printf("Targets:\n");
    printTarget("List All under 300 ms", listAll < 300, QStringLiteral("%1 ms").arg(listAll, 0, 'f', 1));
    printTarget("List All within 2x of the raw read", listAll <= 2 * rawAll,
                QStringLiteral("%1x").arg(listAll / rawAll, 0, 'f', 2));
    printTarget("Search by city within 2x of the raw read", citySearch <= 2 * rawCity,
                QStringLiteral("%1x").arg(citySearch / rawCity, 0, 'f', 2));
    printTarget("Search without accents within 2x of the raw read", citySearchWithoutMarks <= 2 * rawCityWithoutMarks,
                QStringLiteral("%1x").arg(citySearchWithoutMarks / rawCityWithoutMarks, 0, 'f', 2));
    // Only the slower of the two sorts is checked against 150 ms.
    const double slowerSort = std::max(headerSort, median(f.addressSort));
    printTarget("Header sort under 150 ms (slower of the two)", slowerSort < 150,
                QStringLiteral("%1 ms").arg(slowerSort, 0, 'f', 1));
    printTarget("Memory added under 100 MB", added < 100LL * 1024 * 1024,
                QStringLiteral("%1 MB").arg(double(added) / (1024.0 * 1024.0), 0, 'f', 1));
    // Exits 0 even when targets are missed, since they are only printed.
    return 0;
}
