#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

namespace testsupport {

struct EstateRow {
    QString type = QStringLiteral("For Sale");
    QString address = QStringLiteral("12 Oak Street");
    QString state = QStringLiteral("Texas");
    QString city = QStringLiteral("Austin");
    QVariant price = store::Money::fromUnits(1500).toColumn(); // a NULL variant stores no price
    QString details = QStringLiteral("Three bedrooms");
    QString currency = QStringLiteral("USD");
};

struct CustomerRow {
    QString firstName = QStringLiteral("John");
    QString lastName = QStringLiteral("Smith");
    QString address = QStringLiteral("4 Elm Road");
    QString address2 = QStringLiteral("Apt 2");
    QString phone1 = QStringLiteral("555-0101");
    QString phone2 = QStringLiteral("555-0102");
};

// A program folder of its own in a temporary directory: DB/Kelvora.db prepared from the
// schema and an empty Pictures/. The program's paths point at it while it lives. It reads
// and arranges the database through a connection of its own, as another program would,
// except that on a desk's file the rows it writes get their search keys as the program's
// writes do. On a server its rows are left with their keys cleared, as another program
// leaves them: the program makes them when it next connects.
// While a test class runs on the server (TestEngine.h), the data is a fresh database on the
// test run's PostgreSQL cluster instead of the file, arranged and checked the same way.
class ProgramFolder {
public:
    // In the system's temporary folder, or in `parentFolder` (a file system of a test's own).
    explicit ProgramFolder(const QString &parentFolder = QString());
    // A database made by running `sql` (several statements) instead of the current schema,
    // such as an older version's schema with its rows; written as an older program would.
    struct MadeBySql {
        QString sql;
    };
    explicit ProgramFolder(const MadeBySql &schema);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString databaseFile() const;
    QString picturesFolder() const;

    // Arranging.
    qint64 addCustomer(const CustomerRow &customer = {});
    qint64 addEstate(const EstateRow &estate = {});
    // An estate with a customer of its own and the link row between them; returns the estate key.
    qint64 addListing(const EstateRow &estate = {}, const CustomerRow &customer = {});
    void addReportEntry(const QDate &date, const QString &type, store::Money price,
                        const QString &address = QStringLiteral("1 Report Way"),
                        const QString &city = QStringLiteral("Dallas"), const QString &state = QStringLiteral("Texas"));
    qint64 addPictureRecord(qint64 estateId, const QString &name);
    // The agency's details (table AGENCY, at most one row): its name and logo's bytes.
    void setAgency(const QString &name, const QByteArray &logo);
    // A prospect with a wish for a place, every column filled.
    qint64 addProspect();

    // Makes every `event` (INSERT, UPDATE, DELETE) of `table` fail, when `when` holds if given
    // (a condition on OLD and NEW); allowWrites() takes that back.
    void refuseWrites(const QString &table, const QString &event, const QString &when = QString());
    void allowWrites(const QString &table);
    // SQL that gives a text column's UTF-8 bytes in upper-case hex.
    QString hexOf(const QString &column) const;
    // SQL that gives "integer" for a money column holding a whole number, as a file's typeof() does.
    QString storedTypeOf(const QString &column) const;

    // Checking what the file holds. Each throws (a failed QVERIFY is not possible here),
    // so a broken statement ends the test with the engine's message.
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});
    int count(const QString &table);
    // Opens the database file anew (after the program replaced the file under its name).
    void reopen();

private:
    void openOwnConnection(bool withSearchKeys);
    void makeServerDatabase();
    void openServerConnection();
    void emptyServerDatabase();

    QTemporaryDir m_dir;
    QString m_connection;
    bool m_server = false;
};

} // namespace testsupport
