// The search window's rows of the window benchmark: "Search & List Records" opened offscreen
// and clicked as a user would, each figure beside the raw read of the same rows. See README.md.
#include "WindowFigures.h"
#include "WindowDriver.h"

#include "search/SearchRecords.h"
#include "store/SearchKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <map>
#include <sqlite3.h>

namespace bench {

namespace {

// The cities the timed searches look for, typed as a user might: the generator spreads estates
// over fifty-five places, among them "Austin" and "Kadıköy".
const QString SearchedCity = QStringLiteral("AUSTIN");
const QString SearchedCityWithoutMarks = QStringLiteral("kadikoy");

#define LISTED_COLUMNS "EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, FIYATI, PARABIRIMI"
const QString EveryEstateSql = QStringLiteral("SELECT " LISTED_COLUMNS " FROM EMLAK NOT INDEXED");
const QString ByPriceSql = QStringLiteral("SELECT " LISTED_COLUMNS " FROM SORTBYPRICE");
// The other plan for the price order: the table read in its own order and sorted.
const QString ByPriceSortedSql =
    QStringLiteral("SELECT " LISTED_COLUMNS " FROM EMLAK NOT INDEXED ORDER BY FIYATI, EMLAK_ID");
// The rows a search by city finds, read through the city's search-key index.
const QString ByCitySql = QStringLiteral("SELECT " LISTED_COLUMNS " FROM EMLAK WHERE ILCE_KEY = ?");
// What the listed values take as stored: the texts' bytes and eight bytes for each number.
const QString ListedBytesSql = QStringLiteral(
    "SELECT sum(16 + coalesce(length(CAST(EMLAKTIPI AS BLOB)), 0) + coalesce(length(CAST(ADRES AS BLOB)), 0)"
    " + coalesce(length(CAST(IL AS BLOB)), 0) + coalesce(length(CAST(ILCE AS BLOB)), 0)"
    " + coalesce(length(CAST(PARABIRIMI AS BLOB)), 0)) FROM EMLAK");
#undef LISTED_COLUMNS

enum ListColumn { AddressColumn = 2, CityColumn = 4, PriceColumn = 5 };

// Notes whether the list painted itself since it was last asked.
class PaintWatch : public QObject {
public:
    bool takePainted() { return std::exchange(m_painted, false); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    bool m_painted = false;
};

// The window, with the clicks the benchmark makes.
class SearchWindow {
public:
    SearchWindow()
        : m_window(nullptr)
        , m_list(m_window.findChild<QTreeView *>(QStringLiteral("lstRecords")))
    {
        m_window.show();
        m_list->viewport()->installEventFilter(&m_paints);
        settle();
    }

    // Lets the window finish what a click started, until the list has laid out and painted its
    // visible rows once, as on a screen.
    void settle()
    {
        QApplication::processEvents();
        if (!m_paints.takePainted())
            m_list->viewport()->repaint();
        m_paints.takePainted();
    }

    double timed(const std::function<void()> &click)
    {
        QElapsedTimer timer;
        timer.start();
        click();
        settle();
        return milliseconds(timer);
    }

