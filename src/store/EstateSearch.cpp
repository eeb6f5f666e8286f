#include "store/EstateSearch.h"

#include "store/Database.h"
#include "store/Dialect.h"
#include "store/SearchKeys.h"
#include "store/SqliteCalls.h"
#include "store/StoreError.h"

#include <QSqlError>
#include <sqlite3.h>
#include <utility>

// The search window lists up to every estate at once. On a desk's own file these reads go
// through SQLite's own interface on the program's connection, because a QSqlQuery turns every
// value into a QVariant first, which makes a list of 100,000 estates several times slower than
// the read itself. A server's rows come through Qt's driver.

namespace store {

namespace {

// The columns every estate read yields, in the order EstateResult::readInto takes them.
#define ESTATE_COLUMNS "E.EMLAK_ID, E.EMLAKTIPI, E.ADRES, E.IL, E.ILCE, E.FIYATI, E.PARABIRIMI"

// The table itself, in its stored order: the price index holds the same columns in price order.
QString allEstatesText()
{
    return Dialect::estatesInStoredOrder(QStringLiteral(ESTATE_COLUMNS));
}
const char *const AllEstatesById = "SELECT " ESTATE_COLUMNS " FROM EMLAK E ORDER BY E.EMLAK_ID";
const char *const AllEstatesByPrice = "SELECT " ESTATE_COLUMNS " FROM SORTBYPRICE E";
const char *const EstateWithId = "SELECT " ESTATE_COLUMNS " FROM EMLAK E WHERE E.EMLAK_ID = ?";
// A text matches when its folded key equals the keyword's (see SearchKeys). A key that another
// program left cleared is folded on the spot, so such a row is found as well.
#define KEY_MATCHES(table, column)                                                                                     \
    "(" table "." column "_KEY = ?1 OR (" table "." column "_KEY IS NULL AND search_key(" table "." column ") = ?1))"
// For a place, the rows of the key's index come first, in estate-number order, and the rows of
// cleared keys (none, unless another program wrote the file) after them: this reads no more rows
// than the index lookup itself and sorts nothing.
#define PLACE_MATCHES(column)                                                                                          \
    "SELECT " ESTATE_COLUMNS " FROM EMLAK E WHERE E." column "_KEY = ?1"                                               \
    " UNION ALL SELECT " ESTATE_COLUMNS " FROM EMLAK E"                                                                \
    " WHERE E." column "_KEY IS NULL AND E." column " IS NOT NULL AND search_key(E." column ") = ?1"
const char *const EstatesInState = PLACE_MATCHES("IL");
const char *const EstatesInCity = PLACE_MATCHES("ILCE");
#define CUSTOMERS_ESTATES(nameColumn)                                                                                  \
    "SELECT " ESTATE_COLUMNS " FROM MUSTERI M"                                                                         \
    " JOIN MUSTERI_EMLAK L ON L.MUSTERI_ID = M.MUSTERI_ID"                                                             \
    " JOIN EMLAK E ON E.EMLAK_ID = L.EMLAK_ID"                                                                         \
    " WHERE " KEY_MATCHES("M", nameColumn) " ORDER BY M.MUSTERI_ID, L.rowid"
const char *const EstatesOfFirstName = CUSTOMERS_ESTATES("ISIM");
const char *const EstatesOfLastName = CUSTOMERS_ESTATES("SOYAD");

// A server's keys are never left cleared by a desk (see ServerSearchKeys), and it has no fold.
#define SERVER_PLACE_MATCHES(column)                                                                                   \
    "SELECT " ESTATE_COLUMNS " FROM EMLAK E WHERE E." column "_KEY = ?1 ORDER BY E.EMLAK_ID"
#define SERVER_CUSTOMERS_ESTATES(nameColumn)                                                                           \
    "SELECT " ESTATE_COLUMNS " FROM MUSTERI M"                                                                         \
    " JOIN MUSTERI_EMLAK L ON L.MUSTERI_ID = M.MUSTERI_ID"                                                             \
    " JOIN EMLAK E ON E.EMLAK_ID = L.EMLAK_ID"                                                                         \
    " WHERE M." nameColumn "_KEY = ?1 ORDER BY M.MUSTERI_ID, L.rowid"
const char *const ServerEstatesInState = SERVER_PLACE_MATCHES("IL");
const char *const ServerEstatesInCity = SERVER_PLACE_MATCHES("ILCE");
const char *const ServerEstatesOfFirstName = SERVER_CUSTOMERS_ESTATES("ISIM");
const char *const ServerEstatesOfLastName = SERVER_CUSTOMERS_ESTATES("SOYAD");

#undef SERVER_CUSTOMERS_ESTATES
#undef SERVER_PLACE_MATCHES

#undef CUSTOMERS_ESTATES
#undef KEY_MATCHES
#undef PLACE_MATCHES
#undef ESTATE_COLUMNS

enum ColumnIndex { IdColumn, TypeColumn, AddressColumn, StateColumn, CityColumn, PriceColumn, CurrencyColumn };

// Prepares `sql` on the program's connection and binds `value` to its one parameter, if any.
sqlite3_stmt *prepareOnFile(const char *sql, const QVariant &value)
{
    sqlite3 *db = Database::handle();
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        failWith(db);
    int bound = SQLITE_OK;
    if (value.typeId() == QMetaType::LongLong) {
        bound = sqlite3_bind_int64(statement, 1, value.toLongLong());
    } else if (value.isValid()) {
        const QByteArray text = value.toString().toUtf8();
        bound = sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (bound != SQLITE_OK) {
        sqlite3_finalize(statement);
        failWith(db);
    }
    return statement;
}

QByteArrayView utf8(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(statement, column) : 0);
}

std::optional<qint64> tenThousandths(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(statement, column);
}

std::optional<qint64> tenThousandths(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

void readServerRows(QSqlQuery &query, EstateRows &rows)
{
    while (query.next()) {
        const QByteArray type = query.value(TypeColumn).toString().toUtf8();
        const QByteArray address = query.value(AddressColumn).toString().toUtf8();
        const QByteArray state = query.value(StateColumn).toString().toUtf8();
        const QByteArray city = query.value(CityColumn).toString().toUtf8();
        const QByteArray currency = query.value(CurrencyColumn).toString().toUtf8();
        rows.append(query.value(IdColumn).toLongLong(), tenThousandths(query.value(PriceColumn)),
                    {type, address, state, city, currency});
    }
    if (query.lastError().isValid())
        throw Database::failure(query.lastError());
}

void appendLines(const EstateRows &rows, std::vector<EstateLine> &lines)
{
    lines.reserve(lines.size() + size_t(rows.size()));
    for (qsizetype row = 0; row < rows.size(); ++row)
        lines.push_back(rows.line(row));
}

} // namespace

EstateResult::EstateResult(EstateResult &&other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr))
    , m_query(std::move(other.m_query))
{}

EstateResult::EstateResult(std::unique_ptr<QSqlQuery> query)
    : m_query(std::move(query))
{}

EstateResult::~EstateResult()
{
    sqlite3_finalize(m_statement);
    if (m_query)
        m_query->finish(); // the statement stays prepared for the next search
}

void EstateResult::readInto(EstateRows &rows)
{
    if (m_query) {
        readServerRows(*m_query, rows);
        return;
    }
    int step = SQLITE_DONE;
    while ((step = sqlite3_step(m_statement)) == SQLITE_ROW) {
        rows.append(sqlite3_column_int64(m_statement, IdColumn), tenThousandths(m_statement, PriceColumn),
                    {utf8(m_statement, TypeColumn), utf8(m_statement, AddressColumn), utf8(m_statement, StateColumn),
                     utf8(m_statement, CityColumn), utf8(m_statement, CurrencyColumn)});
    }
    if (step != SQLITE_DONE)
        failWith(sqlite3_db_handle(m_statement));
}

void EstateResult::readInto(std::vector<EstateLine> &lines)
{
    EstateRows rows;
    try {
        readInto(rows);
    } catch (const StoreError &) {
        appendLines(rows, lines);
        throw;
    }
    appendLines(rows, lines);
}

EstateResult EstateSearch::prepare(const QString &sql, const QVariant &value)
{
    if (!Database::onServer())
        return EstateResult(prepareOnFile(sql.toUtf8().constData(), value));
    QString serverSql = sql;
    serverSql.replace(QLatin1String("?1"), QLatin1String("?"));
    // Kept prepared on the connection, read whole: a search is one round trip to the server and
    // one answer, without preparing and dropping the statement each time.
    return EstateResult(std::make_unique<QSqlQuery>(
        Database::execPreparedWhole(serverSql, value.isValid() ? QVariantList{value} : QVariantList{})));
}

EstateResult EstateSearch::allEstates()
{
    return prepare(allEstatesText());
}

EstateResult EstateSearch::allEstatesById()
{
    return prepare(QString::fromLatin1(AllEstatesById));
}

EstateResult EstateSearch::allEstatesByPrice()
{
    return prepare(QString::fromLatin1(AllEstatesByPrice));
}

EstateResult EstateSearch::withId(qint64 estateId)
{
    return prepare(QString::fromLatin1(EstateWithId), QVariant::fromValue<qint64>(estateId));
}

EstateResult EstateSearch::matching(EstateTextField field, const QString &typed)
{
    const QString keyword = SearchKeys::fold(typed);
    const bool server = Database::onServer();
    switch (field) {
    case EstateTextField::State:
        return prepare(QString::fromLatin1(server ? ServerEstatesInState : EstatesInState), keyword);
    case EstateTextField::City:
        return prepare(QString::fromLatin1(server ? ServerEstatesInCity : EstatesInCity), keyword);
    case EstateTextField::CustomerFirstName:
        return prepare(QString::fromLatin1(server ? ServerEstatesOfFirstName : EstatesOfFirstName), keyword);
    case EstateTextField::CustomerLastName:
        return prepare(QString::fromLatin1(server ? ServerEstatesOfLastName : EstatesOfLastName), keyword);
    }
    throw StoreError(QStringLiteral("Unknown search field"));
}

} // namespace store
