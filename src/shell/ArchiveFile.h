#pragma once

#include "shell/FileError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace shell {

// One file of an archive: its name inside the archive and either a file on disk or bytes.
struct ArchiveEntry {
    QString name;
    QString sourceFile;  // read from here when set
    QByteArray data;     // otherwise these bytes
    bool stored = false; // kept uncompressed (a zip's first "mimetype" entry must be)
};

// Zip archives through libarchive: a format every desktop opens, with a CRC per entry and a
// central directory that makes a cut-off file fail to read.
class ArchiveFile {
public:
    // Writes `entries` in order into a new zip at `path` and flushes it to the disk. `written`,
    // when set, is told the bytes of content written so far after each piece; what it throws
    // stops the writing and goes on to the caller.
    using Written = std::function<void(qint64 bytes)>;
    static void write(const QString &path, const QList<ArchiveEntry> &entries, const Written &written = {});

    // Calls `visit(name, bytesReader)` for each entry; the reader hands out the entry's
    // content in pieces until it returns an empty array.
    using ChunkReader = std::function<QByteArray()>;
    static void read(const QString &path,
                     const std::function<void(const QString &name, const ChunkReader &next)> &visit);

    // The content of one entry (small entries such as a manifest); empty when missing.
    static QByteArray entry(const QString &path, const QString &name);
};

// Makes a finished file's content and its name in the folder durable.
void syncFile(const QString &path);
void syncFolder(const QString &path);

} // namespace shell
