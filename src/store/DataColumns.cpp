/*
 * Describes every table the program keeps: its name, its use, its key column, a description in
 * words and its columns. describedTables() builds the list once, on the first call to tables(),
 * and the lookups search it by case-insensitive name. Each column is brace-built in one field
 * order: name, kind, a limit, a second column name (the currency column of a money column, or the
 * column a search key goes with) and the exported label.
 */
#include "store/DataColumns.h"

#include "store/AgencyDetails.h"
#include "store/EstateColumns.h"
#include "store/StoreError.h"

namespace store {

namespace {

using K = ColumnKind;

DataColumn key(const QString &name, const char *exported = "")
{
    // Keys take no limit; the exported label is Latin-1 text and stays empty by default.
    return {name, K::Key, 0, {}, QString::fromLatin1(exported)};
}

DataColumn reference(const QString &name)
{
    // A reference carries neither a limit nor an exported label.
    return {name, K::Reference, 0, {}, {}};
}

DataColumn text(const QString &name, int limit, const char *exported = "")
{
    return {name, K::Text, limit, {}, QString::fromLatin1(exported)};
}

DataColumn money(const QString &name, const QString &currency, const char *exported = "")
{
    // `currency` names the column holding the price's currency; tables with none pass an empty
    // name.
    return {name, K::Money, 0, currency, QString::fromLatin1(exported)};
}

DataColumn searchKey(const QString &name, const QString &source)
{
    // `source` names the column the search key goes with, as IL_KEY goes with the estate's state
    // column.
    return {name, K::SearchKey, 0, source, {}};
}

DataColumn blob(const QString &name, int byteLimit)
{
    // The byte limit goes in the same slot as a text's limit.
    return {name, K::Blob, byteLimit, {}, {}};
}

DataColumn plain(const QString &name, ColumnKind kind)
{
    // Used for dates, integers and the picture files' blob with no limit.
    return {name, kind, 0, {}, {}};
}

QList<DataTable> describedTables()
{
    // The links and report entries have no key column of their own and are keyed by rowid. The two
    // bookkeeping tables have no key and no description. The AGENCY text limits repeat the numbers
    // declared in AgencyDetails, but only the logo reads the constant, so a change to any other
    // limit must be made in both places.
    return {
        {DataColumns::Estates,
         TableUse::Data,
         Column::EstateId,
         QStringLiteral("estates"),
         {key(Column::EstateId, "ID"), text(Column::EstateType, 50, "TYPE"), text(Column::Address, 35, "ADDRESS"),
          text(Column::State, 15, "STATE"), text(Column::City, 15, "CITY"),
          money(Column::Price, Column::Currency, "PRICE"), text(Column::Currency, 10, "CURRENCY"),
          text(Column::Details, 35, "DETAILS"), searchKey(QStringLiteral("IL_KEY"), Column::State),
          searchKey(QStringLiteral("ILCE_KEY"), Column::City)}},
        {DataColumns::Customers,
         TableUse::Data,
         Column::CustomerId,
         QStringLiteral("customers"),
         {key(Column::CustomerId), text(Column::FirstName, 15, "FIRST NAME"), text(Column::LastName, 15, "LAST NAME"),
          text(Column::Address, 35, "CUSTOMER ADDRESS"), text(Column::Address2, 35, "ADDRESS 2"),
          text(Column::Phone1, 15, "PHONE 1"), text(Column::Phone2, 15, "PHONE 2"),
          searchKey(QStringLiteral("ISIM_KEY"), Column::FirstName),
          searchKey(QStringLiteral("SOYAD_KEY"), Column::LastName)}},
        {DataColumns::Links,
         TableUse::Data,
         QStringLiteral("rowid"),
         QStringLiteral("links"),
         {reference(Column::EstateId), reference(Column::CustomerId)}},
        {DataColumns::PictureRecords,
         TableUse::Data,
         QStringLiteral("ID"),
         QStringLiteral("picture records"),
         {key(QStringLiteral("ID")), reference(Column::EstateId), text(QStringLiteral("RESIM"), 255)}},
        {DataColumns::ReportEntries,
         TableUse::Data,
         QStringLiteral("rowid"),
         QStringLiteral("report entries"),
         {plain(QStringLiteral("DateRemoved"), K::Date), text(QStringLiteral("Address"), 35),
          text(QStringLiteral("Type"), 50), text(QStringLiteral("City"), 15), text(QStringLiteral("State"), 15),
          money(QStringLiteral("Price"), QString())}},
        {QStringLiteral("AGENCY"),
         TableUse::Data,
         QStringLiteral("AGENCY_ID"),
         QStringLiteral("agency details"),
         {key(QStringLiteral("AGENCY_ID")), text(QStringLiteral("NAME"), 60), text(QStringLiteral("ADDRESS"), 120),
          text(QStringLiteral("PHONE"), 30), text(QStringLiteral("EMAIL"), 80), text(QStringLiteral("WEB"), 80),
          blob(QStringLiteral("LOGO"), AgencyDetails::LogoByteLimit)}},
        // A prospect before its wishes, a wish before its places: a server holds each to its reference.
        {QStringLiteral("PROSPECT"),
         TableUse::Data,
         QStringLiteral("PROSPECT_ID"),
         QStringLiteral("prospects"),
         {key(QStringLiteral("PROSPECT_ID")), text(QStringLiteral("FIRST_NAME"), 15),
          text(QStringLiteral("LAST_NAME"), 15), text(QStringLiteral("PHONE1"), 15), text(QStringLiteral("PHONE2"), 15),
          text(QStringLiteral("EMAIL"), 100), text(QStringLiteral("NOTE"), 255),
          searchKey(QStringLiteral("FIRST_NAME_KEY"), QStringLiteral("FIRST_NAME")),
          searchKey(QStringLiteral("LAST_NAME_KEY"), QStringLiteral("LAST_NAME")),
          plain(QStringLiteral("IS_OPEN"), K::Integer), plain(QStringLiteral("CHANGES"), K::Integer)}},
        {QStringLiteral("PROSPECT_WISH"),
         TableUse::Data,
         QStringLiteral("WISH_ID"),
         QStringLiteral("wishes"),
         {key(QStringLiteral("WISH_ID")), reference(QStringLiteral("PROSPECT_ID")),
          text(QStringLiteral("ESTATE_TYPE"), 0), money(QStringLiteral("PRICE_FROM"), QString()),
          money(QStringLiteral("PRICE_TO"), QString()), text(QStringLiteral("WORDS"), 50),
          plain(QStringLiteral("ENTERED"), K::Date), plain(QStringLiteral("IS_OPEN"), K::Integer)}},
        {QStringLiteral("PROSPECT_PLACE"),
         TableUse::Data,
         QStringLiteral("PLACE_ID"),
         QStringLiteral("wished places"),
         {key(QStringLiteral("PLACE_ID")), reference(QStringLiteral("WISH_ID")), text(QStringLiteral("STATE"), 15),
          text(QStringLiteral("CITY"), 15), searchKey(QStringLiteral("STATE_KEY"), QStringLiteral("STATE")),
          searchKey(QStringLiteral("CITY_KEY"), QStringLiteral("CITY"))}},
        {QStringLiteral("PICTURE_FILE"),
         TableUse::ServerData,
         QStringLiteral("NAME"),
         QStringLiteral("picture files"),
         {text(QStringLiteral("NAME"), 255), plain(QStringLiteral("BYTES"), K::Blob)}},
        {QStringLiteral("SEARCH_KEY_FOLDING"), TableUse::Bookkeeping, {}, {}, {text(QStringLiteral("FOLDING"), 0)}},
        {QStringLiteral("DATABASE_VERSION"),
         TableUse::ServerBookkeeping,
         {},
         {},
         {plain(QStringLiteral("VERSION"), K::Integer)}},
    };
}

} // namespace

const DataColumn *DataTable::column(const QString &name) const
{
    for (const DataColumn &column : columns) {
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

// Copies the matching columns in their declared order.
QList<DataColumn> DataTable::columnsOf(ColumnKind kind) const
{
    QList<DataColumn> found;
    for (const DataColumn &column : columns) {
        if (column.kind == kind)
            found.append(column);
    }
    return found;
}

const QList<DataTable> &DataColumns::tables()
{
    // Built once, on the first call. The list lives until the program ends, so pointers from
    // column() stay valid.
    static const QList<DataTable> tables = describedTables();
    return tables;
}

const DataTable &DataColumns::table(const QString &name)
{
    for (const DataTable &table : tables()) {
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    // An unknown name throws rather than returning an empty table.
    throw StoreError(QStringLiteral("The program keeps no table named %1.").arg(name));
}

bool DataColumns::isMoney(const QString &column)
{
    // A name counts as money if any table has a Money column of that name, case-insensitively,
    // whichever table the caller means; so PRICE_FROM counts as money because of PROSPECT_WISH.
    for (const DataTable &table : tables()) {
        const DataColumn *found = table.column(column);
        if (found && found->kind == ColumnKind::Money)
            return true;
    }
    return false;
}

} // namespace store
