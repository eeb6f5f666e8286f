#pragma once

#include "shell/FileError.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>

namespace shell {

// One file of an archive: its name inside the archive and either a file on disk or bytes.
struct ArchiveEntry {
    QString name;
    QString sourceFile;       // read from here when set
    QByteArray data;          // otherwise these bytes
    bool stored = false;      // kept uncompressed (a zip's first "mimetype" entry must be)
    QByteArray localSource{}; // a file named by the file system's own bytes, which need not be text
};

// Zip archives through libarchive: a format every desktop opens, with a CRC per entry and a
// central directory that makes a cut-off file fail to read.
class ArchiveFile {
public:
    // Writes `entries` in order into a new zip at `path` and flushes it to the disk;
    // `written` (when set) is told the bytes of each piece of content as it goes in.
    using Written = std::function<void(qint64 bytes)>;
    static void write(const QString &path, const QList<ArchiveEntry> &entries, const Written &written = {});
    // Writes them into `device` (a WholeFile: written whole or not at all).
    static void write(QIODevice &device, const QList<ArchiveEntry> &entries);

    // Calls `visit(name, bytesReader)` for each entry; the reader hands out the entry's
    // content in pieces until it returns an empty array.
    using ChunkReader = std::function<QByteArray()>;
    static void read(const QString &path,
                     const std::function<void(const QString &name, const ChunkReader &next)> &visit);

    // The content of the first entry named `name` (small entries such as a manifest); empty
    // when missing. Throws FileError when it holds more than `maxSize` bytes, before reading
    // more than that.
    static QByteArray entry(const QString &path, const QString &name, qint64 maxSize = 64 * 1024 * 1024);
};

// What a failed system call's error number means, in words ("The disk is full. …").
QString systemErrorText(int error);

// Opens a file named by the file system's bytes (open(2) flags); throws FileError naming it.
int openLocal(const QByteArray &path, int flags);

// Makes a finished file's content and its name in the folder durable.
void syncFile(const QString &path);
void syncFolder(const QString &path);

} // namespace shell
