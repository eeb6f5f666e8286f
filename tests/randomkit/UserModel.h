#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What a user expects the program to hold after each step, kept apart from the program.
namespace randomuser {

struct Customer {
    QString firstName, lastName, address, address2, phone1, phone2;
    bool operator==(const Customer &) const = default;
};

struct Listing {
    qint64 estateId = 0;
    qint64 customerId = 0;
    QString type; // "For Rent" or "For Sale"
    QString address, state, city, details;
    QString currency = QStringLiteral("USD");
    store::Money price;
    Customer customer;
};

struct ReportEntry {
    QDate date;
    QString address, type, city, state;
    store::Money price;
};

struct PictureRecord {
    qint64 estateId = 0;
    QString name;
};

class UserModel {
public:
    QMap<qint64, Listing> listings;         // by estate key
    QList<ReportEntry> report;              // in the order they were added
    QList<PictureRecord> pictures;          // in the order they were added
    QMap<QString, QByteArray> pictureFiles; // the kept picture files by name; none is ever deleted
    qint64 lastEstateId = 0;                // keys are never given twice
    qint64 lastCustomerId = 0;

    QList<qint64> estateIds() const { return listings.keys(); }
    QList<qint64> estatesOfType(const QString &type) const;
    const Listing *find(qint64 estateId) const;

    // Adds the listing under the keys the database gave it.
    Listing &add(Listing listing, qint64 estateId, qint64 customerId);
    void close(qint64 estateId, const QDate &today, bool archive, store::Money shownPrice);

    // What the monthly report of a month shows.
    QList<ReportEntry> entriesOf(int year, int month, const QString &type) const;
    QList<int> reportYears() const;
    QStringList picturesOf(qint64 estateId) const;
    // The name a picture file chosen under `name` is kept under: its own, or the first free
    // "name (2).ext", "name (3).ext"... unless a file of that name holds the same content.
    QString keptName(const QString &name, const QByteArray &content) const;
    // Whether any entry of the type is dated from the first of the month to the same day a
    // year later, both included.
    bool anyInYearFrom(const QString &type, int year, int month) const;
};

} // namespace randomuser
