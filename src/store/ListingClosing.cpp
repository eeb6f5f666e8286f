#include "store/ListingClosing.h"

#include "store/Database.h"

#include <optional>

namespace store {

namespace {

const QString AddReportEntry = QStringLiteral("INSERT INTO REPORT (DateRemoved, Address, Type, City, State, Price) "
                                              "VALUES (?, ?, ?, ?, ?, ?)");

// The estate's first link row (every estate has exactly one; an older file may have none).
const QString FindLinkRow =
    QStringLiteral("SELECT rowid, MUSTERI_ID FROM MUSTERI_EMLAK WHERE EMLAK_ID = ? ORDER BY rowid LIMIT 1");
const QString DeleteEstate = QStringLiteral("DELETE FROM EMLAK WHERE EMLAK_ID = ?");
const QString DeleteLinkRow = QStringLiteral("DELETE FROM MUSTERI_EMLAK WHERE rowid = ?");
// A customer still linked to another estate is that estate's customer too and stays.
const QString DeleteUnlinkedCustomer =
    QStringLiteral("DELETE FROM MUSTERI WHERE MUSTERI_ID = ? "
                   "AND NOT EXISTS (SELECT 1 FROM MUSTERI_EMLAK WHERE MUSTERI_ID = ?)");

struct LinkRow {
    QVariant rowId;
    QVariant customerId;
};

std::optional<LinkRow> linkRowOf(qint64 estateId)
{
    QSqlQuery query = Database::exec(FindLinkRow, {estateId});
    if (!query.next())
        return std::nullopt;
    return LinkRow{query.value(0), query.value(1)};
}

} // namespace

void ListingClosing::archiveAndRemove(qint64 estateId, const QDate &date, const ShownEstate &shown)
{
    std::optional<Transaction> own;
    if (!Database::inTransaction())
        own.emplace();
    const QVariant price = shown.price ? shown.price->toColumn() : QVariant(QMetaType::fromType<qint64>());
    Database::exec(AddReportEntry,
                   {date.toString(Qt::ISODate), shown.address, shown.type, shown.city, shown.state, price});
    removeInPendingTransaction(estateId);
    if (own)
        own->commit();
}

void ListingClosing::remove(qint64 estateId)
{
    std::optional<Transaction> own;
    if (!Database::inTransaction())
        own.emplace();
    removeInPendingTransaction(estateId);
    if (own)
        own->commit();
}

// The estate is deleted first: when another desk has closed it already, nothing was deleted
// and the whole closing, report entry included, is given up.
void ListingClosing::removeInPendingTransaction(qint64 estateId)
{
    if (Database::exec(DeleteEstate, {estateId}).numRowsAffected() < 1)
        throw StoreError::listingClosed();
    const std::optional<LinkRow> link = linkRowOf(estateId);
    if (!link)
        return;
    Database::exec(DeleteLinkRow, {link->rowId});
    Database::exec(DeleteUnlinkedCustomer, {link->customerId, link->customerId});
}

} // namespace store
