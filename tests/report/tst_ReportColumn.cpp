/*
 * Checks that a ReportColumn given a list of lines behaves like a plain QLabel showing the same
 * lines joined by newlines. Each data row is run with three fonts. Both widgets get the same
 * setup, and the column is sized to the label's width and to its own linesHeight. The test then
 * compares text, line count, height and size hint. It also renders both widgets over the whole
 * rect and over a band across the middle, and requires the images to match pixel for pixel.
 */
#include "TestRegistry.h"

#include "report/ReportColumn.h"
#include "shell/Appearance.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

// The label the column stands in for: plain text of the same font, from the top left.
void setUp(QLabel &label, const QFont &font)
{
    // Plain text keeps "<b>2</b> Lake Rd" from being read as markup, so both widgets show the tags
    // literally.
    label.setTextFormat(Qt::PlainText);
    label.setFont(font);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // An opaque white background with black text makes the rendered images depend only on the
    // glyphs, not on the style's palette.
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(palette);
}

// `label` drawn over `area` (in its own coordinates) only, as printing one sheet draws it.
QImage drawn(QLabel &label, const QRect &area)
{
    // The image is filled white first because a new ARGB32 QImage is uninitialised, and pixels the
    // widget leaves untouched must compare equal in both images.
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // With a null target offset, the top left of the source region lands at the image origin, so a
    // band starting partway down fills an image only as high as the band.
    label.render(&painter, QPoint(), QRegion(area));
    return image;
}

} // namespace

class ReportColumnTest : public QObject {
    Q_OBJECT
private slots:
    void isAsHighAndDrawsAsAPlainLabel_data()
    {
        QTest::addColumn<QStringList>("lines");
        // Most rows start with an empty line, so a leading blank line must count toward height and
        // line count just as it does in the label.
        QTest::newRow("one empty line") << QStringList{QString()};
        QTest::newRow("dates") << QStringList{QString(), "3/1/2005", "12/31/9999"};
        QTest::newRow("prices") << QStringList{QString(), "$2,000,000,000.00", "$0", "$1.01"};
        QTest::newRow("markup and spaces")
            << QStringList{QString(), "<b>2</b> Lake Rd", "5 Hill St   ", "  9 Elm Ave", QString(), "x"};
        QTest::newRow("letters of other languages")
            << QStringList{QString(), QStringLiteral("Çamlıca Sokağı 5"), QStringLiteral("Straße ﬁne ﬀ"),
                           QStringLiteral("東京都 1-2")};
        QTest::newRow("a tab") << QStringList{QString(), "5\tHill St", "9 Elm"};
        QTest::newRow("right to left first") << QStringList{QStringLiteral("שלום"), "5 Hill St"};
        QStringList many{QString()};
        for (int i = 0; i < 400; ++i)
            many.append(QStringLiteral("%1 Long Street").arg(i * 37));
        QTest::newRow("400 lines") << many;
    }

    void isAsHighAndDrawsAsAPlainLabel()
    {
        QFETCH(QStringList, lines);
        for (const QFont &font : {shell::Appearance::sansFont(8.25), shell::Appearance::sansFont(8.25, true),
                                  shell::Appearance::sansFont(24, false, true)}) {
            QLabel plain;
            setUp(plain, font);
            plain.setText(lines.join(QLatin1Char('\n')));
            // The width comes from the label alone; the column then has to match that label's
            // height and size hint at the same width.
            plain.resize(plain.sizeHint() + QSize(40, 0)); // a column reaches beyond its text
            ReportColumn column(nullptr);
            setUp(column, font);
            column.setLines(lines);
            // The height is taken from the column's own linesHeight, so the next checks compare
            // that value with what the label chose for itself.
            column.resize(plain.width(), column.linesHeight());

            QCOMPARE(column.text(), plain.text());
            QCOMPARE(column.lineCount(), int(lines.size()));
            QCOMPARE(column.linesHeight(), plain.height());
            QCOMPARE(column.sizeHint(), plain.size());
            // Whole, and a band through the middle of the lines, as a sheet of a print draws it.
            const QRect whole = plain.rect();
            // For a label 90 pixels high, the band starts at y 30 and is 31 pixels high, so it
            // cuts through lines rather than starting on a line boundary.
            const QRect band(0, whole.height() / 3, whole.width(), whole.height() / 3 + 1);
            for (const QRect &area : {whole, band})
                QCOMPARE(drawn(column, area), drawn(plain, area));
        }
    }
};

KELVORA_TEST(ReportColumnTest)
#include "tst_ReportColumn.moc"
