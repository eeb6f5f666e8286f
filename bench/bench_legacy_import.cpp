// kelvora-bench-legacy-import: times the import of an old database with 100,000 estates and
// their customers against inserting the same rows through the SQLite C API. See README.md.
#include "app/Resources.h"
#include "legacy/AccessFile.h"
#include "legacy/LegacyImport.h"
#include "legacy/MemorySource.h"
#include "shell/Paths.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using legacy::Field;
using legacy::MemorySource;

namespace {

// Compared below with processor time, not wall time.
constexpr double TargetMs = 10000.0;

// nsecsElapsed gives sub-millisecond resolution as a fraction.
double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The processor time of this process: the machine may be shared, the wall clock then says little.
double cpuMilliseconds()
{
    // std::clock counts processor time used by this process. Dividing by CLOCKS_PER_SEC turns it
    // into seconds, so multiplying by 1000 gives milliseconds.
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// Takes a copy, so sorting leaves the caller's vector unchanged.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An odd count takes the middle value; an even count averages the two middle ones. For {3, 1,
    // 2, 4}, the sorted 1, 2, 3, 4 gives (2 + 3) / 2 = 2.5. Callers always pass at least one
    // value, since runs is at least 1.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Field text(const QString &t)
{
    return Field::ofText(t);
}

// An old database in memory: each estate with a customer of its own, a link row and a picture
// record; two report entries per ten estates, their prices as currency texts.
MemorySource generate(int estates)
{
    // Only the four tables with one row per estate are reserved. REPORT gets a row for just one
    // estate in five.
    MemorySource source = MemorySource::withOldTables();
    for (const char *table : {"EMLAK", "MUSTERI", "MUSTERI_EMLAK", "RESIM"})
        source.reserve(QString::fromLatin1(table), estates);
    const QStringList cities = {QStringLiteral("Austin"), QStringLiteral("Kadıköy"), QStringLiteral("Dayton"),
                                QStringLiteral("Beşiktaş"), QStringLiteral("Akron")};
    for (int i = 1; i <= estates; ++i) {
        // Cities cycle with i % 5. Two of them hold non-ASCII letters, so the text conversion
        // handles more than ASCII.
        const QString city = cities.at(i % cities.size());
        // Odd and even estates get different type texts. The money value is (i % 5000 + 400) ×
        // 10000 + (i % 100) × 100. For i = 7 that is 407 × 10000 + 700 = 4070700.
        source.addRow(QStringLiteral("EMLAK"),
                      {Field::ofInteger(i), text(i % 2 ? QStringLiteral("For Rent") : QStringLiteral("SATILIK")),
                       Field::ofMoney(qint64(i % 5000 + 400) * 10000 + (i % 100) * 100), text(QStringLiteral("USD")),
                       text(QStringLiteral("%1 rooms, garden").arg(i % 6 + 1)),
                       text(QStringLiteral("%1 Oak Street").arg(i)), text(QStringLiteral("Texas")), text(city)});
        source.addRow(QStringLiteral("MUSTERI"),
                      {Field::ofInteger(i), text(QStringLiteral("Ayşe")), text(QStringLiteral("Yılmaz %1").arg(i)),
                       text(QStringLiteral("%1 Elm Road").arg(i)), Field::null(), text(QStringLiteral("555-%1").arg(i)),
                       Field::null()});
        source.addRow(QStringLiteral("MUSTERI_EMLAK"), {Field::ofInteger(i), Field::ofInteger(i)});
        source.addRow(QStringLiteral("RESIM"),
                      {Field::ofInteger(i), Field::ofInteger(i), text(QStringLiteral("house%1.jpg").arg(i))});
        // Every fifth estate adds a report entry, 20,000 for 100,000 estates. Its date is
        // 2003-01-01 plus i % 3000 days. Its price text reads "$N,250.50" with N from 100 to 999.
        if (i % 5 == 0)
            source.addRow(QStringLiteral("REPORT"),
                          {Field::ofDate(QDate(2003, 1, 1).addDays(i % 3000)),
                           text(QStringLiteral("%1 Pine Road").arg(i)), text(QStringLiteral("For Sale")), text(city),
                           text(QStringLiteral("Texas")), text(QStringLiteral("$%1,250.50").arg(i % 900 + 100))});
    }
    return source;
}

QString freshDatabase(const QTemporaryDir &dir, int run)
{
    // Each call gets a folder of its own, run<run>. main passes 2r for the import and 2r+1 for the
    // raw insert, so neither writes into a database the other has filled.
    const QString folder = dir.filePath(QStringLiteral("run%1").arg(run));
    QDir().mkpath(folder + QStringLiteral("/Pictures"));
    QString error;
    if (!store::Schema::createDatabase(folder + QStringLiteral("/DB/Kelvora.db"), &error))
        qFatal("cannot prepare a database: %s", qPrintable(error));
    return folder;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing timedImport(MemorySource &source, const QString &folder)
{
    // Closes the previous run's connection before the program folder is switched to this run's
    // folder.
    store::Database::close();
    shell::Paths::setProgramFolder(folder);
    // Both clocks are read immediately around LegacyImport::run. Setting up the folder and closing
    // the store stay outside the measured span.
    const double cpu = cpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    legacy::ImportOptions options;
    options.file = QStringLiteral("generated");
    options.locale = QLocale(QStringLiteral("en_US"));
    const legacy::ImportReport report = legacy::LegacyImport::run(source, options);
    const Timing timing{milliseconds(timer), cpuMilliseconds() - cpu};
    // A skipped row ends the program, so no figure comes from a partial import.
    if (!report.skipped.isEmpty())
        qFatal("the import skipped rows: %s", qPrintable(report.skipped.constFirst()));
    store::Database::close();
    return timing;
}

void run(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    // qFatal ends the process, so the message SQLite allocated is never freed.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("%s: %s", sql, message);
}

sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
    return statement;
}

void bindText(sqlite3_stmt *statement, int column, const QByteArray &value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers pass the temporary from
    // toUtf8(), which is gone once their statement ends.
    sqlite3_bind_text(statement, column, value.constData(), int(value.size()), SQLITE_TRANSIENT);
}

void step(sqlite3_stmt *statement)
{
    // An insert that succeeds reports SQLITE_DONE. The reset lets the same prepared statement run
    // again for the next row, whose bindings overwrite the last.
    if (sqlite3_step(statement) != SQLITE_DONE)
        qFatal("insert failed");
    sqlite3_reset(statement);
}

// The same rows written straight through the SQLite C API: prepared once, one transaction,
// values already in their stored form.
Timing rawInsert(MemorySource &source, const QString &folder)
{
    sqlite3 *db = nullptr;
    // encodeName converts the path to the file system's encoding, as sqlite3_open expects.
    sqlite3_open(QFile::encodeName(folder + QStringLiteral("/DB/Kelvora.db")).constData(), &db);
    run(db, "PRAGMA synchronous = FULL");
    const double cpu = cpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    // BEGIN IMMEDIATE takes the write lock at once. Every insert below runs in this single
    // transaction, committed at the end.
    run(db, "BEGIN IMMEDIATE");
    sqlite3_stmt *estate =
        prepare(db, "INSERT INTO EMLAK (EMLAK_ID, EMLAKTIPI, FIYATI, PARABIRIMI, ACIKLAMA, ADRES, IL, ILCE) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    auto rows = source.rows(QStringLiteral("EMLAK"),
                            {QStringLiteral("EMLAK_ID"), QStringLiteral("EMLAKTIPI"), QStringLiteral("FIYATI"),
                             QStringLiteral("PARABIRIMI"), QStringLiteral("ACIKLAMA"), QStringLiteral("ADRES"),
                             QStringLiteral("IL"), QStringLiteral("ILCE")});
    while (rows->next()) {
        // Fields 0 and 2, the id and the price, are bound as integers.
        sqlite3_bind_int64(estate, 1, rows->field(0).integer);
        sqlite3_bind_int64(estate, 3, rows->field(2).integer);
        // The remaining fields are text. SQLite parameters start at 1 and fields at 0, hence c +
        // 1: field 3 (the currency) goes to parameter 4.
        for (int c : {1, 3, 4, 5, 6, 7})
            bindText(estate, c + 1, rows->field(c).text.toUtf8());
        step(estate);
    }
    sqlite3_stmt *customer =
        prepare(db, "INSERT INTO MUSTERI (MUSTERI_ID, ISIM, SOYAD, ADRES, ADRES2, TELEFON1, TELEFON2) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)");
    rows = source.rows(QStringLiteral("MUSTERI"),
                       {QStringLiteral("MUSTERI_ID"), QStringLiteral("ISIM"), QStringLiteral("SOYAD"),
                        QStringLiteral("ADRES"), QStringLiteral("ADRES2"), QStringLiteral("TELEFON1"),
                        QStringLiteral("TELEFON2")});
    while (rows->next()) {
        sqlite3_bind_int64(customer, 1, rows->field(0).integer);
        // All six customer fields after the id are bound as text, at the same one-higher
        // parameter.
        for (int c = 1; c < 7; ++c)
            bindText(customer, c + 1, rows->field(c).text.toUtf8());
        step(customer);
    }
    sqlite3_stmt *link = prepare(db, "INSERT INTO MUSTERI_EMLAK VALUES (?, ?)");
    rows = source.rows(QStringLiteral("MUSTERI_EMLAK"), {QStringLiteral("EMLAK_ID"), QStringLiteral("MUSTERI_ID")});
    while (rows->next()) {
        sqlite3_bind_int64(link, 1, rows->field(0).integer);
        sqlite3_bind_int64(link, 2, rows->field(1).integer);
        step(link);
    }
    sqlite3_stmt *picture = prepare(db, "INSERT INTO RESIM VALUES (?, ?, ?)");
    rows = source.rows(QStringLiteral("RESIM"),
                       {QStringLiteral("ID"), QStringLiteral("EMLAK_ID"), QStringLiteral("RESIM")});
    while (rows->next()) {
        sqlite3_bind_int64(picture, 1, rows->field(0).integer);
        sqlite3_bind_int64(picture, 2, rows->field(1).integer);
        bindText(picture, 3, rows->field(2).text.toUtf8());
        step(picture);
    }
    sqlite3_stmt *report = prepare(db, "INSERT INTO REPORT VALUES (?, ?, ?, ?, ?, ?)");
    rows = source.rows(QStringLiteral("REPORT"),
                       {QStringLiteral("DateRemoved"), QStringLiteral("Address"), QStringLiteral("Type"),
                        QStringLiteral("City"), QStringLiteral("State")});
    while (rows->next()) {
        // Only five report fields are read: the date is bound as ISO text and the four text fields
        // follow. The sixth parameter is the same integer for every row, and the currency text is
        // never converted.
        bindText(report, 1, rows->field(0).date.toString(Qt::ISODate).toUtf8());
        for (int c = 1; c < 5; ++c)
            bindText(report, c + 1, rows->field(c).text.toUtf8());
        sqlite3_bind_int64(report, 6, 12505000);
        step(report);
    }
    // Both clocks are read right after COMMIT. Finalizing the statements and closing the
    // connection are not timed.
    run(db, "COMMIT");
    const Timing timing{milliseconds(timer), cpuMilliseconds() - cpu};
    for (sqlite3_stmt *statement : {estate, customer, link, picture, report})
        sqlite3_finalize(statement);
    sqlite3_close(db);
    return timing;
}

// What one row of a real Access file costs through libmdb, apart from opening its table:
// the fixture's estates read again and again, less the same number of openings alone.
double accessMicrosecondsPerRow(const QString &file, int rounds, qint64 *rowsRead)
{
    legacy::AccessFile source(file, 1252);
    const QStringList columns = {QStringLiteral("EMLAK_ID"),   QStringLiteral("EMLAKTIPI"), QStringLiteral("FIYATI"),
                                 QStringLiteral("PARABIRIMI"), QStringLiteral("ACIKLAMA"),  QStringLiteral("ADRES"),
                                 QStringLiteral("IL"),         QStringLiteral("ILCE")};
    qint64 read = 0;
    const double start = cpuMilliseconds();
    for (int r = 0; r < rounds; ++r) {
        auto table = source.rows(QStringLiteral("EMLAK"), columns);
        while (table->next()) {
            for (int c = 0; c < columns.size(); ++c)
                table->field(c);
            ++read;
        }
    }
    // Reading every field of every row costs processor time for each round.
    const double withRows = cpuMilliseconds() - start;
    const double openStart = cpuMilliseconds();
    for (int r = 0; r < rounds; ++r)
        source.rows(QStringLiteral("EMLAK"), columns);
    const double opensOnly = cpuMilliseconds() - openStart;
    *rowsRead = read;
    // The openings are subtracted and the rest is turned into microseconds per row, with negatives
    // clamped to 0. With 500 ms read, 100 ms for openings and 200,000 rows: 400 × 1000 / 200000 =
    // 2 µs.
    return qMax(0.0, withRows - opensOnly) * 1000.0 / double(read);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    kelvoraInitResources();
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption estatesOption(QStringLiteral("estates"), QStringLiteral("Estates to import."),
                                           QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Timed rounds."), QStringLiteral("N"),
                                        QStringLiteral("3"));
    parser.addOptions({estatesOption, runsOption});
    parser.process(app);
    // qMax keeps the estate and run counts at 1 or more, so no median is taken of an empty vector.
    const int estates = qMax(1, parser.value(estatesOption).toInt());
    const int runs = qMax(1, parser.value(runsOption).toInt());

    QElapsedTimer generation;
    generation.start();
    MemorySource source = generate(estates);
    std::printf("Generated an old database of %d estates with their customers, links and picture records, and %lld "
                "report entries, in memory, in %.0f ms\n",
                estates, source.rowCount(QStringLiteral("REPORT")), milliseconds(generation));

    QTemporaryDir dir;
    std::vector<double> importWall, importCpu, rawWall, rawCpu;
    for (int r = 0; r < runs; ++r) {
        // Import and raw insert alternate within each round, each on a fresh database.
        const Timing import = timedImport(source, freshDatabase(dir, 2 * r));
        const Timing raw = rawInsert(source, freshDatabase(dir, 2 * r + 1));
        importWall.push_back(import.wall);
        importCpu.push_back(import.cpu);
        rawWall.push_back(raw.wall);
        rawCpu.push_back(raw.cpu);
    }
    std::printf("Median of %d runs (wall clock; processor time of this process in brackets):\n", runs);
    std::printf("  %-40s %9.1f ms (%7.1f)   raw %8.1f ms (%7.1f)   Kelvora/raw %5.2f\n",
                "import: convert, check, write, commit", median(importWall), median(importCpu), median(rawWall),
                median(rawCpu), median(importWall) / median(rawWall));

    qint64 sampled = 0;
    const double perRow = accessMicrosecondsPerRow(QStringLiteral(KELVORA_LEGACY_FIXTURE), 20000, &sampled);
    // Four old rows per estate (estate, customer, link, picture) plus the report entries. For
    // 100,000 estates: 400,000 + 20,000 = 420,000.
    const double oldRows = double(estates) * 4 + double(source.rowCount(QStringLiteral("REPORT")));
    // Converts microseconds to milliseconds: 420,000 rows × 2 µs / 1000 = 840 ms.
    const double reading = oldRows * perRow / 1000.0;
    std::printf("  %-40s %9.2f us per row (processor time; %lld rows of the Access 2000 test file)\n", "libmdb reading",
                perRow, sampled);
    std::printf("  %-40s %9.1f ms (estimate: %.0f rows at that cost)\n", "reading the same rows from Access", reading,
                oldRows);
    // The verdict uses processor time, the import median plus the estimated reading, not the wall
    // clock.
    const double total = median(importCpu) + reading;
    std::printf("  %-40s %s  (%.1f ms import + %.1f ms reading, processor time; target %.0f ms)\n",
                "100,000 estates with customers, < 10 s", total < TargetMs ? "met   " : "MISSED", median(importCpu),
                reading, TargetMs);
    // Returns 0 whether or not the target was met. Only the printed line shows the outcome.
    return 0;
}
