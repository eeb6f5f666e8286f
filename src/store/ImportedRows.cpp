/*
 * Writes rows copied from another database into the five tables with their original keys, through
 * statements prepared once in the constructor and rebound for each row. run() separates a refused
 * constraint, which it returns as text so the caller can skip that row, from any other failure,
 * which throws. continueKeysAfter() then raises the sqlite_sequence counters so that new rows get
 * keys above the imported ones, and nextKey() and rowCounts() read the current state.
 */
#include "store/ImportedRows.h"

#include "store/Database.h"

#include <QSqlError>

namespace store {

namespace {

const QString InsertEstate =
    QStringLiteral("INSERT INTO EMLAK (EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
const QString InsertCustomer = QStringLiteral(
    "INSERT INTO MUSTERI (MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2) VALUES (?, ?, ?, ?, ?, ?, ?)");
const QString InsertLink = QStringLiteral("INSERT INTO MUSTERI_EMLAK (EMLAK_ID, MUSTERI_ID) VALUES (?, ?)");
const QString InsertPicture = QStringLiteral("INSERT INTO RESIM (ID, EMLAK_ID, RESIM) VALUES (?, ?, ?)");
const QString InsertReport =
    QStringLiteral("INSERT INTO REPORT (DateRemoved, Address, Type, City, State, Price) VALUES (?, ?, ?, ?, ?, ?)");

// The counter of an AUTOINCREMENT table lives in sqlite_sequence; it has a row only once
// the table has had one.
const QString RaiseCounter = QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?");
// Inserts the counter row only when the table has none yet. Run after RaiseCounter, the pair sets
// the counter whether or not the row existed: with no row for RESIM and key 40, a row with seq 40
// is added.
const QString AddCounter = QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                                          "(SELECT 1 FROM sqlite_sequence WHERE name = ?)");

// The order of rowCounts()'s result.
const QStringList Tables = {QStringLiteral("EMLAK"), QStringLiteral("MUSTERI"), QStringLiteral("MUSTERI_EMLAK"),
                            QStringLiteral("RESIM"), QStringLiteral("REPORT")};

// SQLite's result code of a refused constraint (primary and extended codes alike).
constexpr int ConstraintFailed = 19;

QVariant text(const QString &value)
{
    // A null QString would bind as NULL, so the column gets an empty text instead.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant amount(const std::optional<Money> &price)
{
    // No price binds a NULL of integer type, the same type that toColumn() gives.
    return price ? price->toColumn() : QVariant(QMetaType::fromType<qint64>());
}

QSqlQuery prepared(const QString &sql)
{
    QSqlQuery query(Database::connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw Database::failure(query.lastError());
    return query;
}

} // namespace

QList<std::pair<QString, qint64>> ImportedRows::rowCounts()
{
    QList<std::pair<QString, qint64>> counts;
    for (const QString &table : Tables) {
        QSqlQuery query = Database::exec(QStringLiteral("SELECT count(*) FROM ") + quoteName(table));
        counts.append({table, query.next() ? query.value(0).toLongLong() : 0});
    }
    return counts;
}

qint64 ImportedRows::nextKey(const QString &table)
{
    // Takes the larger of the stored counter and the highest rowid, each 0 when missing, plus one:
    // counter 12 and max rowid 15 give 16, and an empty table with no counter gives 1.
    QSqlQuery query =
        Database::exec(QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?), 0), "
                                      "coalesce((SELECT max(rowid) FROM %1), 0)) + 1")
                           .arg(quoteName(table)),
                       {table});
    return query.next() ? query.value(0).toLongLong() : 1;
}

ImportedRows::ImportedRows()
    : m_estate(prepared(InsertEstate))
    , m_customer(prepared(InsertCustomer))
    , m_link(prepared(InsertLink))
    , m_picture(prepared(InsertPicture))
    , m_report(prepared(InsertReport))
{}

std::optional<QString> ImportedRows::run(QSqlQuery &query, const QVariantList &values)
{
    // Binds by position, so values must follow the order of the statement's placeholders, and each
    // call rebinds every value of the previous row.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (query.exec())
        return std::nullopt;
    const QSqlError error = query.lastError();
    // Taking the code modulo 256 keeps the primary code when the driver reports an extended one,
    // so every kind of constraint refusal counts.
    if (error.nativeErrorCode().toInt() % 256 == ConstraintFailed)
        return Database::errorText(error);
    throw StoreError(Database::errorText(error));
}

std::optional<QString> ImportedRows::addEstate(const ImportedEstate &e)
{
    // Values follow InsertEstate's column order: IL takes the state and ILCE the city.
    return run(m_estate, {e.id, text(e.type), amount(e.price), text(e.currency), text(e.details), text(e.address),
                          text(e.state), text(e.city)});
}

std::optional<QString> ImportedRows::addCustomer(const CustomerRecord &c)
{
    return run(m_customer, {c.id, text(c.firstName), text(c.lastName), text(c.address), text(c.address2),
                            text(c.phone1), text(c.phone2)});
}

std::optional<QString> ImportedRows::addLink(qint64 estateId, qint64 customerId)
{
    return run(m_link, {estateId, customerId});
}

std::optional<QString> ImportedRows::addPictureRecord(qint64 id, qint64 estateId, const QString &name)
{
    return run(m_picture, {id, estateId, text(name)});
}

std::optional<QString> ImportedRows::addReportEntry(const ReportEntry &e)
{
    // The removal date is bound as ISO text.
    return run(m_report, {e.dateRemoved.toString(Qt::ISODate), text(e.address), text(e.type), text(e.city),
                          text(e.state), amount(e.price)});
}

void ImportedRows::continueKeysAfter(qint64 estateKey, qint64 customerKey, qint64 pictureKey)
{
    const QList<std::pair<QString, qint64>> counters = {{QStringLiteral("EMLAK"), estateKey},
                                                        {QStringLiteral("MUSTERI"), customerKey},
                                                        {QStringLiteral("RESIM"), pictureKey}};
    for (const auto &[table, key] : counters) {
        // A key of zero or less leaves that table's counter untouched.
        if (key <= 0)
            continue;
        // max() never lowers a counter: seq 50 with key 30 keeps 50.
        Database::exec(RaiseCounter, {key, table});
        Database::exec(AddCounter, {table, key, table});
    }
}

} // namespace store
