// kelvora-bench-brochure: the time to make the brochure of 100 listings with four photos each,
// beside the time to decode those photos alone, whole, with QImageReader. See README.md.
#include "BenchSupport.h"

#include "app/Resources.h"
#include "brochure/Brochure.h"
#include "shell/Paths.h"
#include "store/Database.h"
#include "store/Listings.h"
#include "store/PictureRecords.h"
#include "store/Schema.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

namespace {

// Also used for the brochure's row in the printed table.
constexpr int PicturesPerListing = 4;

// A photo-like picture: gradients with grain, so that its file is as large as a real photo's.
QImage photo(QSize size, int shade)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        // Format_RGB32 stores each pixel as one QRgb, so a scan line can be written as an array of
        // width values. Red rises across the image and green down it. Blue comes from x XOR y,
        // shifted by shade * 37 so that each photo differs.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255) / size.width(), (y * 255) / size.height(), ((x ^ y) + shade * 37) & 0xff);
    }
    return image;
}

struct Listings {
    QList<qint64> estates;
    QStringList pictureFiles; // every picture the brochure shows, once per time it shows it
};

// `count` listings, each naming four of `photos` distinct photo files of `megapixels`.
Listings makeListings(int count, int photos, double megapixels)
{
    // A 4:3 picture of w × 3w/4 pixels holds megapixels × 1e6 pixels when w = sqrt(megapixels ×
    // 1e6 × 4/3). For 24 this gives w = 5656 and a height of 4242, about 23.99 MP.
    const int width = int(std::sqrt(megapixels * 1e6 * 4 / 3));
    const QSize size(width, width * 3 / 4);
    QStringList names;
    for (int i = 0; i < photos; ++i) {
        const QString name = QStringLiteral("photo %1.jpg").arg(i + 1);
        // Writes into the pictures folder of the program folder set just before makeListings is
        // called, as JPEG at quality 90.
        if (!photo(size, i).save(QDir(shell::Paths::picturesFolder()).filePath(name), "JPEG", 90))
            qFatal("cannot write the photo %s", qPrintable(name));
        names.append(name);
    }
    Listings made;
    for (int i = 0; i < count; ++i) {
        const store::Listings::Keys keys = store::Listings::addListing(
            {0, QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("1 Road"), {}, QStringLiteral("555"), {}},
            {QStringLiteral("For Sale"), store::Money::fromUnits(100000 + i), QStringLiteral("USD"),
             QStringLiteral("Three bedrooms, garden"), QStringLiteral("%1 Oak Street").arg(i + 1),
             QStringLiteral("Texas"), QStringLiteral("Austin")});
        made.estates.append(keys.estateId);
        for (int k = 0; k < PicturesPerListing; ++k) {
            // Listing i shows photos i to i+3, wrapping around. With 8 photos, listing 6 shows
            // photos 7, 8, 1 and 2. With fewer than four photos, a listing names one file more
            // than once.
            const QString name = names.at((i + k) % photos);
            store::PictureRecords::add(keys.estateId, name);
            // One entry per shown picture, so the decoding figure decodes shared files again each
            // time. For 100 listings that is 400 decodes.
            made.pictureFiles.append(QDir(shell::Paths::picturesFolder()).filePath(name));
        }
    }
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    kelvoraInitResources();
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The time to make a brochure of many listings"));
    options.addHelpOption();
    options.addOption({QStringLiteral("listings"), QStringLiteral("How many listings (100)."), QStringLiteral("n"),
                       QStringLiteral("100")});
    options.addOption({QStringLiteral("photos"), QStringLiteral("How many distinct photos they show (8)."),
                       QStringLiteral("n"), QStringLiteral("8")});
    options.addOption({QStringLiteral("megapixels"), QStringLiteral("Each photo's size (24)."), QStringLiteral("n"),
                       QStringLiteral("24")});
    options.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each figure; the median is shown (3)."),
                       QStringLiteral("n"), QStringLiteral("3")});
    options.process(app);
    // qMax guarantees at least one run.
    const int runs = qMax(1, options.value(QStringLiteral("runs")).toInt());

    // QTemporaryDir removes the folder and everything in it when main returns.
    const QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("DB"));
    QDir(folder.path()).mkpath(QStringLiteral("Pictures"));
    if (!store::Schema::createDatabase(QDir(folder.path()).filePath(QStringLiteral("DB/Kelvora.db"))))
        qFatal("cannot create the database");
    // Must come after the database is created and before makeListings, whose pictures and records
    // go to this folder.
    shell::Paths::setProgramFolder(folder.path());
    const Listings listings =
        makeListings(options.value(QStringLiteral("listings")).toInt(), options.value(QStringLiteral("photos")).toInt(),
                     options.value(QStringLiteral("megapixels")).toDouble());

    const QString output = QDir(folder.path()).filePath(QStringLiteral("brochure.pdf"));
    // Every run writes the same output file, so the size printed below is that of the last run.
    const double brochure = bench::medianMs(runs, [&] {
        if (!Brochure::write(listings.estates, output))
            qFatal("the brochure was not written");
    });
    const double decoding = bench::medianMs(runs, [&] {
        for (const QString &file : listings.pictureFiles) {
            QImageReader reader(file);
            // Applies any orientation stored in the file, as reading a photo for display does.
            reader.setAutoTransform(true);
            if (reader.read().isNull())
                qFatal("cannot decode %s", qPrintable(file));
        }
    });
    // Prints a Markdown table of one row.
    std::printf("| figure | time | raw: decoding the photos whole | ratio | target |\n|---|---|---|---|---|\n");
    // The size is divided by 1e6, in decimal megabytes. The ratio is the brochure's median over
    // the decoding median.
    std::printf("| brochure of %lld listings, %d photos each (%.0f MB PDF) | %.0f ms | %.0f ms | %.2fx | < 30 s |\n",
                qint64(listings.estates.size()), PicturesPerListing, QFileInfo(output).size() / 1e6, brochure, decoding,
                brochure / decoding);
    store::Database::close();
    // The exit status is 1 when the median brochure time reaches the 30 s target.
    return brochure < 30000 ? 0 : 1;
}
