// The monthly report's page for the busy month (20,000 entries), opened from Monthly Report's
// OK button: until its first screen is drawn, beside the raw read of the month's entries.
#include "EstateGenerator.h"
#include "FirstPaint.h"
#include "WindowFigures.h"

#include "report/MonthlyReport.h"

#include <QComboBox>
#include <QPushButton>
#include <algorithm>

namespace bench {

namespace {

// Binds the month's first and last days as ISO dates; BETWEEN includes both. rowid breaks ties
// within a day.
const QString MonthEntries = QStringLiteral("SELECT DateRemoved, Address, Type, City, State, Price FROM REPORT "
                                            "WHERE DateRemoved BETWEEN ? AND ? ORDER BY DateRemoved ASC, rowid ASC");

// Sets a combo box of Monthly Report by its text. A missing box stops the run.
void choose(QDialog &window, const QString &box, const QString &text)
{
    auto *choice = window.findChild<QComboBox *>(box);
    if (!choice)
        qFatal("Monthly Report has no %s", qPrintable(box));
    choice->setCurrentText(text);
}

} // namespace

void measureReportPage(const BenchContext &context, FigureTable &table)
{
    MonthlyReport monthlyReport(nullptr);
    monthlyReport.show();
    choose(monthlyReport, QStringLiteral("cmbMonth"), QStringLiteral("June"));
    choose(monthlyReport, QStringLiteral("cmbYear"), QString::number(BusyMonthYear));
    // cmdCreateReport is the dialog's OK button, which opens the report page.
    auto *ok = monthlyReport.findChild<QPushButton *>(QStringLiteral("cmdCreateReport"));
    if (!ok)
        qFatal("Monthly Report has no OK button");

    std::vector<double> opens;
    qint64 mostAdded = 0;
    // The count of messages shown before the runs. Any message shown during them stops the run.
    const int messagesBefore = context.messages->shown;
    for (int run = 0; run < context.runs; ++run) {
        const Opening opening = openByClick(ok, QStringLiteral("Sheet"));
        if (!opening.drawn)
            qFatal("the report page was never drawn");
        opens.push_back(opening.ms);
        // The memory row keeps the most bytes any single opening added, not the median.
        mostAdded = std::max(mostAdded, opening.addedBytes);
    }
    if (context.messages->shown != messagesBefore)
        qFatal("the report page showed a message");

    const QDate first(BusyMonthYear, BusyMonth, 1);
    const QString from = first.toString(Qt::ISODate);
    // The month's last day. For June, first.addDays(30 - 1) gives the 30th.
    const QString to = first.addDays(first.daysInMonth() - 1).toString(Qt::ISODate);
    qint64 rows = 0;
    const double raw = medianMs(context.runs, [&] { rows = context.raw->read(MonthEntries, {from, to}); });

    const double open = median(opens);
    table.add({context.size, QStringLiteral("report page, %1 entries in the month, first screen drawn").arg(rows), open,
               raw, QStringLiteral("ms"), QStringLiteral("< 200 ms"), open < 200});
    // This row always passes and is shown only for comparison.
    table.add({context.size, QStringLiteral("report page open, memory added (most)"), megabytes(mostAdded), 0,
               QStringLiteral("MB"), QStringLiteral("(shown for comparison)"), true});
}

} // namespace bench
