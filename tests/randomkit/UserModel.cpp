/*
 * Answers the questions the random user asks of its model and applies the model's changes.
 * Listings sit in a map by estate key, so ids and scans come back in ascending key order. Closing
 * a listing removes it and, when archived, appends a report entry; the monthly and yearly queries
 * filter those entries by type and date. Picture queries read the added records in order, and
 * keptName looks up the kept files by name to choose a free or matching name.
 */
#include "UserModel.h"

#include <QFileInfo>
#include <algorithm>

namespace randomuser {

QList<qint64> UserModel::estatesOfType(const QString &type) const
{
    QList<qint64> ids;
    for (const Listing &listing : listings) {
        if (listing.type == type)
            ids.append(listing.estateId);
    }
    return ids;
}

const Listing *UserModel::find(qint64 estateId) const
{
    const auto found = listings.constFind(estateId);
    // The pointer points into `listings` itself; nullptr means no listing has that key.
    return found == listings.constEnd() ? nullptr : &*found;
}

Listing &UserModel::add(Listing listing, qint64 estateId, qint64 customerId)
{
    // The chained assignment also records both keys as the last ones the database gave.
    listing.estateId = lastEstateId = estateId;
    listing.customerId = lastCustomerId = customerId;
    // An existing listing under the same key is replaced; the returned reference is the copy held
    // in the map, not the parameter.
    return listings.insert(listing.estateId, listing).value();
}

// A closed listing goes with its customer; its picture records and files stay.
void UserModel::close(qint64 estateId, const QDate &today, bool archive, store::Money shownPrice)
{
    // take removes the listing; a key that is not listed yields a default Listing with empty
    // texts.
    const Listing listing = listings.take(estateId);
    if (archive)
        report.append({today, listing.address, listing.type, listing.city, listing.state, shownPrice});
}

QList<ReportEntry> UserModel::entriesOf(int year, int month, const QString &type) const
{
    QList<ReportEntry> entries;
    for (const ReportEntry &entry : report) {
        if (entry.type == type && entry.date.year() == year && entry.date.month() == month)
            entries.append(entry);
    }
    // The stable sort keeps the added order among entries of the same day.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ReportEntry &a, const ReportEntry &b) { return a.date < b.date; });
    return entries;
}

bool UserModel::anyInYearFrom(const QString &type, int year, int month) const
{
    const QDate from(year, month, 1);
    // Both ends count: from 2024-03-01 the range runs to 2025-03-01 inclusive.
    const QDate to = from.addYears(1);
    return std::any_of(report.begin(), report.end(), [&](const ReportEntry &entry) {
        return entry.type == type && entry.date >= from && entry.date <= to;
    });
}

QStringList UserModel::picturesOf(qint64 estateId) const
{
    QStringList names;
    for (const PictureRecord &picture : pictures) {
        if (picture.estateId == estateId)
            names.append(picture.name);
    }
    return names;
}

QString UserModel::keptName(const QString &name, const QByteArray &content) const
{
    const QFileInfo info(name);
    // For "house.jpg", number 1 tries "house.jpg" and number 2 "house (2).jpg"; completeBaseName
    // keeps inner dots, so "a.b.jpg" gives "a.b (2).jpg".
    for (int number = 1;; ++number) {
        const QString candidate =
            number == 1 ? name
                        : QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(number).arg(info.suffix());
        const auto kept = pictureFiles.constFind(candidate);
        if (kept == pictureFiles.constEnd() || *kept == content)
            return candidate;
    }
}

QList<int> UserModel::reportYears() const
{
    QList<int> years;
    for (const ReportEntry &entry : report) {
        if (!years.contains(entry.date.year()))
            years.append(entry.date.year());
    }
    // Years are gathered once each in report order, then sorted ascending.
    std::sort(years.begin(), years.end());
    return years;
}

} // namespace randomuser
