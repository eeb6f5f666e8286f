#pragma once

#include <QByteArray>
#include <QString>

namespace store {

// The agency's own details, which every brochure carries: one row of table AGENCY, shared by
// every desk of the database. The logo is a picture file's bytes (PNG as the window keeps it).
struct AgencyDetails {
    QString name;
    QString address;
    QString phone;
    QString email;
    QString web;
    QByteArray logo;

    // Longest texts and logo the table takes.
    static constexpr int NameLimit = 60;
    static constexpr int AddressLimit = 120;
    static constexpr int PhoneLimit = 30;
    static constexpr int EmailLimit = 80;
    static constexpr int WebLimit = 80;
    static constexpr int LogoByteLimit = 2 * 1024 * 1024;

    bool isEmpty() const;
    bool operator==(const AgencyDetails &) const = default;

    // What is stored; empty details when nothing is. Throws StoreError.
    static AgencyDetails read();
    // Stores the details in place of what was stored, in one transaction; empty details leave
    // no row. Throws StoreError with the engine's message (a text longer than its column).
    static void save(const AgencyDetails &details);
};

} // namespace store
