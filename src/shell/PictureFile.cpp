#include "shell/PictureFile.h"

#include "shell/Messages.h"
#include "shell/PicturesFolder.h"
#include "store/Database.h"
#include "store/PictureFileRows.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <mutex>

namespace shell {

namespace {

// A device that stops giving bytes once the reading is no longer wanted, so that a decoder
// still busy with a large picture nobody waits for ends at its next read.
template <class Device>
class StoppableDevice : public Device {
public:
    explicit StoppableDevice(std::function<bool()> stopped)
        : m_stopped(std::move(stopped))
    {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_stopped && m_stopped())
            return -1;
        return Device::readData(data, maxSize);
    }

private:
    std::function<bool()> m_stopped;
};

void limitDecodedMemory()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(PictureFile::MemoryLimitMegabytes); });
}

bool turnsAQuarter(QImageIOHandler::Transformations tag)
{
    return tag & QImageIOHandler::TransformationRotate90;
}

QSize shownSizeOf(const QImageReader &reader)
{
    const QSize stored = reader.size();
    return turnsAQuarter(reader.transformation()) ? stored.transposed() : stored;
}

// The size to decode the picture at, as shown upright; invalid for its own size.
QSize decodedSize(QSize shown, QSize box, PictureFile::Fit fit)
{
    if (fit == PictureFile::Fit::Stretch)
        return box;
    if (shown.width() <= box.width() && shown.height() <= box.height())
        return QSize();
    return shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void prepareForBox(QImageReader &reader, QSize box, PictureFile::Fit fit)
{
    if (!reader.size().isValid())
        return; // the format cannot tell its size beforehand: it is read whole
    const QSize decoded = decodedSize(shownSizeOf(reader), box, fit);
    if (decoded.isValid())
        reader.setScaledSize(turnsAQuarter(reader.transformation()) ? decoded.transposed() : decoded);
}

QImage fittedToBox(QImage image, QSize box, PictureFile::Fit fit)
{
    const QSize wanted = decodedSize(image.size(), box, fit);
    if (wanted.isValid() && image.size() != wanted)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Whether decoding the picture whole would take more memory than a picture may.
bool tooLargeToDecodeWhole(const QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return false;
    const QImage::Format format = reader.imageFormat();
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytes = qint64(size.width()) * size.height() * qMax(bits, 8) / 8;
    return bytes > qint64(PictureFile::MemoryLimitMegabytes) * 1024 * 1024;
}

// Reads a device one byte at a time through a buffer of its own.
class ByteReader {
public:
    explicit ByteReader(QIODevice &device)
        : m_device(device)
    {}

    // The next byte, or -1 at the end.
    int next()
    {
        if (m_at == m_buffer.size()) {
            m_buffer = m_device.read(64 * 1024);
            m_at = 0;
            if (m_buffer.isEmpty())
                return -1;
        }
        return quint8(m_buffer.at(m_at++));
    }

    bool skip(qint64 count)
    {
        for (; count > 0; --count) {
            if (next() < 0)
                return false;
        }
        return true;
    }

    // A two-byte big-endian number, or -1 at the end.
    int number()
    {
        const int high = next();
        const int low = next();
        return high < 0 || low < 0 ? -1 : (high << 8) | low;
    }

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_at = 0;
};

bool isRestartMarker(int marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// After a start-of-scan header: the entropy-coded data up to the marker that ends it, which
// is returned (-1 at the end of the file). A 0xFF in the data is followed by 0x00, and restart
// markers stand within the data.
int markerAfterScan(ByteReader &bytes)
{
    int byte = bytes.next();
    while (byte >= 0) {
        if (byte != 0xFF) {
            byte = bytes.next();
            continue;
        }
        int marker = bytes.next();
        while (marker == 0xFF)
            marker = bytes.next();
        if (marker != 0x00 && !isRestartMarker(marker))
            return marker;
        byte = bytes.next();
    }
    return -1;
}

} // namespace

bool PictureFile::jpegEndMissing(QIODevice &device)
{
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
        return false;
    device.seek(0);
    ByteReader bytes(device);
    if (bytes.next() != 0xFF || bytes.next() != 0xD8)
        return false; // no JPEG
    int marker = -1;
    for (;;) {
        if (marker < 0) {
            int byte = bytes.next();
            if (byte != 0xFF)
                return true; // the end of the file, or no marker where one must be
            while (byte == 0xFF)
                byte = bytes.next();
            marker = byte;
        }
        if (marker < 0)
            return true;
        if (marker == 0xD9)
            return false; // the end-of-image marker: the file is whole
        if (isRestartMarker(marker) || marker == 0x01) {
            marker = -1;
            continue;
        }
        const int length = bytes.number();
        if (length < 2 || !bytes.skip(length - 2))
            return true;
        marker = marker == 0xDA ? markerAfterScan(bytes) : -1;
    }
}

PictureFile::Read PictureFile::read(const Request &request, const std::function<bool()> &stopped)
{
    if (request.source.isFile()) {
        if (!QFileInfo::exists(request.source.path))
            return {QImage(), Problem::Missing, {}, {}, false};
        StoppableDevice<QFile> file(stopped);
        file.setFileName(request.source.path);
        return readFrom(file, request);
    }
    StoppableDevice<QBuffer> buffer(stopped);
    buffer.setData(request.source.bytes);
    return readFrom(buffer, request);
}

PictureFile::Read PictureFile::read(const QString &path, QSize box, Fit fit)
{
    return read(Request{PictureSource{path, {}}, box, fit, false});
}

QSize PictureFile::shownSize(const PictureSource &source)
{
    QFile file(source.path);
    QBuffer buffer;
    buffer.setData(source.bytes);
    QIODevice &device = source.isFile() ? static_cast<QIODevice &>(file) : buffer;
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    return reader.canRead() ? shownSizeOf(reader) : QSize();
}

std::optional<PictureSource> PictureFile::kept(const QString &name)
{
    if (!store::Database::onServer()) {
        const QString path = PicturesFolder::filePath(name);
        if (!QFileInfo::exists(path))
            return std::nullopt;
        return PictureSource{path, {}};
    }
    std::optional<QByteArray> bytes = store::PictureFileRows::bytes(name);
    if (!bytes)
        return std::nullopt;
    return PictureSource{{}, std::move(*bytes)};
}

PictureFile::Read PictureFile::readFrom(QIODevice &device, const Request &request)
{
    limitDecodedMemory();
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true); // a renamed file is read for what it holds
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {QImage(), Problem::NotAPicture, {}, {}, false};
    const QByteArray format = reader.format(); // the reader forgets it once it has read
    Read result;
    if (reader.size().isValid())
        result.size = shownSizeOf(reader);
    const bool tooLargeWhole = tooLargeToDecodeWhole(reader);
    prepareForBox(reader, request.box, request.fit);
    const QImage image = reader.read();
    if (image.isNull()) {
        result.problem = tooLargeWhole ? Problem::TooLarge : Problem::NotAPicture;
        return result;
    }
    result.image = fittedToBox(image, request.box, request.fit);
    if (request.checkEnd && format == "jpeg")
        result.endMissing = jpegEndMissing(device);
    return result;
}

QString PictureFile::problemText(const Read &picture)
{
    switch (picture.problem) {
    case Problem::Missing:
        return QStringLiteral("The picture is missing!");
    case Problem::NotAPicture:
        return QStringLiteral("The picture file cannot be read. It is not a picture or it is damaged!");
    case Problem::TooLarge:
        return QStringLiteral("The picture is too large to show: at %1 x %2 pixels it needs more than %3 MB of "
                              "memory.")
            .arg(picture.size.width())
            .arg(picture.size.height())
            .arg(MemoryLimitMegabytes);
    case Problem::NotReached:
    case Problem::None:
        break;
    }
    return QString();
}

void PictureFile::warnAbout(const Read &picture, QWidget *parent)
{
    if (picture.problem == Problem::NotReached)
        Messages::showError(picture.storeError, parent);
    else
        Messages::show(problemText(picture), QStringLiteral("Warning!"), shell::Buttons::Ok, parent);
}

} // namespace shell
