/*
 * Helpers shared by the legacy tests: the full path of a sample old file beside the tests, and a
 * SHA-256 digest of a file's bytes, used to show that a file did not change.
 */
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
    // A file that cannot be opened hashes as an empty array, so two missing files compare equal.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

} // namespace legacyfixtures
