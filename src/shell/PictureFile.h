#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QIODevice;
class QWidget;

namespace shell {

// Where a picture's bytes are: a file on the disk, or the bytes a server database keeps.
struct PictureSource {
    QString path;     // a file; empty when the bytes are given
    QByteArray bytes; // the picture's bytes, read from the database

    bool isFile() const { return !path.isEmpty(); }
};

// Reads a picture file for one box on the screen or the page. Only what the box shows is
// decoded where the format allows it (a JPEG is decoded at an eighth of its size or more),
// so that a picture of any size takes about the memory of its box; a format that is decoded
// whole may take at most MemoryLimitMegabytes, and a larger one is refused as too large. A
// camera's orientation tag is honoured: a photo taken upright shows upright. Reading is safe
// on any thread.
class PictureFile {
public:
    // The most memory one decoded picture may take while it is read.
    static constexpr int MemoryLimitMegabytes = 256;

    // How the picture fills its box.
    enum class Fit {
        Stretch,     // the whole picture stretched to the box; its proportions are not kept
        ShrinkToFit, // at its own size when it fits the box, otherwise scaled down to fit it,
                     // keeping its proportions
    };

    enum class Problem {
        None,
        Missing,
        NotAPicture,
        TooLarge,   // decoding it would take more than MemoryLimitMegabytes
        NotReached, // the database that keeps the picture could not be read
    };

    struct Request {
        PictureSource source;
        QSize box;
        Fit fit = Fit::Stretch;
        bool checkEnd = false; // also tell whether the file ends before the picture does
    };

    struct Read {
        QImage image;
        Problem problem = Problem::None;
        QString storeError;      // the database's message, when NotReached
        QSize size;              // the picture's own size, upright, when the file tells it
        bool endMissing = false; // with checkEnd: the file is cut off (a JPEG without its end)

        bool ok() const { return problem == Problem::None; }
    };

    // Reads the picture; `stopped`, asked while the file is read, ends the reading early
    // (the result is then of no use).
    static Read read(const Request &request, const std::function<bool()> &stopped = {});
    // A file anywhere on the disk, read on the calling thread.
    static Read read(const QString &path, QSize box, Fit fit);
    // The picture's own size, upright, as its header tells it without decoding it; invalid when
    // it is no picture or its format does not tell.
    static QSize shownSize(const PictureSource &source);

    // Where the kept picture file of that name is read from: the Pictures folder beside a
    // desk's own database file, or the database on a server, whose bytes are read here, on the
    // calling thread. None when there is no such file. Throws store::StoreError.
    static std::optional<PictureSource> kept(const QString &name);

    // What the user is told, as a warning, about a picture that could not be read; a
    // database that could not be read is told as an error with its message.
    static QString problemText(const Read &picture);
    static void warnAbout(const Read &picture, QWidget *parent);

    // Whether the JPEG data on the device ends before its end-of-image marker: a file cut
    // off in copying or downloading, whose missing part a viewer shows grey.
    static bool jpegEndMissing(QIODevice &device);

private:
    static Read readFrom(QIODevice &device, const Request &request);
};

} // namespace shell
