/*
 * Gives each old table's name one constant and lists the columns the import reads from it, then
 * pairs every name with its column list in All. Code that walks All sees the five tables in a
 * fixed order: Estates, Customers, Links, Pictures, Reports. A column name is only meaningful
 * together with its table, since some names, such as ADRES, appear in more than one list.
 */
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The five tables of an old Access database and the columns the import reads from them.
namespace legacy::oldtables {

inline const QString Estates = QStringLiteral("EMLAK");
inline const QString Customers = QStringLiteral("MUSTERI");
inline const QString Links = QStringLiteral("MUSTERI_EMLAK");
inline const QString Pictures = QStringLiteral("RESIM");
inline const QString Reports = QStringLiteral("REPORT");

inline const QStringList EstateColumns = {
    QStringLiteral("EMLAK_ID"), QStringLiteral("EMLAKTIPI"), QStringLiteral("FIYATI"), QStringLiteral("PARABIRIMI"),
    QStringLiteral("ACIKLAMA"), QStringLiteral("ADRES"),     QStringLiteral("IL"),     QStringLiteral("ILCE")};
inline const QStringList CustomerColumns = {
    QStringLiteral("MUSTERI_ID"), QStringLiteral("ISIM"),     QStringLiteral("SOYAD"),   QStringLiteral("ADRES"),
    QStringLiteral("ADRES2"),     QStringLiteral("TELEFON1"), QStringLiteral("TELEFON2")};
// Both names also stand first in EstateColumns and CustomerColumns, and EMLAK_ID appears again in
// PictureColumns.
inline const QStringList LinkColumns = {QStringLiteral("EMLAK_ID"), QStringLiteral("MUSTERI_ID")};
inline const QStringList PictureColumns = {QStringLiteral("ID"), QStringLiteral("EMLAK_ID"), QStringLiteral("RESIM")};
inline const QStringList ReportColumns = {QStringLiteral("DateRemoved"), QStringLiteral("Address"),
                                          QStringLiteral("Type"),        QStringLiteral("City"),
                                          QStringLiteral("State"),       QStringLiteral("Price")};

// Pairs a table's name with its columns so that All can hold every table as one list.
struct Table {
    QString name;
    QStringList columns;
};

// All is defined after the names and column lists it copies, so within a translation unit it is
// initialized after them and copies filled values; moving it above them could let it copy empty
// ones.
inline const QList<Table> All = {{Estates, EstateColumns},
                                 {Customers, CustomerColumns},
                                 {Links, LinkColumns},
                                 {Pictures, PictureColumns},
                                 {Reports, ReportColumns}};

} // namespace legacy::oldtables
