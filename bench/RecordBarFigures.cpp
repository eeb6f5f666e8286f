// The windows with a record bar: opening each, and stepping through For Rent with its arrows.
#include "WindowFigures.h"

#include "WindowDriver.h"
#include "browse/ListingBrowser.h"
#include "closing/DeleteRecord.h"
#include "pictures/RemovePicture.h"
#include "pictures/UploadPicture.h"

#include <QApplication>
#include <functional>
#include <memory>

namespace bench {

namespace {

// A label, a factory that creates the window under a given owner, and the statement the raw figure
// reads for the window's first row.
struct BarWindow {
    const char *name;
    std::function<QWidget *(QWidget *)> make;
    QString firstRowSql; // what the window reads to show its first row
};

// Five windows. The listing browsers read the first row of their query views; the other three read
// the first row of EMLAK by id.
QList<BarWindow> barWindows()
{
    const QString firstEstate = QStringLiteral("SELECT * FROM EMLAK ORDER BY EMLAK_ID LIMIT 1");
    return {
        {"For Rent open", [](QWidget *owner) { return ListingBrowser::forRent(owner); },
         QStringLiteral("SELECT * FROM \"KIRALIK EMLAK QUERY\" ORDER BY EMLAK_ID LIMIT 1")},
        {"For Sale open", [](QWidget *owner) { return ListingBrowser::forSale(owner); },
         QStringLiteral("SELECT * FROM \"SATILIK EMLAK QUERY\" ORDER BY EMLAK_ID LIMIT 1")},
        {"Sold or Rented open", [](QWidget *owner) { return new DeleteRecord(owner); }, firstEstate},
        {"Upload Picture open", [](QWidget *owner) { return new UploadPicture(owner); }, firstEstate},
        {"Remove Picture open", [](QWidget *owner) { return new RemovePicture(owner); }, firstEstate},
    };
}

// Adds two rows for one window: the time to open it beside the raw read, and the memory the
// opening added.
void measureOpening(const BenchContext &context, FigureTable &table, const BarWindow &bar)
{
    QWidget owner;
    // The temporary unique_ptr deletes this warm-up window at the end of the statement.
    std::unique_ptr<QWidget>(bar.make(&owner)); // the first opening loads fonts, icons and styles
    settle();
    const OpeningFigures opening = timeOpening(context.runs, [&] { return bar.make(&owner); });
    // The raw figure is the first-row read plus one price read.
    const double raw = medianMs(context.runs, [&] {
        context.raw->read(bar.firstRowSql);
        context.raw->read(QStringLiteral("SELECT FIYATI FROM EMLAK WHERE EMLAK_ID = 1"));
    });
    table.add({context.size, QString::fromLatin1(bar.name), opening.ms, raw, QStringLiteral("ms"),
               QStringLiteral("< 50 ms"), opening.ms < 50});
    // The memory row passes under 16 × 1024 × 1024 = 16,777,216 added bytes.
    table.add({context.size, QString::fromLatin1(bar.name) + QStringLiteral(": memory added"),
               megabytes(opening.addedBytes), 0, QStringLiteral("MB"), QStringLiteral("< 16 MB at any size"),
               opening.addedBytes < 16LL * 1024 * 1024});
}

// Times each arrow of the For Rent browser against the raw read of the next or previous row.
void measureSteps(const BenchContext &context, FigureTable &table)
{
    QWidget owner;
    std::unique_ptr<QWidget> window(ListingBrowser::forRent(&owner));
    window->show();
    settle();
    // The first and last ids of For Rent are the starting points, so the raw next and previous
    // reads each find a row.
    const qint64 first = context.raw->firstInteger(
        QStringLiteral("SELECT EMLAK_ID FROM \"KIRALIK EMLAK QUERY\" ORDER BY EMLAK_ID LIMIT 1"));
    const qint64 last = context.raw->firstInteger(
        QStringLiteral("SELECT EMLAK_ID FROM \"KIRALIK EMLAK QUERY\" ORDER BY EMLAK_ID DESC LIMIT 1"));
    // Each arrow is clicked 25 times per run; for example, 5 runs give 125 timed clicks.
    const int steps = 25 * context.runs;
    const QString next =
        QStringLiteral("SELECT * FROM \"KIRALIK EMLAK QUERY\" WHERE EMLAK_ID > ? ORDER BY EMLAK_ID LIMIT 1");
    const QString previous =
        QStringLiteral("SELECT * FROM \"KIRALIK EMLAK QUERY\" WHERE EMLAK_ID < ? ORDER BY EMLAK_ID DESC LIMIT 1");
    const double rawNext = medianMs(steps, [&] { context.raw->read(next, {first}); });
    const double rawPrevious = medianMs(steps, [&] { context.raw->read(previous, {last}); });

    const struct {
        const char *what;
        const char *button;
        const char *back; // clicked untimed so the timed click always moves
        double raw;
    } arrows[] = {
        {"record bar Next", "btnNext", nullptr, rawNext},
        {"record bar Previous", "btnPrevious", nullptr, rawPrevious},
        {"record bar Last", "btnLast", "btnFirst", rawPrevious},
        {"record bar First", "btnFirst", "btnLast", rawNext},
    };
    // Next and Previous have no untimed click, so they keep stepping from wherever the last click
    // left the record.
    for (const auto &arrow : arrows) {
        const double ms = medianMs(
            steps,
            [&] {
                clickButton(*window, arrow.button);
                settle();
            },
            arrow.back ? std::function<void()>([&] {
                clickButton(*window, arrow.back);
                settle();
            })
                       : std::function<void()>());
        // An arrow passes when its median click, followed by settling, takes under 2 ms.
        table.add({context.size, QString::fromLatin1(arrow.what), ms, arrow.raw, QStringLiteral("ms"),
                   QStringLiteral("< 2 ms"), ms < 2});
    }
}

} // namespace

// Opens every bar window first, then steps through For Rent in a window of its own.
void measureRecordBars(const BenchContext &context, FigureTable &table)
{
    for (const BarWindow &bar : barWindows())
        measureOpening(context, table, bar);
    measureSteps(context, table);
}

} // namespace bench
