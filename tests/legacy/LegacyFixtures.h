#pragma once

#include "legacy/MemorySource.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace legacyfixtures {

inline QString dataFile(const QString &name)
{
    return QStringLiteral(KELVORA_LEGACY_DATA "/") + name;
}

inline QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The five old tables with their columns and no rows.
inline legacy::MemorySource emptyOldTables()
{
    legacy::MemorySource source;
    source.addTable(QStringLiteral("EMLAK"), {QStringLiteral("EMLAK_ID"), QStringLiteral("EMLAKTIPI"), QStringLiteral("FIYATI"),
                                              QStringLiteral("PARABIRIMI"), QStringLiteral("ACIKLAMA"), QStringLiteral("ADRES"),
                                              QStringLiteral("IL"), QStringLiteral("ILCE")});
    source.addTable(QStringLiteral("MUSTERI"), {QStringLiteral("MUSTERI_ID"), QStringLiteral("ISIM"), QStringLiteral("SOYAD"),
                                                QStringLiteral("ADRES"), QStringLiteral("ADRES2"), QStringLiteral("TELEFON1"),
                                                QStringLiteral("TELEFON2")});
    source.addTable(QStringLiteral("MUSTERI_EMLAK"), {QStringLiteral("EMLAK_ID"), QStringLiteral("MUSTERI_ID")});
    source.addTable(QStringLiteral("RESIM"), {QStringLiteral("ID"), QStringLiteral("EMLAK_ID"), QStringLiteral("RESIM")});
    source.addTable(QStringLiteral("REPORT"), {QStringLiteral("DateRemoved"), QStringLiteral("Address"), QStringLiteral("Type"),
                                               QStringLiteral("City"), QStringLiteral("State"), QStringLiteral("Price")});
    return source;
}

} // namespace legacyfixtures
