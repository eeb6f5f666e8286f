// The customer picker, opened from New Record's Customer button: the first screen of its list,
// and the next page read when the End key reaches the last line read.
#include "FirstPaint.h"
#include "WindowFigures.h"

#include "records/CustomerListModel.h"
#include "records/NewRecord.h"

#include <QAbstractItemView>
#include <QToolButton>
#include <algorithm>

namespace bench {

namespace {

// A keyset page of customers: the rows after a given key, in key order, up to a limit. Binding 0
// reads the first page; binding the last key read gives the next one.
const QString FirstCustomers =
    QStringLiteral("SELECT MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2 FROM MUSTERI "
                   "WHERE MUSTERI_ID > ? ORDER BY MUSTERI_ID LIMIT ?");
// 16 MiB, the ceiling on memory added while the picker is open.
constexpr qint64 BoundedBytes = 16 * 1024 * 1024;

} // namespace

void measureCustomerPicker(const BenchContext &context, FigureTable &table)
{
    NewRecord newRecord;
    newRecord.show();
    auto *customerButton = newRecord.findChild<QToolButton *>(QStringLiteral("cmdShowCustomers"));
    // Without the button nothing can be measured, so the run stops here.
    if (!customerButton)
        qFatal("New Record has no Customer button");

    std::vector<double> opens;
    std::vector<double> nextPages;
    qint64 mostAdded = 0;
    qint64 secondPageAfter = 0;
    // Each run opens the picker by a click, timing until its list first draws. While it is still
    // open, the End key is timed until the list paints again.
    for (int run = 0; run < context.runs; ++run) {
        const Opening opening =
            openByClick(customerButton, QStringLiteral("lstCustomerList"), [&](QDialog *picker, PaintWatch &watch) {
                auto *list = picker->findChild<QAbstractItemView *>(QStringLiteral("lstCustomerList"));
                list->setFocus();
                QElapsedTimer timer;
                timer.start();
                QTest::keyClick(list, Qt::Key_End); // to the last line read: the list reads the next page
                watch.waitForPaint();
                nextPages.push_back(milliseconds(timer));
                // The value in column 0 of row PageSize - 1 is kept as the start key for the raw
                // second-page query.
                secondPageAfter = list->model()->index(CustomerListModel::PageSize - 1, 0).data().toLongLong();
            });
        if (!opening.drawn)
            qFatal("the customer picker never drew its list");
        opens.push_back(opening.ms);
        // The largest memory added over all runs is reported, not the median, since the target
        // must hold on every opening.
        mostAdded = std::max(mostAdded, opening.addedBytes);
    }
    // The raw reads run after the picker runs, with the same page size and the same start keys the
    // list used.
    const QVariantList firstPage{0, CustomerListModel::PageSize};
    const QVariantList secondPage{secondPageAfter, CustomerListModel::PageSize};
    const double rawFirst = medianMs(context.runs, [&] { context.raw->read(FirstCustomers, firstPage); });
    const double rawNext = medianMs(context.runs, [&] { context.raw->read(FirstCustomers, secondPage); });

    const double open = median(opens);
    const double next = median(nextPages);
    table.add({context.size, QStringLiteral("customer picker open, first screen drawn"), open, rawFirst,
               QStringLiteral("ms"), QStringLiteral("< 50 ms"), open < 50});
    table.add({context.size, QStringLiteral("customer picker End: next page read, drawn"), next, rawNext,
               QStringLiteral("ms"), QStringLiteral("< 50 ms"), next < 50});
    table.add({context.size, QStringLiteral("customer picker open, memory added (most)"), megabytes(mostAdded), 0,
               QStringLiteral("MB"), QStringLiteral("< 16 MB at any size"), mostAdded < BoundedBytes});
}

} // namespace bench
