/*
 * Lays out the monthly report as one white sheet with the print and close buttons, the date, a
 * title, a rented section, a sold section and a monthly summary, each placed at design positions
 * in twips, inside a scroll area in a maximised window. The constructor builds the controls, build
 * fills both sections from MonthReport and moves everything below each section down by the height
 * its columns really take, and the sheet then grows to hold all of it. For printing, printout
 * hands over the sheet with the positions where a new page may start, plus a hidden heading that
 * continuationHeading relabels for the section in which each further page begins. printReport
 * hides the buttons before printing, while the PDF path leaves them out of the printout instead.
 */
#include "report/MonthlyReportPrintPage.h"

#include "report/MonthReport.h"
#include "report/ReportColumn.h"
#include "shell/Appearance.h"
#include "shell/Messages.h"
#include "shell/Printing.h"
#include "shell/Regional.h"
#include "store/EstateColumns.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace shell;
using Appearance::twipRect;
using Appearance::twips;
using store::Money;

namespace {

const QString ForRent = store::EstateType::ForRent;
const QString ForSale = store::EstateType::ForSale;
// heightInTwips multiplies by this, so a column 20 px high counts as 300 twips when later parts
// are pushed down.
constexpr int TwipsPerPixel = 15;

QFont pageFont(bool bold = false, bool underline = false)
{
    QFont font = Appearance::sansFont(8.25, bold);
    font.setUnderline(underline);
    return font;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

int heightInTwips(const QWidget *widget)
{
    return widget->height() * TwipsPerPixel;
}

// Only the vertical place changes; the horizontal place stays as built.
void placeAt(QWidget *widget, int yTwips)
{
    widget->move(widget->x(), twips(yTwips));
}

// Where the columns of a section begin, in twips; their headers are as wide.
constexpr std::array<int, 5> ColumnStarts{240, 1440, 5520, 7320, 9000};
// HeaderWidths[i] belongs to the column starting at ColumnStarts[i]; addHeader finds the width by
// the start.
constexpr std::array<int, 5> HeaderWidths{1095, 3735, 1215, 975, 1500};
constexpr int ColumnGap = 60;
// The value is used both as the right end of the last column and as the length of the separator
// lines.
constexpr int ColumnsEnd = 11040; // where the separators end
const QStringList HeaderCaptions{QStringLiteral("Date"), QStringLiteral("Address"), QStringLiteral("City"),
                                 QStringLiteral("State"), QStringLiteral("Price")};
const QString RentedCaption = QStringLiteral("Rented Real Estate");
const QString SoldCaption = QStringLiteral("Sold Real Estate");
constexpr int HeadingTwips = 1200;

// A column reaches to where the next begins (the last to where the separators end), so that
// a long value is cut short inside its column, and it is as high as its lines, one line high
// when empty.
void fitToLines(ReportColumn *column)
{
    // Finds the first column start to the right of this column. For the column at 1440 that is
    // 5520, so it ends at 5460 twips; the column at 9000 finds none and ends at 11040. The
    // comparison is made in pixels through twips().
    int right = twips(ColumnsEnd);
    for (int start : ColumnStarts) {
        if (twips(start) > column->x()) {
            right = twips(start - ColumnGap);
            break;
        }
    }
    // A column with no lines still takes one line of its font.
    const int oneLine = column->fontMetrics().height();
    column->resize(right - column->x(), std::max(column->linesHeight(), oneLine));
}

// A title longer than its place widens it evenly on both sides rather than being cut off.
void widenAroundCentre(QLabel *label)
{
    // The needed width keeps one average character as slack. A label 100 px wide centred at 300
    // that needs 140 px is placed from 230 to 370.
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + label->fontMetrics().averageCharWidth();
    if (needed <= label->width())
        return;
    const int centre = label->geometry().center().x();
    label->setGeometry(centre - needed / 2, label->y(), needed, label->height());
}

} // namespace

MonthlyReportPrintPage::MonthlyReportPrintPage(const QString &monthText, const QString &yearText, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("MonthlyReportPrintPage"));
    setWindowTitle(QStringLiteral("Monthly Report"));
    Appearance::paintBackground(this, Qt::white);
    resize(twips(11880), twips(9435));
    // Without a window manager a window is not maximised; it then covers the screen.
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    // The simplified texts only name the print job; build receives the texts as given, so the
    // title shows the month as typed.
    m_monthText = monthText.simplified();
    m_yearText = yearText.simplified();

