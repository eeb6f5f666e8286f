// kelvora-bench-pictures: the memory and time it takes to show a 100-megapixel photo in the
// picture viewer, on the upload preview and on the print page, against reading the whole
// picture with QImage. Each figure comes from a process of its own, so one reading's peak
// memory never hides another's. See README.md.
#include "pictures/PictureFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using pictures::PictureFile;

namespace {

struct Way {
    const char *name;
    const char *what;
};

const Way Ways[] = {
    {"viewer", "viewer picture area, 600 x 500, stretched"},
    {"preview", "upload preview, 153 x 129, stretched"},
    {"page", "print page box, 711 x 677, own size"},
    {"whole", "raw: QImage of the whole picture"},
};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A photo-like picture: colour gradients, so the file has the size of a real photo's.
bool makePicture(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), (x ^ y) & 0xff);
    }
    return image.save(path, nullptr, 85);
}

// Reads the picture one way and prints "<milliseconds> <peak kilobytes> <shown size>".
int readOnce(const QString &path, const QString &way)
{
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    QImage image;
    if (way == QLatin1String("viewer"))
        image = PictureFile::read(path, {600, 500}, PictureFile::Fit::Stretch).image;
    else if (way == QLatin1String("preview"))
        image = PictureFile::read(path, {153, 129}, PictureFile::Fit::Stretch).image;
    else if (way == QLatin1String("page"))
        image = PictureFile::read(path, {711, 677}, PictureFile::Fit::OwnSizeFromTop).image;
    else {
        QImageReader::setAllocationLimit(0);
        image.load(path);
    }
    const qint64 elapsed = clock.elapsed();
    std::printf("%lld %ld %dx%d %ld\n", static_cast<long long>(elapsed), peakKilobytes(), image.width(), image.height(),
                before);
    return image.isNull() ? 1 : 0;
}

struct Figure {
    qint64 milliseconds = -1;
    long peakKilobytes = 0;
    long startKilobytes = 0;
    QString shown;
};

Figure measure(const QString &path, const char *way)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--read"), path, QStringLiteral("--way"), QString::fromLatin1(way)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return {};
    const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (fields.size() != 4)
        return {};
    return {fields[0].toLongLong(), fields[1].toLong(), fields[3].toLong(), fields[2]};
}

int runAll(QSize size, const QString &format)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.") + format);
    const QString made = QCoreApplication::applicationFilePath();
    if (QProcess::execute(made,
                          {QStringLiteral("--make"), path, QStringLiteral("--width"), QString::number(size.width()),
                           QStringLiteral("--height"), QString::number(size.height())})
        != 0) {
        std::fprintf(stderr, "cannot make the test picture\n");
        return 1;
    }
    std::printf("%s picture %d x %d (%.1f megapixels), file %.1f MB\n", qPrintable(format.toUpper()), size.width(),
                size.height(), size.width() * double(size.height()) / 1e6, QFileInfo(path).size() / 1e6);
    std::printf("  %-46s %8s %14s %12s\n", "reading", "ms", "added memory", "shown");
    for (const Way &way : Ways) {
        const Figure figure = measure(path, way.name);
        if (figure.milliseconds < 0) {
            std::printf("  %-46s failed\n", way.what);
            continue;
        }
        std::printf("  %-46s %8lld %11.1f MB %12s\n", way.what, static_cast<long long>(figure.milliseconds),
                    (figure.peakKilobytes - figure.startKilobytes) / 1024.0, qPrintable(figure.shown));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Picture width."), QStringLiteral("px"),
                                   QStringLiteral("12000"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Picture height."), QStringLiteral("px"),
                                    QStringLiteral("9000"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("jpg, png or both."),
                                    QStringLiteral("format"), QStringLiteral("both"));
    const QCommandLineOption make(QStringLiteral("make"), QStringLiteral("(internal) make a picture."),
                                  QStringLiteral("file"));
    const QCommandLineOption read(QStringLiteral("read"), QStringLiteral("(internal) read a picture."),
                                  QStringLiteral("file"));
    const QCommandLineOption way(QStringLiteral("way"), QStringLiteral("(internal) how to read it."),
                                 QStringLiteral("way"));
    parser.addOptions({width, height, format, make, read, way});
    parser.process(app);

    const QSize size(parser.value(width).toInt(), parser.value(height).toInt());
    if (parser.isSet(make))
        return makePicture(parser.value(make), size) ? 0 : 1;
    if (parser.isSet(read))
        return readOnce(parser.value(read), parser.value(way));

    const QString formats = parser.value(format);
    int failures = 0;
    if (formats == QLatin1String("jpg") || formats == QLatin1String("both"))
        failures += runAll(size, QStringLiteral("jpg"));
    if (formats == QLatin1String("png") || formats == QLatin1String("both"))
        failures += runAll(size, QStringLiteral("png"));
    return failures == 0 ? 0 : 1;
}
