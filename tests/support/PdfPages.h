#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

namespace testsupport {

// Reads a PDF file as a person would look at it, through poppler's command-line tools
// (pdfinfo, pdftotext, pdftoppm).
class PdfPages {
public:
    // A picture embedded in a page, as pdfimages -list tells it.
    struct Image {
        int page = 0;
        QSize pixels;
        QSizeF dpi; // at the size it is drawn
    };

    explicit PdfPages(const QString &file);

    int pageCount() const;
    // The paper's size in inches.
    QSizeF paperSize() const;
    // The text of one page (1-based), or of all pages.
    QString text(int page = 0) const;
    // Where a word stands on a page, in inches from the paper's top left corner.
    QList<QRectF> wordBoxes(int page, const QString &word) const;
    // One page as a picture at `dpi` dots to the inch.
    QImage picture(int page, int dpi) const;
    // The pictures of every page, in the order they are drawn.
    QList<Image> images() const;
    // The part of a page that is not white, in inches from the paper's top left corner.
    QRectF printedArea(int page) const;

private:
    QString run(const QString &program, const QStringList &arguments) const;
    QString m_file;
};

} // namespace testsupport
