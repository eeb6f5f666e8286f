/*
 * Answers questions about a PDF by running poppler's command-line tools on the file and parsing
 * their standard output. pdfinfo gives the page count and paper size, pdftotext the text and word
 * boxes, pdfimages the embedded pictures, and pdftoppm the rendered pages. Each call starts a
 * fresh process, and only the file name is kept between calls. Point coordinates are turned into
 * inches, and printedArea measures a rendered page pixel by pixel.
 */
#include "PdfPages.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace testsupport {

namespace {

constexpr int PointsPerInch = 72;
// Resolution printedArea renders at: one pixel is 1/150 inch, so its result moves in steps of that
// size.
constexpr int MeasuringDpi = 150;

} // namespace

PdfPages::PdfPages(const QString &file)
    : m_file(file)
{}

QString PdfPages::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.start(program, arguments);
    // A failing or timed-out tool (60 seconds) only logs a warning. Its standard output, possibly
    // empty, is still returned, so callers get 0, empty or invalid results instead of an error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qWarning("%s failed on %s: %s", qPrintable(program), qPrintable(m_file),
                 process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages::pageCount() const
{
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(run(QStringLiteral("pdfinfo"), {m_file}));
    // With no "Pages:" line, for example when pdfinfo failed, the count is 0.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QSizeF PdfPages::paperSize() const
{
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = size.match(run(QStringLiteral("pdfinfo"), {m_file}));
    if (!match.hasMatch())
        return {};
    // Example: "Page size: 612 x 792 pts" gives 612/72 by 792/72, that is 8.5 x 11 inches.
    return {match.captured(1).toDouble() / PointsPerInch, match.captured(2).toDouble() / PointsPerInch};
}

QString PdfPages::text(int page) const
{
    QStringList arguments;
    // A page of 0 or less leaves out -f and -l, so pdftotext extracts every page. "-" sends the
    // text to standard output.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << m_file << QStringLiteral("-");
    return run(QStringLiteral("pdftotext"), arguments);
}

QList<PdfPages::Image> PdfPages::images() const
{
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    QList<Image> images;
    const QStringList lines =
        run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_file}).split(QLatin1Char('\n'));
    // mid(2) skips the two header lines of the listing. Fields 12 and 13 are the x-ppi and y-ppi
    // columns named above.
    for (const QString &line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Field 2 is the type column, so rows of any other type are skipped. Lines with fewer than
        // 14 fields, such as the empty one after the last newline, are skipped too.
        if (fields.size() < 14 || fields.at(2) != QLatin1String("image"))
            continue;
        images.append({fields.at(0).toInt(), QSize(fields.at(3).toInt(), fields.at(4).toInt()),
                       QSizeF(fields.at(12).toDouble(), fields.at(13).toDouble())});
    }
    return images;
}

QList<QRectF> PdfPages::wordBoxes(int page, const QString &word) const
{
    const QString page_ = QString::number(page);
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), page_,
                                                           QStringLiteral("-l"), page_, m_file, QStringLiteral("-")});
    static const QRegularExpression words(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QRectF> boxes;
    for (const QRegularExpressionMatch &m : words.globalMatch(html)) {
        if (m.captured(5) != word)
            continue;
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        // Both corners are divided by 72 to turn points into inches; for example, xMin 144 becomes
        // 2 inches from the left edge.
        boxes.append(QRectF(topLeft / PointsPerInch, bottomRight / PointsPerInch));
    }
    return boxes;
}

QImage PdfPages::picture(int page, int dpi) const
{
    // The temporary folder and the PNG in it are removed when the function returns. The QImage has
    // already read the pixels by then.
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    const QString page_ = QString::number(page);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), page_, QStringLiteral("-l"), page_,
         QStringLiteral("-singlefile"), QStringLiteral("-png"), m_file, prefix});
    // With -singlefile, pdftoppm writes prefix.png with no page-number suffix, so the name is
    // known in advance.
    return QImage(prefix + QStringLiteral(".png"));
}

QRectF PdfPages::printedArea(int page) const
{
    const QImage image = picture(page, MeasuringDpi).convertToFormat(QImage::Format_RGB32);
    // The bounds start inverted, so the first non-white pixel sets all four. right stays -1 only
    // on an all-white page, which yields an empty rectangle.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // A gray level of 250 or more counts as white, so near-white pixels do not widen the
            // area.
            if (qGray(line[x]) >= 250)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    // The +1 is needed because the bounds are inclusive pixel indices: columns 150 to 299 are 150
    // pixels, one inch at 150 dpi.
    return QRectF(double(left) / MeasuringDpi, double(top) / MeasuringDpi, double(right - left + 1) / MeasuringDpi,
                  double(bottom - top + 1) / MeasuringDpi);
}

} // namespace testsupport