    void clickButton(const char *name) { bench::clickButton(m_window, name); }
    void clickHeader(int column)
    {
        QHeaderView *header = m_list->header();
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
    // Chooses the city criterion and types `typed` (not timed).
    void prepareCitySearch(const QString &typed)
    {
        QTest::mouseClick(m_window.findChild<QRadioButton *>(QStringLiteral("Option1(2)")), Qt::LeftButton);
        m_window.findChild<QLineEdit *>(QStringLiteral("txtKeyword(2)"))->setText(typed);
    }

    double listAll()
    {
        return timed([this] { clickButton("cmdListAll"); });
    }
    double searchCity(const QString &typed)
    {
        prepareCitySearch(typed);
        return timed([this] { clickButton("cmdSearch"); });
    }
    double header(int column)
    {
        return timed([this, column] { clickHeader(column); });
    }

    int rows() const { return m_list->model()->rowCount(); }
    QString cell(int row, int column) const { return m_list->model()->index(row, column).data().toString(); }

private:
    SearchRecords m_window;
    QTreeView *m_list;
    PaintWatch m_paints;
};

double rawMs(const RawDatabase &raw, const QString &sql, const QVariantList &values = {})
{
    QElapsedTimer timer;
    timer.start();
    raw.read(sql, values);
    return milliseconds(timer);
}

double rawNumber(const RawDatabase &raw, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    double number = 0;
    if (sqlite3_prepare_v2(raw.handle(), sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        number = sqlite3_column_double(statement, 0);
    sqlite3_finalize(statement);
    return number;
}

// A column's texts in the table's order, folded beforehand: the reference the header sort is
// measured against is a plain sort of these keys.
std::vector<QString> foldedColumn(const RawDatabase &raw, const char *column)
{
    std::vector<QString> keys;
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = QByteArray("SELECT ") + column + " FROM EMLAK";
    sqlite3_prepare_v2(raw.handle(), sql.constData(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        keys.push_back(QString::fromUtf8(text, sqlite3_column_bytes(statement, 0)).toCaseFolded());
    }
    sqlite3_finalize(statement);
    return keys;
}

double sortOfFoldedKeys(const std::vector<QString> &keys)
{
    std::vector<std::pair<QStringView, int>> rows;
    rows.reserve(keys.size());
    for (size_t row = 0; row < keys.size(); ++row)
        rows.emplace_back(keys[row], int(row));
    QElapsedTimer timer;
    timer.start();
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return milliseconds(timer);
}

struct Times {
    std::vector<double> listAll, cityAfterAll, city, cityWithoutMarks, cityHeader, addressHeader, priceRelist;
    std::vector<double> rawAll, rawByPrice, rawByPriceSorted, rawCity, rawCityWithoutMarks, cityKeys, addressKeys;
};

// Header sort times per estate of the sizes measured so far, for the growth from one to the next.
struct SortTimes {
    qint64 estates = 0;
    double kelvora = 0;
    double reference = 0;
};
std::map<QString, SortTimes> &lastSortTimes()
{
    static std::map<QString, SortTimes> times;
    return times;
}

double nLogN(double n)
{
    return n * std::log2(n);
}

} // namespace

void measureSearch(const BenchContext &context, FigureTable &table)
{
    SearchWindow window;
    const int messagesBefore = context.messages->shown;
    const RawDatabase &raw = *context.raw;
    const QString key = store::SearchKeys::fold(SearchedCity);
    const QString keyWithoutMarks = store::SearchKeys::fold(SearchedCityWithoutMarks);
    const std::vector<QString> cityKeys = foldedColumn(raw, "ILCE");
    const std::vector<QString> addressKeys = foldedColumn(raw, "ADRES");

    // The memory the filled list takes: resident size before and after the first List All.
    const qint64 before = residentBytes();
    window.listAll();
    const qint64 added = residentBytes() - before;
    const int listed = window.rows();

    Times t;
    for (int run = 0; run < context.runs; ++run) {
        // The first search empties a list of every estate; the next two replace a short list.
        t.cityAfterAll.push_back(window.searchCity(SearchedCity));
        t.cityWithoutMarks.push_back(window.searchCity(SearchedCityWithoutMarks));
        t.city.push_back(window.searchCity(SearchedCity));
        t.listAll.push_back(window.listAll());
        t.cityHeader.push_back(window.header(CityColumn));       // texts shared by many rows
        t.addressHeader.push_back(window.header(AddressColumn)); // texts of their own
        t.priceRelist.push_back(window.header(PriceColumn));

        t.rawAll.push_back(rawMs(raw, EveryEstateSql));
        t.rawByPrice.push_back(rawMs(raw, ByPriceSql));
        t.rawByPriceSorted.push_back(rawMs(raw, ByPriceSortedSql));
        t.rawCity.push_back(rawMs(raw, ByCitySql, {key}));
        t.rawCityWithoutMarks.push_back(rawMs(raw, ByCitySql, {keyWithoutMarks}));
        t.cityKeys.push_back(sortOfFoldedKeys(cityKeys));
        t.addressKeys.push_back(sortOfFoldedKeys(addressKeys));
    }
    const qint64 cityRows = raw.read(ByCitySql, {key});
    const qint64 cityRowsWithoutMarks = raw.read(ByCitySql, {keyWithoutMarks});
    std::printf("%s search: the list shows %d estates, \"%s\" finds %lld, \"%s\" %lld; message boxes: %d\n",
                qPrintable(context.size), listed, qPrintable(SearchedCity), cityRows,
                qPrintable(SearchedCityWithoutMarks), cityRowsWithoutMarks, context.messages->shown - messagesBefore);

    auto add = [&](const QString &what, double kelvora, double rawFigure, double limit, const QString &target) {
        table.add({context.size, what, kelvora, rawFigure, QStringLiteral("ms"), target, kelvora <= limit * rawFigure});
    };
    const double rawAll = median(t.rawAll);
    add(QStringLiteral("search: List All"), median(t.listAll), rawAll, 1.3, QStringLiteral("≤ 1.3× raw"));
    const double rawCity = median(t.rawCity);
    add(QStringLiteral("search: by city \"AUSTIN\", click to painted"), median(t.city), rawCity, 2,
        QStringLiteral("≤ 2× raw"));
    add(QStringLiteral("search: by city \"kadikoy\", click to painted"), median(t.cityWithoutMarks),
        median(t.rawCityWithoutMarks), 2, QStringLiteral("≤ 2× raw"));
    add(QStringLiteral("search: by city \"AUSTIN\" right after List All"), median(t.cityAfterAll), rawCity, 2,
        QStringLiteral("≤ 2× raw"));
    const double cityHeader = median(t.cityHeader);
    const double addressHeader = median(t.addressHeader);
    const double cityReference = median(t.cityKeys);
    const double addressReference = median(t.addressKeys);
    add(QStringLiteral("search: header sort \"CITY\" (raw: sort of folded keys)"), cityHeader, cityReference, 1.5,
        QStringLiteral("≤ 1.5× the sort of folded keys"));
    add(QStringLiteral("search: header sort \"ADRESS\" (raw: sort of folded keys)"), addressHeader, addressReference,
        1.5, QStringLiteral("≤ 1.5× the sort of folded keys"));
    // The best plan for the price order is the faster of the two raw reads.
    const double rawByPrice = std::min(median(t.rawByPrice), median(t.rawByPriceSorted));
    add(QStringLiteral("search: \"PRICE\" relist (raw: best plan)"), median(t.priceRelist), rawByPrice, 1.3,
        QStringLiteral("≤ 1.3× raw"));
    std::printf("%s search: raw price order through SORTBYPRICE %.1f ms, table read and sorted %.1f ms\n",
                qPrintable(context.size), median(t.rawByPrice), median(t.rawByPriceSorted));

    // Growth of the slower header sort from the last size measured: n log n, or no worse than
    // the reference sort's own growth on this machine.
    const double slowerSort = std::max(cityHeader, addressHeader);
    SortTimes &last = lastSortTimes()[QStringLiteral("sort")];
    if (last.estates > 0 && last.estates < context.estates) {
        const double growth = slowerSort / last.kelvora;
        const double referenceGrowth = addressReference / last.reference;
        const double nLogNGrowth = nLogN(double(context.estates)) / nLogN(double(last.estates));
        table.add(
            {context.size,
             QStringLiteral("search: header sort growth from %1 estates (raw: folded keys' growth)").arg(last.estates),
             growth, referenceGrowth, QStringLiteral("×"),
             QStringLiteral("≤ n log n (%1×) or the keys' growth").arg(nLogNGrowth, 0, 'f', 1),
             growth <= std::max(nLogNGrowth, referenceGrowth)});
    }
    last = {context.estates, slowerSort, addressReference};

    const double valueBytes = rawNumber(raw, ListedBytesSql);
    const double perEstate = listed > 0 ? double(added) / listed : 0;
    table.add({context.size,
               QStringLiteral("search: memory of the filled list (raw: the listed values; %1 B an estate)")
                   .arg(perEstate, 0, 'f', 0),
               megabytes(added), megabytes(qint64(valueBytes)), QStringLiteral("MB"),
               QStringLiteral("≤ 2.5× the values"), double(added) <= 2.5 * valueBytes});
}

// The same searches on a server database holding the same estates, each beside the raw read of
// the same rows through a connection of its own: every row and value fetched by the driver.
void measureSearchOnServer(const BenchContext &context, const QString &rawConnection, FigureTable &table)
{
    const auto rawServerMs = [&rawConnection](const QString &sql, const QVariantList &values = {}) {
        QElapsedTimer timer;
        timer.start();
        QSqlQuery query(QSqlDatabase::database(rawConnection));
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        query.exec();
        const int columns = query.record().count();
        while (query.next()) {
            for (int column = 0; column < columns; ++column)
                query.value(column);
        }
        return milliseconds(timer);
    };
    const QString everyEstate =
        QStringLiteral("SELECT EMLAK_ID, EMLAKTIPI, ADRES, IL, ILCE, FIYATI, PARABIRIMI FROM EMLAK "
                       "ORDER BY EMLAK_ID");
    const QString key = store::SearchKeys::fold(SearchedCity);
    const QString keyWithoutMarks = store::SearchKeys::fold(SearchedCityWithoutMarks);

    SearchWindow window;
    window.listAll();
    const int listed = window.rows();
    std::vector<double> listAll, city, cityAfterAll, cityWithoutMarks, rawAll, rawCity, rawCityWithoutMarks;
    for (int run = 0; run < context.runs; ++run) {
        // In the order of the file's figures: the first search empties a list of every estate.
        cityAfterAll.push_back(window.searchCity(SearchedCity));
        cityWithoutMarks.push_back(window.searchCity(SearchedCityWithoutMarks));
        city.push_back(window.searchCity(SearchedCity));
        listAll.push_back(window.listAll());
        rawAll.push_back(rawServerMs(everyEstate));
        rawCity.push_back(rawServerMs(ByCitySql, {key}));
        rawCityWithoutMarks.push_back(rawServerMs(ByCitySql, {keyWithoutMarks}));
    }
    std::printf("%s server search: the list shows %d estates; message boxes: %d\n", qPrintable(context.size), listed,
                context.messages->shown);
    auto add = [&](const QString &what, double kelvora, double rawFigure, double limit, const QString &target) {
        table.add({context.size, what, kelvora, rawFigure, QStringLiteral("ms"), target, kelvora <= limit * rawFigure});
    };
    add(QStringLiteral("server search: List All"), median(listAll), median(rawAll), 1.3, QStringLiteral("≤ 1.3× raw"));
    add(QStringLiteral("server search: by city \"AUSTIN\", click to painted"), median(city), median(rawCity), 2,
        QStringLiteral("≤ 2× raw"));
    add(QStringLiteral("server search: by city \"kadikoy\", click to painted"), median(cityWithoutMarks),
        median(rawCityWithoutMarks), 2, QStringLiteral("≤ 2× raw"));
    add(QStringLiteral("server search: by city \"AUSTIN\" right after List All"), median(cityAfterAll), median(rawCity),
        2, QStringLiteral("≤ 2× raw"));
}

} // namespace bench
