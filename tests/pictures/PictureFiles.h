#pragma once

#include "PostgresCluster.h"
#include "ProgramFolder.h"
#include "TestEngine.h"

#include "pictures/UploadPicture.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QMetaType>
#include <QTest>
#include <QtEndian>
#include <zlib.h>

// Small picture files for the picture tests.
namespace picturefiles {

// What a picture box shows while its picture is read off the window's thread.
inline const QString Loading = QStringLiteral("Loading…");

// Waits until the box shows no longer "Loading…"; false when that takes too long.
inline bool waitWhileLoading(const QLabel *box)
{
    return QTest::qWaitFor([box] { return box->text() != Loading; }, 30000);
}

// Chooses a file in the upload window and waits until its preview has been read, as a
// user sees it before pressing Save.
inline bool choose(UploadPicture &window, const QString &path)
{
    window.chooseFile(path);
    auto *preview = window.findChild<QLabel *>(QStringLiteral("imgSmall"));
    return preview && waitWhileLoading(preview);
}

inline QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A picture whose four corners carry four colours in square blocks on a blue ground.
inline QImage corners(QSize size, int block = 20)
{
    QImage image = filled(size, Qt::blue);
    QPainter painter(&image);
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(0, 0, block, block, Qt::red);
    painter.fillRect(w - block, 0, block, block, Qt::green);
    painter.fillRect(0, h - block, block, block, Qt::yellow);
    painter.fillRect(w - block, h - block, block, block, Qt::magenta);
    painter.end();
    return image;
}

// A picture as a file of that name holds it: its format follows the name's suffix.
inline QByteArray encoded(const QImage &image, const QString &name, int quality = -1)
{
    QByteArray content;
    QBuffer buffer(&content);
    if (!buffer.open(QIODevice::WriteOnly)
        || !image.save(&buffer, QFileInfo(name).suffix().toLatin1().constData(), quality))
        qFatal("cannot encode the test picture %s", qPrintable(name));
    return content;
}

// A JPEG written in several scans of growing detail, as web pictures often are.
inline QByteArray progressiveJpeg(const QImage &image)
{
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        qFatal("cannot encode the progressive test picture");
    return content;
}

inline void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A PNG chunk: its length, type, data and CRC.
inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(quint32(data.size()), chunk.data());
    const QByteArray typed = QByteArray(type) + data;
    chunk += typed;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))), crc.data());
    return chunk + crc;
}