    // The page itself is a sheet of its design size that grows with its entries; the
    // window scrolls over it.
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("Sheet"));
    Appearance::paintBackground(m_sheet, Qt::white);
    m_sheet->resize(twips(11880), twips(9435));
    buildControls();
    build(monthText, yearText);
    fitSheetToContents();
    buildContinuationHeading();

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_sheet);
    Appearance::paintBackground(scroll->viewport(), Qt::white);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // The PDF printout is given the print and close buttons as leftOut, so they stay visible on
    // screen.
    Printing::offerPdf(this, m_print, [this] { Printing::saveAsPdf(printout({m_print, m_close}), this); });
}

// Every control stays on the sheet: a long month makes it higher than its design size.
void MonthlyReportPrintPage::fitSheetToContents()
{
    // Starting from the current height means the sheet never shrinks below its design size; each
    // direct child adds a 240-twip margin below its bottom.
    int bottom = m_sheet->height();
    for (const QWidget *child : m_sheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        bottom = std::max(bottom, child->geometry().bottom() + 1 + twips(240));
    m_sheet->resize(m_sheet->width(), bottom);
}

// The sheet continues on further sheets between two entry lines or above a part of the
// page (a total, a separator, a section), never through a line of text.
QList<int> MonthlyReportPrintPage::sheetBreaks() const
{
    QList<int> breaks;
    // A break at the top of each entry line after the empty first line, in sheet coordinates. The
    // date column stands for all five, since they share their top and their line count.
    for (const Section *section : {&m_rented, &m_sold}) {
        const ReportColumn *column = section->columns[0];
        for (int line = 1; line < column->lineCount(); ++line)
            breaks.append(column->y() + column->lineTop(line));
    }
    // These parts may each begin a new page directly above themselves.
    const QList<QWidget *> parts{m_rentedTotalLine, m_rentSeparator, m_soldHeading,
                                 m_soldTotalLine,   m_soldSeparator, m_summary};
    for (const QWidget *part : parts)
        breaks.append(part->y());
    return breaks;
}

Printout MonthlyReportPrintPage::printout(const QList<QWidget *> &leftOut)
{
    // The sheet up to the right of its widest line: its blank right margin would otherwise
    // make a page narrower than the sheet shrink it.
    int right = 0;
    // Only the sheet's direct children count, so the hidden continuation heading, which belongs to
    // the window, plays no part here.
    for (const QWidget *child : m_sheet->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        right = std::max(right, child->geometry().right() + 1);
    // The job is named from the window title and, for example, "March 2005"; the printed area
    // stops at the widest child or at the sheet's edge, whichever comes first.
    Printout printout{Printing::jobName(windowTitle(), m_monthText + QLatin1Char(' ') + m_yearText), m_sheet,
                      QRect(0, 0, std::min(right, m_sheet->width()), m_sheet->height())};
    printout.continued = true;
    printout.sheetBreaks = sheetBreaks();
    printout.leftOut = leftOut;
    // The callback receives the sheet position where a continuation page begins and returns the
    // heading to draw above it.
    printout.continuationHeading = [this](int top) { return continuationHeading(top); };
    printout.headingHeight = m_heading->height();
    return printout;
}

void MonthlyReportPrintPage::buildContinuationHeading()
{
    // Parented to the window rather than the sheet and kept hidden, so it never shows on screen
    // and takes no part in the sheet's size.
    m_heading = new QWidget(this);
    m_heading->setObjectName(QStringLiteral("ContinuationHeading"));
    m_heading->hide();
    Appearance::paintBackground(m_heading, Qt::white);
    m_heading->resize(m_sheet->width(), twips(HeadingTwips));
    const auto add = [this](const QRect &place, const QFont &font, const QColor &colour) {
        auto *label = new QLabel(m_heading);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
        label->setGeometry(place);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTextColour(label, colour);
        return label;
    };
    // The width is the design width less a 240-twip margin on each side.
    m_headingTitle = add(twipRect(240, 0, 11880 - 480, 420), Appearance::sansFont(14, true), Qt::black);
    m_headingTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_headingSection = add(twipRect(240, 480, 2535, 255), pageFont(true, true), Qt::red);
    for (qsizetype i = 0; i < HeaderCaptions.size(); ++i) {
        QLabel *header = add(twipRect(ColumnStarts.at(i), 840, HeaderWidths.at(i), 255), pageFont(true), Qt::black);
        header->setText(HeaderCaptions.at(i));
        m_headingHeaders.append(header);
    }
}

QWidget *MonthlyReportPrintPage::continuationHeading(int top)
{
    m_headingTitle->setText(m_title->text());
    // A page starting above the sold heading continues the rented section; one starting between
    // that heading and the sold separator continues the sold section. A page starting exactly at
    // the sold heading, or at or below the separator, gets no section caption and no column
    // headers, because the page itself shows what follows.
    const bool rented = top < m_soldHeading->y();
    const bool sold = top > m_soldHeading->y() && top < m_soldSeparator->y();
    m_headingSection->setText(rented ? RentedCaption : sold ? SoldCaption : QString());
    for (QLabel *header : std::as_const(m_headingHeaders))
        header->setVisible(rented || sold);
    return m_heading;
}

QLabel *MonthlyReportPrintPage::addLabel(const QString &name, const QString &caption, int x, int y, int width,
                                         int height, const QFont &font)
{
    auto *label = new QLabel(caption, m_sheet);
    setUpLabel(label, name, x, y, width, height, font);
    return label;
}

void MonthlyReportPrintPage::setUpLabel(QLabel *label, const QString &name, int x, int y, int width, int height,
                                        const QFont &font)
{
    label->setObjectName(name);
    // Stored addresses and typed months are shown as written, never read as markup (which
    // would also run a column's lines together).
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setGeometry(twipRect(x, y, width, height));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QLabel *MonthlyReportPrintPage::addHeader(const QString &name, const QString &caption, int x, int y)
{
    // x must be one of ColumnStarts; any other value gives index 5, and std::array::at then throws
    // std::out_of_range.
    const auto column = std::find(ColumnStarts.cbegin(), ColumnStarts.cend(), x) - ColumnStarts.cbegin();
    QLabel *label = addLabel(name, caption, x, y, HeaderWidths.at(column), 255, pageFont(true));
    setTextColour(label, Qt::black);
    return label;
}

ReportColumn *MonthlyReportPrintPage::addColumn(const QString &name, int x, int y, bool black)
{
    auto *label = new ReportColumn(m_sheet);
    // Size zero at first; fitToLines gives the column its width and its height from its lines.
    setUpLabel(label, name, x, y, 0, 0, pageFont());
    // A column built without black keeps the palette's default text colour.
    if (black)
        setTextColour(label, Qt::black);
    fitToLines(label);
    return label;
}

QFrame *MonthlyReportPrintPage::addLine(const QString &name, int x1, int x2, int y, int width)
{
    auto *line = new QFrame(m_sheet);
    line->setObjectName(name);
    line->setFrameShape(QFrame::NoFrame);
    Appearance::paintBackground(line, Qt::black);
    // The positions are in twips, but the thickness is in pixels: 2 draws a line two pixels thick.
    line->setGeometry(twips(x1), twips(y), twips(x2) - twips(x1), width);
    return line;
}

void MonthlyReportPrintPage::buildControls()
{
    auto button = [this](const QString &name, const QString &caption, const QString &icon, int x) {
        auto *b = new QToolButton(m_sheet);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(QIcon(icon));
        b->setIconSize(QSize(22, 22));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The buttons sit on the sheet, so they scroll with the page and must be hidden or left
        // out when it is printed.
        b->setGeometry(twipRect(x, 0, 1215, 735));
        return b;
    };
    m_print =
        button(QStringLiteral("cmdPrint"), QStringLiteral("&Print Report"), QStringLiteral(":/icons/Print.png"), 0);
    m_close = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"), QStringLiteral(":/icons/Close.png"), 1200);
    connect(m_print, &QToolButton::clicked, this, &MonthlyReportPrintPage::printReport);
    connect(m_close, &QToolButton::clicked, this, &MonthlyReportPrintPage::close);

    // The date and the title keep the desktop's window colours, those of a light theme: the
    // page goes on white paper whatever the screen's theme.
    m_date = addLabel(QStringLiteral("lblDate"), QString(), 9480, 120, 1575, 255, pageFont());
    m_title =
        addLabel(QStringLiteral("lblTitle"), QString(), 2520, 600, 6615, 615, Appearance::sansFont(24, false, true));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Appearance::paintBackground(m_date, Appearance::lightDesktopWindow(), Qt::black);
    Appearance::paintBackground(m_title, Appearance::lightDesktopWindow(), Qt::black);

    QLabel *rentedHeading =
        addLabel(QStringLiteral("Label3"), RentedCaption, 240, 1320, 2055, 255, pageFont(true, true));
    setTextColour(rentedHeading, Qt::red);
    addHeader(QStringLiteral("Label5"), QStringLiteral("Date"), 240, 1680);
    addHeader(QStringLiteral("Label67"), QStringLiteral("Address"), 1440, 1680);
    addHeader(QStringLiteral("Label68"), QStringLiteral("City"), 5520, 1680);
    addHeader(QStringLiteral("Label69"), QStringLiteral("State"), 7320, 1680);
    addHeader(QStringLiteral("Label70"), QStringLiteral("Price"), 9000, 1680);
    // These and all parts below them stand at their design places only until build moves the sold
    // section and the summary.
    m_rented.columns = {addColumn(QStringLiteral("lblDateSold"), 240, 1800, true),
                        addColumn(QStringLiteral("lblAddress"), 1440, 1800, false),
                        addColumn(QStringLiteral("lblCity"), 5520, 1800, true),
                        addColumn(QStringLiteral("lblState"), 7320, 1800, true),
                        addColumn(QStringLiteral("lblPrice"), 9000, 1800, true)};

    m_rentedTotalLine = addLine(QStringLiteral("lineRentedTotal"), 9000, 10740, 4680, 2);
    m_rentedTotalText =
        addLabel(QStringLiteral("lblRentedTotalText"), QStringLiteral("Total:"), 8120, 4800, 855, 255, pageFont(true));
    m_rentedTotalText->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_rentedTotal = addLabel(QStringLiteral("lblRentedTotal"), QString(), 9000, 4800, 1815, 255, pageFont(true));
    setTextColour(m_rentedTotal, Qt::blue);
    m_rentSeparator = addLine(QStringLiteral("LineRentSeperator"), 240, 11040, 5280, 1);

    m_soldHeading =
        addLabel(QStringLiteral("lblSoldTextLine1(0)"), SoldCaption, 240, 5520, 2535, 255, pageFont(true, true));
    setTextColour(m_soldHeading, Qt::red);
    m_soldHeaders = {addHeader(QStringLiteral("lblSoldTextLine2(1)"), QStringLiteral("Date"), 240, 5880),
                     addHeader(QStringLiteral("lblSoldTextLine2(0)"), QStringLiteral("Address"), 1440, 5880),
                     addHeader(QStringLiteral("lblSoldTextLine2(2)"), QStringLiteral("City"), 5520, 5880),
                     addHeader(QStringLiteral("lblSoldTextLine2(3)"), QStringLiteral("State"), 7320, 5880),
                     addHeader(QStringLiteral("lblSoldTextLine2(4)"), QStringLiteral("Price"), 9000, 5880)};
    m_sold.columns = {addColumn(QStringLiteral("lblSoldTextLine3(0)"), 240, 6000, true),
                      addColumn(QStringLiteral("lblSoldTextLine3(1)"), 1440, 6000, true),
                      addColumn(QStringLiteral("lblSoldTextLine3(2)"), 5520, 6000, false),
                      addColumn(QStringLiteral("lblSoldTextLine3(3)"), 7320, 6000, true),
                      addColumn(QStringLiteral("lblSoldTextLine3(4)"), 9000, 6000, true)};

    m_soldTotalLine = addLine(QStringLiteral("lineSoldTotal"), 9000, 10740, 7200, 2);
    m_soldTotalText =
        addLabel(QStringLiteral("lblSoldTotalText"), QStringLiteral("Total:"), 8120, 7440, 855, 255, pageFont(true));
    m_soldTotalText->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_soldTotal = addLabel(QStringLiteral("lblSoldTotal"), QString(), 9000, 7440, 1815, 255, pageFont(true));
    setTextColour(m_soldTotal, Qt::blue);
    m_soldSeparator = addLine(QStringLiteral("lineSoldSeperator"), 240, 11040, 8040, 1);

    m_summary = addLabel(QStringLiteral("lblSummary"), QStringLiteral("Monthly Summary"), 240, 8160, 2295, 255,
                         pageFont(true, true));
    setTextColour(m_summary, Qt::red);
    m_summaryTotalText =
        addLabel(QStringLiteral("lblSummaryTotalText"), QString(), 240, 8520, 1850, 255, pageFont(true));
    m_summaryTotal = addLabel(QStringLiteral("lblSummaryTotal"), QString(), 2200, 8520, 1815, 255, pageFont(true));
    setTextColour(m_summaryTotal, Qt::blue);
    m_summaryLine1 = addLine(QStringLiteral("STotLine1"), 2200, 3900, 9000, 2);
    m_summaryLine2 = addLine(QStringLiteral("STotLine2"), 2200, 3900, 9120, 2);
}

void MonthlyReportPrintPage::build(const QString &monthText, const QString &yearText)
{
    // The date shown is the day the page is built.
    m_date->setText(Regional::shortDate(Regional::today()));
    m_title->setText(QStringLiteral("Real Estate ") + monthText + QStringLiteral(" Report"));
    widenAroundCentre(m_title);
    m_summaryTotalText->setText(monthText + QStringLiteral(" Total:"));
    try {
        // read and section can throw. Nothing later in this block then runs, so the sold section
        // and the summary keep their design places and the totals stay empty, apart from the
        // rented total if it was already set.
        const MonthReport report = MonthReport::read(monthText, yearText);
        const std::optional<store::MoneyTotal> rented = fillSection(m_rented, report.section(ForRent));
        if (rented)
            m_rentedTotal->setText(Regional::currencyText(*rented));
        // If the rented price column were 75 px high (1125 twips), base would be 1975, putting the
        // rented total line at 3375, the sold heading at 3975 and the sold columns at 4425.
        const int base = heightInTwips(m_rented.columns[4]) + 850;
        placeSoldSection(base);

        const std::optional<store::MoneyTotal> sold = fillSection(m_sold, report.section(ForSale));
        if (sold)
            m_soldTotal->setText(Regional::currencyText(*sold));
        // base + 2450 is the top of the sold columns. In the example above, a sold date column 30
        // px high (450 twips) gives 4875, which puts the sold total line at 5075 and the separator
        // at 5575.
        placeSummary(base + 2450 + heightInTwips(m_sold.columns[0]));

        // Runs only after both sections are known, since the summary needs both totals.
        showTotals(rented, sold);
    } catch (const MonthReport::Failure &error) {
        Messages::show(QStringLiteral("Error Description 1:") + error.message + QStringLiteral("\r\n")
                           + QStringLiteral("Error Source:") + error.source,
                       QString(), Buttons::Ok, this);
    }
}

std::optional<store::MoneyTotal> MonthlyReportPrintPage::fillSection(const Section &section,
                                                                     const std::optional<MonthReport::Section> &report)
{
    // With no section, the columns keep the single empty line they were built with, and the total
    // stays empty.
    if (!report)
        return std::nullopt;
    for (int i = 0; i < 5; ++i) {
        section.columns[i]->setLines(report->lines[i]);
        // Each column is refitted after its lines change, so its height follows the new line
        // count.
        fitToLines(section.columns[i]);
    }
    return report->total;
}

void MonthlyReportPrintPage::placeSoldSection(int base)
{
    // All offsets are in twips from the bottom of the rented columns; the sold heading, its
    // headers and its columns move together, keeping their design spacing.
    placeAt(m_rentedTotalLine, base + 1400);
    placeAt(m_rentedTotalText, base + 1550);
    placeAt(m_rentedTotal, base + 1550);
    placeAt(m_rentSeparator, base + 1850);
    placeAt(m_soldHeading, base + 2000);
    for (QLabel *header : m_soldHeaders)
        placeAt(header, base + 2350);
    for (QLabel *column : m_sold.columns)
        placeAt(column, base + 2450);
}

void MonthlyReportPrintPage::placeSummary(int base2)
{
    placeAt(m_soldTotalLine, base2 + 200);
    placeAt(m_soldTotalText, base2 + 400);
    placeAt(m_soldTotal, base2 + 400);
    // The summary parts are placed from the sold separator, so they always keep the same distance
    // from it.
    const int separator = base2 + 700;
    placeAt(m_soldSeparator, separator);
    placeAt(m_summary, separator + 200);
    placeAt(m_summaryTotalText, separator + 600);
    placeAt(m_summaryTotal, separator + 600);
    placeAt(m_summaryLine1, separator + 950);
    placeAt(m_summaryLine2, separator + 1050);
}

// A section without any entry from the month on leaves its total empty; the rented total
// then shows zero and the summary is the sold total alone (or stays empty).
void MonthlyReportPrintPage::showTotals(std::optional<store::MoneyTotal> rented, std::optional<store::MoneyTotal> sold)
{
    // A missing rented section still shows a zero amount, while a missing sold section leaves its
    // total empty.
    if (!rented)
        m_rentedTotal->setText(Regional::currencyText(Money()));
    if (const std::optional<store::MoneyTotal> summary = MonthReport::summary(rented, sold))
        m_summaryTotal->setText(Regional::currencyText(*summary));
}

void MonthlyReportPrintPage::printReport()
{
    // The buttons are hidden so that the printed sheet does not show them; the dialog closes only
    // when print reports success.
    m_print->hide();
    m_close->hide();
    if (Printing::print(printout(), this))
        accept();
}
