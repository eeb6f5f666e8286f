// Edit Record: opening it, what closing it gives back, its first row, and the Update of its
// estate frame.
#include "WindowFigures.h"

#include "WindowDriver.h"
#include "records/EditRecord.h"
#include "store/RowCursor.h"

#include <QApplication>
#include <memory>

namespace bench {

namespace {

const QString JoinedView = QStringLiteral("ESTATE AND CUSTOMER QUERY");

void measureOpening(const BenchContext &context, FigureTable &table)
{
    QWidget owner;
    std::unique_ptr<QWidget>(new EditRecord(&owner)); // the first opening loads fonts, icons and styles
    settle();
    const qint64 before = residentBytes();
    const OpeningFigures opening = timeOpening(context.runs, [&] { return new EditRecord(&owner); });
    const qint64 keptAfterClose = residentBytes() - before;
    const double raw = medianMs(context.runs, [&] {
        context.raw->read(
            QStringLiteral("SELECT * FROM \"ESTATE AND CUSTOMER QUERY\" ORDER BY EMLAK_ID, MUSTERI_ID LIMIT 1"));
        context.raw->read(QStringLiteral("SELECT FIYATI FROM EMLAK WHERE EMLAK_ID = 1"));
    });
    table.add({context.size, QStringLiteral("Edit Record open"), opening.ms, raw, QStringLiteral("ms"),
               QStringLiteral("< 50 ms"), opening.ms < 50});
    table.add({context.size, QStringLiteral("Edit Record open: memory added"), megabytes(opening.addedBytes), 0,
               QStringLiteral("MB"), QStringLiteral("< 16 MB at any size"), opening.addedBytes < 16LL * 1024 * 1024});
    table.add({context.size, QStringLiteral("Edit Record: memory kept after close"), megabytes(keptAfterClose), 0,
               QStringLiteral("MB"), QStringLiteral("< 4 MB"), keptAfterClose < 4LL * 1024 * 1024});
}

void measureFirstRow(const BenchContext &context, FigureTable &table)
{
    const double ms = medianMs(context.runs * 10, [&] {
        store::RowCursor cursor(JoinedView, {QStringLiteral("EMLAK_ID"), QStringLiteral("MUSTERI_ID")});
        cursor.first();
    });
    const double raw = medianMs(context.runs * 10, [&] {
        context.raw->read(
            QStringLiteral("SELECT * FROM \"ESTATE AND CUSTOMER QUERY\" ORDER BY EMLAK_ID, MUSTERI_ID LIMIT 1"));
    });
    table.add({context.size, QStringLiteral("\"ESTATE AND CUSTOMER QUERY\" first row"), ms, raw, QStringLiteral("ms"),
               QStringLiteral("< 1 ms"), ms < 1});
}

// From pressing Update (its click, without the mouse events around it) until the window has
// saved the frame and shows the saved row in its labels, beside the raw UPDATE of the same columns and its durable
// commit; the repaint that follows is the same at every size and is shown on a row of its own.
void measureUpdate(const BenchContext &context, FigureTable &table)
{
    QWidget owner;
    EditRecord window(&owner);
    window.show();
    settle();
    clickButton(window, "btnNext");
    settle();
    int run = 0;
    const auto editAddress = [&] {
        settle();
        clickButton(window, "cmdEditEstate");
        typeInto(window, "txtEstateAdress", QStringLiteral("%1 Bench Road").arg(++run));
    };
    const double ms = medianMs(context.runs, [&] { pressButton(window, "cmdEstateUpdate"); }, editAddress);
    const double painted = medianMs(
        context.runs,
        [&] {
            clickButton(window, "cmdEstateUpdate");
            settle();
        },
        editAddress);
    // The raw engine makes the same writes: the estate's type, then every column the window
    // binds through the estate-and-customer query, in one transaction with a durable commit.
    const qint64 estate =
        context.raw->firstInteger(QStringLiteral("SELECT EMLAK_ID FROM EMLAK ORDER BY EMLAK_ID LIMIT 1 OFFSET 1"));
    const QString boundColumns = QStringLiteral("EMLAKTIPI, IL, ILCE, FIYATI, ACIKLAMA, ISIM, SOYAD, MUSTERI_ADRES, "
                                                "ADRES2, TELEFON1, TELEFON2");
    const QVariantList stored = context.raw->firstRow(
        QStringLiteral("SELECT %1 FROM \"ESTATE AND CUSTOMER QUERY\" WHERE EMLAK_ID = ?").arg(boundColumns), {estate});
    const double raw = medianMs(context.runs, [&] {
        context.raw->exec(QStringLiteral("BEGIN IMMEDIATE"));
        context.raw->exec(QStringLiteral("UPDATE EMLAK SET EMLAKTIPI = ? WHERE EMLAK_ID = ?"), {stored.at(0), estate});
        context.raw->exec(
            QStringLiteral("UPDATE \"ESTATE AND CUSTOMER QUERY\" SET EMLAK_ADRES = ?, IL = ?, ILCE = ?, "
                           "FIYATI = ?, ACIKLAMA = ?, ISIM = ?, SOYAD = ?, MUSTERI_ADRES = ?, ADRES2 = ?, "
                           "TELEFON1 = ?, TELEFON2 = ? WHERE EMLAK_ID = ?"),
            QVariantList{QStringLiteral("%1 Raw Road").arg(++run)} + stored.mid(1) + QVariantList{estate});
        context.raw->exec(QStringLiteral("COMMIT"));
    });
    table.add({context.size, QStringLiteral("Edit Record Update (estate frame)"), ms, raw, QStringLiteral("ms"),
               QStringLiteral("< 3x the UPDATE and its commit"), ms < 3 * raw});
    table.add({context.size, QStringLiteral("Edit Record Update, until painted"), painted, raw, QStringLiteral("ms"),
               QStringLiteral("(shown for comparison)"), true});
}

} // namespace

void measureEditRecord(const BenchContext &context, FigureTable &table)
{
    measureOpening(context, table);
    measureFirstRow(context, table);
    measureUpdate(context, table);
}

} // namespace bench