// A black PNG of 16-bit RGB samples (six bytes a pixel, eight once decoded), compressed row
// by row, so that making a picture larger than any test wants to hold in memory takes one
// row of it. Made once per size.
inline QByteArray blackPng16(QSize size)
{
    static QHash<quint64, QByteArray> made;
    const quint64 key = (quint64(size.width()) << 32) | quint32(size.height());
    if (made.contains(key))
        return made.value(key);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 16; // bits a sample
    header[9] = 2;  // RGB
    QByteArray compressed;
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        qFatal("cannot compress the test picture");
    QByteArray row(1 + 6 * qsizetype(size.width()), '\0'); // filter type 0, then the samples
    QByteArray out(64 * 1024, Qt::Uninitialized);
    for (int y = 0; y < size.height(); ++y) {
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, y + 1 == size.height() ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
                           + pngChunk("IEND", {});
    made.insert(key, png);
    return png;
}

// A picture file of one colour.
inline QString write(const QString &path, QSize size, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeText(path, encoded(filled(size, colour), path, 100));
    return path;
}

inline QString writeCorners(const QString &path, QSize size, int block = 20)
{
    writeText(path, encoded(corners(size, block), path));
    return path;
}

inline QByteArray bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a folder, hidden ones included.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The picture files as the program keeps them: in the Pictures folder beside a desk's own
// database file, in table PICTURE_FILE of a server database.
inline void putStored(testsupport::ProgramFolder &folder, const QString &name, const QByteArray &content)
{
    if (testsupport::onServer())
        folder.exec(QStringLiteral("INSERT INTO PICTURE_FILE (NAME, BYTES) VALUES (?, ?)"),
                    {name, content.isNull() ? QByteArray("", 0) : content});
    else
        writeText(QDir(folder.picturesFolder()).filePath(name), content);
}

inline void writeStored(testsupport::ProgramFolder &folder, const QString &name, QSize size, QColor colour)
{
    putStored(folder, name, encoded(filled(size, colour), name, 100));
}

inline void writeStoredCorners(testsupport::ProgramFolder &folder, const QString &name, QSize size)
{
    putStored(folder, name, encoded(corners(size), name));
}

// The stored file's bytes; empty when there is none.
inline QByteArray stored(testsupport::ProgramFolder &folder, const QString &name)
{
    if (testsupport::onServer())
        return folder.scalar(QStringLiteral("SELECT BYTES FROM PICTURE_FILE WHERE NAME = ?"), {name}).toByteArray();
    return bytes(QDir(folder.picturesFolder()).filePath(name));
}

// The names of the stored files, sorted; in a folder every entry, hidden ones included.
inline QStringList storedNames(testsupport::ProgramFolder &folder)
{
    QStringList names;
    if (!testsupport::onServer())
        return entries(folder.picturesFolder());
    for (const QVariantList &row : folder.rows(QStringLiteral("SELECT NAME FROM PICTURE_FILE")))
        names.append(row.first().toString());
    names.sort();
    return names;
}

// Removes a table of the program's, so that what reads or writes it fails.
inline void dropTable(testsupport::ProgramFolder &folder, const QString &table)
{
    if (!testsupport::onServer()) {
        folder.exec(QStringLiteral("DROP TABLE ") + table);
        return;
    }
    const QString connection = QStringLiteral("picturefiles-drop");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        testsupport::PostgresCluster::shared().address().applyTo(db);
        QSqlQuery query(db); // the server's driver cannot prepare a table's removal
        if (!db.open() || !query.exec(QStringLiteral("DROP TABLE ") + table))
            qFatal("cannot drop %s: %s", qPrintable(table), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(connection);
}

// Whether two colours are alike within what JPEG compression changes.
inline bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

// Gives a JPEG file the orientation tag a camera writes (6: the camera was turned a
// quarter clockwise, so the picture shows upright turned a quarter clockwise), as an Exif
// segment after the file's first one.
inline void tagOrientation(const QString &path, quint16 orientation)
{
    QByteArray jpeg = bytes(path);
    if (!jpeg.startsWith("\xFF\xD8\xFF\xE0"))
        qFatal("%s is not a JFIF file", qPrintable(path));
    const int afterJfif = 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    QByteArray exif("Exif\0\0MM\0\x2A\0\0\0\x08", 14);        // big-endian TIFF header, first IFD at 8
    exif += QByteArray("\0\x01\x01\x12\0\x03\0\0\0\x01", 10); // one entry: Orientation, SHORT, 1 value
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray(2 + 4, '\0'); // value padding, no next IFD
    QByteArray segment("\xFF\xE1");
    const int length = exif.size() + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    jpeg.insert(afterJfif, segment + exif);
    writeText(path, jpeg);
}

// The picture files of the size and orientation tests, each made once per test run.
enum class Sample {
    LargeJpeg,   // 8000 x 6000, as a 48-megapixel phone takes
    LargePng,    // 8000 x 6000
    TurnedJpeg,  // 400 x 300 as stored, tagged to show turned a quarter clockwise (portrait)
    PngNamedJpg, // a PNG picture under a .jpg name
    TextNamedJpg,
    EmptyJpg,
};

} // namespace picturefiles

Q_DECLARE_METATYPE(picturefiles::Sample)

namespace picturefiles {

inline QString samplePath(Sample sample)
{
    static QTemporaryDir folder;
    static QHash<int, QString> made;
    const auto key = int(sample);
    if (made.contains(key))
        return made.value(key);
    QString path;
    switch (sample) {
    case Sample::LargeJpeg:
        path = writeCorners(folder.filePath(QStringLiteral("large.jpg")), {8000, 6000}, 400);
        break;
    case Sample::LargePng:
        path = writeCorners(folder.filePath(QStringLiteral("large.png")), {8000, 6000}, 400);
        break;
    case Sample::TurnedJpeg:
        path = writeCorners(folder.filePath(QStringLiteral("portrait.jpg")), {400, 300}, 60);
        tagOrientation(path, 6);
        break;
    case Sample::PngNamedJpg:
        path = writeCorners(folder.filePath(QStringLiteral("renamed.png")), {400, 300}, 60);
        QFile::rename(path, folder.filePath(QStringLiteral("renamed.jpg")));
        path = folder.filePath(QStringLiteral("renamed.jpg"));
        break;
    case Sample::TextNamedJpg:
        path = folder.filePath(QStringLiteral("notes.jpg"));
        writeText(path, "Viewing on Tuesday at ten.\n");
        break;
    case Sample::EmptyJpg:
        path = folder.filePath(QStringLiteral("empty.jpg"));
        writeText(path, QByteArray());
        break;
    }
    made.insert(key, path);
    return path;
}

// The colours a sample shows at its top left, top right, bottom left and bottom right
// corners when upright; none for a file that is not a picture.
inline QList<QColor> shownCorners(Sample sample)
{
    switch (sample) {
    case Sample::LargeJpeg:
    case Sample::LargePng:
    case Sample::PngNamedJpg:
        return {Qt::red, Qt::green, Qt::yellow, Qt::magenta};
    case Sample::TurnedJpeg: // the stored bottom left comes to the top left
        return {Qt::yellow, Qt::red, Qt::magenta, Qt::green};
    case Sample::TextNamedJpg:
    case Sample::EmptyJpg:
        break;
    }
    return {};
}

// A `sample` column with one row for every sample file.
inline void addSampleRows()
{
    QTest::addColumn<Sample>("sample");
    QTest::newRow("8000 x 6000 JPEG") << Sample::LargeJpeg;
    QTest::newRow("8000 x 6000 PNG") << Sample::LargePng;
    QTest::newRow("portrait photo with orientation tag") << Sample::TurnedJpeg;
    QTest::newRow("PNG named .jpg") << Sample::PngNamedJpg;
    QTest::newRow("text named .jpg") << Sample::TextNamedJpg;
    QTest::newRow("empty file named .jpg") << Sample::EmptyJpg;
}

// A sample's size as shown upright.
inline QSize shownSize(Sample sample)
{
    switch (sample) {
    case Sample::LargeJpeg:
    case Sample::LargePng:
        return {8000, 6000};
    case Sample::TurnedJpeg:
        return {300, 400};
    case Sample::PngNamedJpg:
        return {400, 300};
    case Sample::TextNamedJpg:
    case Sample::EmptyJpg:
        break;
    }
    return {};
}

// The colours at the four corners of an image, a few pixels in.
inline QList<QColor> cornersOf(const QImage &image)
{
    const int right = image.width() - 3;
    const int bottom = image.height() - 3;
    return {image.pixelColor(2, 2), image.pixelColor(right, 2), image.pixelColor(2, bottom),
            image.pixelColor(right, bottom)};
}

inline QString describe(const QList<QColor> &colours)
{
    QStringList names;
    for (const QColor &colour : colours)
        names.append(colour.name());
    return names.join(QLatin1Char(' '));
}

inline bool near(const QList<QColor> &a, const QList<QColor> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!near(a[i], b[i]))
            return false;
    }
    return true;
}

} // namespace picturefiles
