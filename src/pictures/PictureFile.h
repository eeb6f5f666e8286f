#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;
class QWidget;

namespace pictures {

// Reads a picture file for one box on the screen or the page. Only what the box shows is
// decoded, so a picture of any size takes the memory of its box, not of its own pixels
// (a 100-megapixel photo would take 400 MB whole). A camera's orientation tag is honoured:
// a photo taken upright shows upright.
class PictureFile {
public:
    // How the picture fills its box.
    enum class Fit {
        Stretch,        // the whole picture stretched to the box; its proportions are not kept
        OwnSizeFromTop, // at its own size from the box's top left corner, cut at the box's edges
    };

    enum class Problem {
        None,
        Missing,
        NotAPicture,
        NotReached, // the database that keeps the picture could not be read
    };

    struct Read {
        QImage image;
        Problem problem = Problem::None;
        QString storeError; // the database's message, when NotReached

        bool ok() const { return problem == Problem::None; }
    };

    // A file anywhere on the disk (one the user chooses to upload).
    static Read read(const QString &path, QSize box, Fit fit);
    // A picture file kept under that name (see PictureStore).
    static Read readKept(const QString &name, QSize box, Fit fit);

    // What the user is told, as a warning, about a picture that could not be read; a
    // database that could not be read is told as an error with its message.
    static QString problemText(Problem problem);
    static void warnAbout(const Read &picture, QWidget *parent);

private:
    static Read readFrom(QIODevice &device, QSize box, Fit fit);
};

} // namespace pictures
