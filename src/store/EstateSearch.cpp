#include "store/EstateSearch.h"

#include "store/Database.h"

#include <QSqlError>

namespace store {

namespace {

// The columns every estate read yields, in the order EstateResult::readInto takes them.
#define ESTATE_COLUMNS "E.EMLAK_ID, E.EMLAKTIPI, E.ADRES, E.IL, E.ILCE, E.FIYATI, E.PARABIRIMI"

const QString AllEstates = QStringLiteral("SELECT " ESTATE_COLUMNS " FROM EMLAK E");
const QString AllEstatesById = QStringLiteral("SELECT " ESTATE_COLUMNS " FROM EMLAK E ORDER BY E.EMLAK_ID");
const QString AllEstatesByPrice = QStringLiteral("SELECT " ESTATE_COLUMNS " FROM SORTBYPRICE E");
const QString EstateWithId = QStringLiteral("SELECT " ESTATE_COLUMNS " FROM EMLAK E WHERE E.EMLAK_ID = ?");
const QString EstatesInState = QStringLiteral("SELECT " ESTATE_COLUMNS " FROM EMLAK E WHERE E.IL = ?");
const QString EstatesInCity = QStringLiteral("SELECT " ESTATE_COLUMNS " FROM EMLAK E WHERE E.ILCE = ?");
const QString CustomersEstates = QStringLiteral(
    "SELECT " ESTATE_COLUMNS " FROM MUSTERI M"
    " JOIN MUSTERI_EMLAK L ON L.MUSTERI_ID = M.MUSTERI_ID"
    " JOIN EMLAK E ON E.EMLAK_ID = L.EMLAK_ID"
    " WHERE M.%1 = ? ORDER BY M.MUSTERI_ID, L.rowid");

#undef ESTATE_COLUMNS

} // namespace

void EstateResult::readInto(std::vector<EstateLine> &lines)
{
    while (m_query.next()) {
        EstateLine line;
        line.id = m_query.value(0).toLongLong();
        line.type = m_query.value(1).toString();
        line.address = m_query.value(2).toString();
        line.state = m_query.value(3).toString();
        line.city = m_query.value(4).toString();
        line.price = Money::fromColumn(m_query.value(5));
        line.currency = m_query.value(6).toString();
        lines.push_back(std::move(line));
    }
    if (m_query.lastError().isValid())
        throw StoreError(Database::errorText(m_query.lastError()));
}

EstateResult EstateSearch::allEstates()
{
    return EstateResult(Database::exec(AllEstates));
}

EstateResult EstateSearch::allEstatesById()
{
    return EstateResult(Database::exec(AllEstatesById));
}

EstateResult EstateSearch::allEstatesByPrice()
{
    return EstateResult(Database::exec(AllEstatesByPrice));
}

EstateResult EstateSearch::withId(qint64 estateId)
{
    return EstateResult(Database::exec(EstateWithId, {estateId}));
}

EstateResult EstateSearch::matching(EstateTextField field, const QString &keyword)
{
    switch (field) {
    case EstateTextField::State:
        return EstateResult(Database::exec(EstatesInState, {keyword}));
    case EstateTextField::City:
        return EstateResult(Database::exec(EstatesInCity, {keyword}));
    case EstateTextField::CustomerFirstName:
        return EstateResult(Database::exec(CustomersEstates.arg(QStringLiteral("ISIM")), {keyword}));
    case EstateTextField::CustomerLastName:
        return EstateResult(Database::exec(CustomersEstates.arg(QStringLiteral("SOYAD")), {keyword}));
    }
    throw StoreError(QStringLiteral("Unknown search field"));
}

} // namespace store
