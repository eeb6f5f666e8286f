#include "pictures/PictureFile.h"

#include "pictures/PictureStore.h"
#include "shell/Messages.h"
#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

namespace pictures {

namespace {

// Formats without a reduced decode (PNG, BMP, GIF) are read whole before they are cut or
// scaled; this lets a picture of up to about 250 megapixels through while still refusing
// a file whose header claims an absurd size.
const int WholeDecodeLimitMegabytes = 1024;

// Where a point of the picture as stored lands in the picture as shown: the orientation
// tag's mirror and flip come first, then its quarter turn clockwise.
QTransform shownFromStored(QImageIOHandler::Transformations tag, QSize stored)
{
    const qreal width = stored.width();
    const qreal height = stored.height();
    QTransform transform;
    if (tag & QImageIOHandler::TransformationMirror)
        transform *= QTransform(-1, 0, 0, 1, width, 0);
    if (tag & QImageIOHandler::TransformationFlip)
        transform *= QTransform(1, 0, 0, -1, 0, height);
    if (tag & QImageIOHandler::TransformationRotate90)
        transform *= QTransform(0, 1, -1, 0, height, 0);
    return transform;
}

bool turnsAQuarter(QImageIOHandler::Transformations tag)
{
    return tag & QImageIOHandler::TransformationRotate90;
}

// The part of the stored picture that shows in a box at the shown picture's top left.
QRect storedPartShownIn(const QImageReader &reader, QSize box)
{
    const QSize stored = reader.size();
    const QTransform toShown = shownFromStored(reader.transformation(), stored);
    const QRectF shownPart(QPointF(0, 0), QSizeF(box));
    return toShown.inverted().mapRect(shownPart).toAlignedRect() & QRect(QPoint(0, 0), stored);
}

void prepareForBox(QImageReader &reader, QSize box, PictureFile::Fit fit)
{
    if (!reader.size().isValid())
        return; // the format cannot tell its size beforehand: it is read whole
    if (fit == PictureFile::Fit::Stretch)
        reader.setScaledSize(turnsAQuarter(reader.transformation()) ? box.transposed() : box);
    else
        reader.setClipRect(storedPartShownIn(reader, box));
}

QImage fittedToBox(QImage image, QSize box, PictureFile::Fit fit)
{
    if (fit == PictureFile::Fit::Stretch) {
        if (image.size() != box)
            image = image.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (image.width() > box.width() || image.height() > box.height()) {
        image = image.copy(QRect(QPoint(0, 0), box));
    }
    return image;
}

} // namespace

PictureFile::Read PictureFile::read(const QString &path, QSize box, Fit fit)
{
    if (!QFileInfo::exists(path))
        return {QImage(), Problem::Missing, {}};
    QFile file(path);
    return readFrom(file, box, fit);
}

PictureFile::Read PictureFile::readKept(const QString &name, QSize box, Fit fit)
{
    std::unique_ptr<QIODevice> kept;
    try {
        kept = PictureStore::open(name);
    } catch (const store::StoreError &error) {
        return {QImage(), Problem::NotReached, error.message()};
    }
    if (!kept)
        return {QImage(), Problem::Missing, {}};
    return readFrom(*kept, box, fit);
}

PictureFile::Read PictureFile::readFrom(QIODevice &device, QSize box, Fit fit)
{
    if (QImageReader::allocationLimit() < WholeDecodeLimitMegabytes)
        QImageReader::setAllocationLimit(WholeDecodeLimitMegabytes);

    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true); // a renamed file is read for what it holds
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {QImage(), Problem::NotAPicture, {}};
    prepareForBox(reader, box, fit);
    const QImage image = reader.read();
    if (image.isNull())
        return {QImage(), Problem::NotAPicture, {}};
    return {fittedToBox(image, box, fit), Problem::None, {}};
}

QString PictureFile::problemText(Problem problem)
{
    switch (problem) {
    case Problem::Missing:
        return QStringLiteral("The picture is missing!");
    case Problem::NotAPicture:
        return QStringLiteral("The picture file cannot be read. It is not a picture or it is damaged!");
    case Problem::NotReached:
    case Problem::None:
        break;
    }
    return QString();
}

void PictureFile::warnAbout(const Read &picture, QWidget *parent)
{
    if (picture.problem == Problem::NotReached)
        shell::Messages::showError(picture.storeError, parent);
    else
        shell::Messages::show(problemText(picture.problem), QStringLiteral("Warning!"), shell::Buttons::Ok, parent);
}

} // namespace pictures
