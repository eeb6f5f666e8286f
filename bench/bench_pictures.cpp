// kelvora-bench-pictures: the memory and time it takes to show a 100-megapixel photo in the
// picture viewer, on the upload preview and on the print page, against reading the whole
// picture with QImage, and the longest time the window's thread is kept from its events
// meanwhile. Each figure comes from a process of its own, so one reading's peak memory never
// hides another's. See README.md.
#include "pictures/PictureFile.h"
#include "pictures/PictureLoader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

using pictures::PictureFile;
using pictures::PictureLoader;

namespace {

// Measures how long each way of showing one generated picture takes, how much peak memory it adds,
// and the longest stall of the reading thread, by running this same program again as child
// processes. With no internal option, main calls runAll for each chosen format. runAll starts one
// child to make the picture, then measure starts one reading child per entry of Ways. Each reading
// child prints five space-separated fields, which measure parses back into a Figure and runAll
// prints as a table row. The names in Ways are the strings readOnce compares against, so the two
// must match.
struct Way {
    const char *name;
    const char *what;
};

// The order here is the order of the table's rows. Any name other than "whole", "preview" or
// "page" is read as the viewer's 600 x 500 stretched box.
const Way Ways[] = {
    {"viewer", "viewer picture area, 600 x 500, stretched"},
    {"preview", "upload preview, 153 x 129, stretched"},
    {"page", "print page box, 711 x 677, shrunk to fit"},
    {"whole", "raw: QImage of the whole picture"},
};

long peakKilobytes()
{
    // ru_maxrss is the process's peak resident size so far, in kilobytes on Linux. It never goes
    // down, which is why each figure needs a process of its own.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A photo-like picture: colour gradients, so the file has the size of a real photo's. A
// 16-bit PNG is made of 16-bit samples.
bool makePicture(const QString &path, QSize size, bool sixteenBits)
{
    // Format_RGBX64 holds 16 bits per channel, so saving it as PNG keeps 16-bit samples. A null
    // image, as with a zero or too large size, returns false, and main turns that into exit code
    // 1.
    QImage image(size, sixteenBits ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    for (int y = 0; y < size.height(); ++y) {
        if (sixteenBits) {
            // Red rises with x, green with y, and blue comes from x XOR y, wrapped by the quint16
            // cast. The 64-bit multiply keeps x * 65535 from overflowing int on wide pictures. For
            // width 12000 and x 6000, red is 6000 * 65535 / 12000 = 32767.
            auto *line = reinterpret_cast<QRgba64 *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = QRgba64::fromRgba64(quint16((x * 65535LL) / size.width()),
                                              quint16((y * 65535LL) / size.height()), quint16((x ^ y) * 251), 65535);
        } else {
            // The same gradient in 8 bits, where blue is the low byte of x XOR y.
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), (x ^ y) & 0xff);
        }
    }
    // A null format lets the writer follow the suffix runAll chose. Quality is 85.
    return image.save(path, nullptr, 85);
}

// Reads the picture one way, as the window does (off its thread, which ticks every 5 ms
// meanwhile), and prints "<milliseconds> <peak kilobytes> <shown size> <kilobytes before>
// <longest tick gap in ms>".
int readOnce(const QString &path, const QString &way)
{
    // Peak before any reading, so runAll can subtract the child's start-up memory.
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    QImage image;
    qint64 longestGap = 0;
    if (way == QLatin1String("whole")) {
        // Lifts the reader's allocation limit so the full decode is not refused. 12000 x 9000
        // pixels at 4 bytes each is about 432 MB.
        QImageReader::setAllocationLimit(0);
        image.load(path);
        // The load runs on this thread with no event loop, so the whole load time counts as the
        // stall.
        longestGap = clock.elapsed();
    } else {
        // The viewer's box and fit are the defaults, which "preview" and "page" replace.
        QSize box(600, 500);
        PictureFile::Fit fit = PictureFile::Fit::Stretch;
        if (way == QLatin1String("preview")) {
            box = QSize(153, 129);
        } else if (way == QLatin1String("page")) {
            box = QSize(711, 677);
            fit = PictureFile::Fit::ShrinkToFit;
        }
        PictureLoader loader;
        QEventLoop loop;
        // Copies the result out. A TooLarge refusal is written to stderr, where measure looks for
        // "too large".
        QObject::connect(&loader, &PictureLoader::loaded, &loop, [&](const PictureFile::Read &picture) {
            image = picture.image;
            if (picture.problem == PictureFile::Problem::TooLarge)
                std::fprintf(stderr, "refused as too large\n");
            loop.quit();
        });
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticks;
        // Each tick stores the time since the previous tick. A busy thread delays the ticks, so
        // the largest gap is the longest stall.
        QObject::connect(&ticks, &QTimer::timeout, &loop, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
        ticks.start(5);
        // The last argument is true only for the "preview" way.
        loader.loadFile(path, box, fit, way == QLatin1String("preview"));
        // Blocks until the loaded handler quits. If loaded never comes, measure's ten-minute wait
        // gives up on this child.
        loop.exec();
        // Adds the gap from the last tick to the end, so a stall just before the result arrives is
        // not missed.
        longestGap = qMax(longestGap, sinceTick.elapsed());
    }
    const qint64 elapsed = clock.elapsed();
    // Field order is elapsed, peak, shown size, peak before, longest gap. measure reads them by
    // position, so both places must keep this order.
    std::printf("%lld %ld %dx%d %ld %lld\n", static_cast<long long>(elapsed), peakKilobytes(), image.width(),
                image.height(), before, static_cast<long long>(longestGap));
    // A null image gives exit code 1, and measure reports it as failed or refused.
    return image.isNull() ? 1 : 0;
}

// A milliseconds value of -1 marks a reading that gave no figures. runAll then prints only
// `shown`.
struct Figure {
    qint64 milliseconds = -1;
    long peakKilobytes = 0;
    long startKilobytes = 0;
    QString shown;
    qint64 longestGap = 0;
};

Figure measure(const QString &path, const char *way)
{
    // Runs this executable again with --read, so the peak memory belongs to that one reading
    // alone.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--read"), path, QStringLiteral("--way"), QString::fromLatin1(way)});
    // Waits up to 600000 ms (ten minutes). A timeout or a failed start returns a default Figure
    // whose `shown` is empty.
    if (!child.waitForFinished(600000))
        return {};
    if (child.exitCode() != 0) {
        Figure failed;
        // Tells a refusal apart from other failures by the text readOnce writes to stderr.
        failed.shown = QString::fromLatin1(child.readAllStandardError()).contains(QLatin1String("too large"))
                           ? QStringLiteral("refused as too large")
                           : QStringLiteral("failed");
        return failed;
    }
    // simplified() folds the trailing newline into the split. Any extra line of output changes the
    // field count and gives a default Figure.
    const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (fields.size() != 5)
        return {};
    // fields[2] (the shown size) and fields[3] (the start peak) swap places to follow Figure's
    // member order.
    return {fields[0].toLongLong(), fields[1].toLong(), fields[3].toLong(), fields[2], fields[4].toLongLong()};
}

// `format` is jpg, png or png16 (a PNG of 16-bit samples).
int runAll(QSize size, const QString &format)
{
    // The folder and the picture in it are removed when runAll returns.
    QTemporaryDir folder;
    const bool sixteenBits = format == QLatin1String("png16");
    // png16 still gets a ".png" suffix, which selects the PNG writer.
    const QString path = folder.filePath(QStringLiteral("photo.") + (sixteenBits ? QStringLiteral("png") : format));
    const QString made = QCoreApplication::applicationFilePath();
    QStringList making{QStringLiteral("--make"),   path,
                       QStringLiteral("--width"),  QString::number(size.width()),
                       QStringLiteral("--height"), QString::number(size.height())};
    if (sixteenBits)
        making << QStringLiteral("--sixteen-bits");
    // The picture is made in a child too, so this process never holds the full image. Any nonzero
    // result, including a crash, counts as failure.
    if (QProcess::execute(made, making) != 0) {
        std::fprintf(stderr, "cannot make the test picture\n");
        return 1;
    }
    std::printf("%s picture %d x %d (%.1f megapixels), file %.1f MB\n", qPrintable(format.toUpper()), size.width(),
                size.height(), size.width() * double(size.height()) / 1e6, QFileInfo(path).size() / 1e6);
    std::printf("  %-46s %8s %14s %12s %16s\n", "reading", "ms", "added memory", "shown", "longest stall");
    for (const Way &way : Ways) {
        const Figure figure = measure(path, way.name);
        if (figure.milliseconds < 0) {
            std::printf("  %-46s %s\n", way.what, qPrintable(figure.shown));
            continue;
        }
        // Added memory is peak minus start, in kilobytes divided by 1024. For example, 500000
        // minus 60000 gives 429.7 MB.
        std::printf("  %-46s %8lld %11.1f MB %12s %13lld ms\n", way.what, static_cast<long long>(figure.milliseconds),
                    (figure.peakKilobytes - figure.startKilobytes) / 1024.0, qPrintable(figure.shown),
                    static_cast<long long>(figure.longestGap));
    }
    // Failed ways still count as success here. Only a failed make returns 1.
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // The defaults give 12000 x 9000 = 108 megapixels.
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Picture width."), QStringLiteral("px"),
                                   QStringLiteral("12000"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Picture height."), QStringLiteral("px"),
                                    QStringLiteral("9000"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("jpg, png, png16 (16-bit) or all."),
                                    QStringLiteral("format"), QStringLiteral("all"));
    const QCommandLineOption sixteenBits(QStringLiteral("sixteen-bits"),
                                         QStringLiteral("(internal) make a picture of 16-bit samples."));
    const QCommandLineOption make(QStringLiteral("make"), QStringLiteral("(internal) make a picture."),
                                  QStringLiteral("file"));
    const QCommandLineOption read(QStringLiteral("read"), QStringLiteral("(internal) read a picture."),
                                  QStringLiteral("file"));
    const QCommandLineOption way(QStringLiteral("way"), QStringLiteral("(internal) how to read it."),
                                 QStringLiteral("way"));
    parser.addOptions({width, height, format, sixteenBits, make, read, way});
    parser.process(app);

    const QSize size(parser.value(width).toInt(), parser.value(height).toInt());
    // Child modes return here, so a child never starts further children.
    if (parser.isSet(make))
        return makePicture(parser.value(make), size, parser.isSet(sixteenBits)) ? 0 : 1;
    if (parser.isSet(read))
        return readOnce(parser.value(read), parser.value(way));

    const QString formats = parser.value(format);
    int failures = 0;
    // "all" runs the three formats in this order. Any other value matching none of them runs
    // nothing and exits 0.
    for (const QString &one : {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("png16")}) {
        if (formats == one || formats == QLatin1String("all"))
            failures += runAll(size, one);
    }
    return failures == 0 ? 0 : 1;
}
