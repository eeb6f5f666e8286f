/*
 * Timing, memory and reporting helpers for the benchmarks. medianMs repeats an action, times each
 * run with a QElapsedTimer and returns the median, so one slow run does not skew a figure.
 * RawDatabase holds a separate SQLite connection and runs each statement the same way: prepare,
 * bind the QVariant values in order, step, finalize. Its figures give the bare engine cost beside
 * each window's. FigureTable keeps every Figure added, echoes each one as a line straight away,
 * and prints them all as a Markdown table at the end.
 */
#include "BenchSupport.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

namespace bench {

double milliseconds(const QElapsedTimer &timer)
{
    // Converting from nanoseconds keeps sub-millisecond precision: 1,500,000 ns gives 1.5 ms.
    return double(timer.nsecsElapsed()) / 1e6;
}

// The vector is taken by value, so sorting never reorders the caller's data; an empty list gives
// 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An odd count takes the middle element; an even count averages the two middle ones, so {1, 2,
    // 3, 4} gives (2 + 3) / 2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double medianMs(int runs, const std::function<void()> &action)
{
    return medianMs(runs, action, {});
}

double medianMs(int runs, const std::function<void()> &action, const std::function<void()> &between)
{
    std::vector<double> times;
    // qMax makes at least one run, so a runs of 0 or less still yields a real time rather than the
    // empty median's 0.
    for (int run = 0; run < qMax(1, runs); ++run) {
        // `between` runs before the timer starts, so its cost never enters the figure.
        if (between)
            between();
        QElapsedTimer timer;
        timer.start();
        action();
        times.push_back(milliseconds(timer));
    }
    return median(times);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second space-separated field of statm is the resident page count; times the page size it
    // gives bytes, e.g. 5000 pages × 4096 = 20,480,000. An unreadable file or a short line gives
    // 0.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

double megabytes(qint64 bytes)
{
    // Binary megabytes: 16,777,216 bytes give 16.0.
    return double(bytes) / (1024.0 * 1024.0);
}

shell::Answer CountingMessages::ask(QWidget *, const QString &, const QString &, shell::Buttons)
{
    // Answering Ok at once lets the asking code go on as if accepted, instead of blocking on a
    // dialog.
    ++shown;
    return shell::Answer::Ok;
}

namespace {

// Parameters are 1-based, so values[0] goes to ?1. Strings are bound as UTF-8 with
// SQLITE_TRANSIENT so SQLite copies them before the local QByteArray dies. Null variants become
// NULL. Anything else is bound through toLongLong, so a value that is not numeric binds as 0.
void bindAll(sqlite3_stmt *statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        if (value.typeId() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (value.isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        }
    }
}

sqlite3_stmt *prepared(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    // A length of -1 makes SQLite read up to the terminator. The temporary UTF-8 array lives until
    // the call returns.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("raw read: ") + sqlite3_errmsg(db));
    return statement;
}

} // namespace

RawDatabase::RawDatabase(const QString &file)
{
    // No create flag is passed, so a missing file fails to open and throws.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.toStdString());
    // Waits up to 5 seconds for locks held by other connections instead of failing at once with a
    // busy error.
    sqlite3_busy_timeout(m_db, 5000);
}

RawDatabase::~RawDatabase()
{
    sqlite3_close(m_db);
}

qint64 RawDatabase::read(const QString &sql, const QVariantList &values) const
{
    sqlite3_stmt *statement = prepared(m_db, sql);
    bindAll(statement, values);
    qint64 rows = 0;
    qint64 checksum = 0;
    const int columns = sqlite3_column_count(statement);
    // Stepping ends at the first result that is not a row.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            // Every column is fetched so the read costs what real use would. Integers are summed
            // as they are. Other values add their byte length plus their last byte, so "Boise"
            // adds 5 + 101 = 106, and NULL adds 0.
            if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
                checksum += sqlite3_column_int64(statement, column);
            } else {
                const unsigned char *value = sqlite3_column_text(statement, column);
                const int bytes = sqlite3_column_bytes(statement, column);
                checksum += bytes + (value && bytes ? value[bytes - 1] : 0);
            }
        }
        ++rows;
    }
    sqlite3_finalize(statement);
    // The volatile store keeps the optimizer from dropping the sums as unused, so the column
    // fetches stay in the timed work.
    volatile qint64 keep = checksum;
    (void)keep;
    return rows;
}

qint64 RawDatabase::firstInteger(const QString &sql, const QVariantList &values) const
{
    sqlite3_stmt *statement = prepared(m_db, sql);
    bindAll(statement, values);
    const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    return value;
}

QVariantList RawDatabase::firstRow(const QString &sql, const QVariantList &values) const
{
    sqlite3_stmt *statement = prepared(m_db, sql);
    bindAll(statement, values);
    QVariantList row;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        // Floats and blobs fall to the default branch and come back as text.
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                row.append(qint64(sqlite3_column_int64(statement, column)));
                break;
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            default:
                row.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column))));
            }
        }
    }
    sqlite3_finalize(statement);
    return row;
}

void RawDatabase::exec(const QString &sql, const QVariantList &values) const
{
    sqlite3_stmt *statement = prepared(m_db, sql);
    bindAll(statement, values);
    // A single step suffices for statements without rows. SQLITE_ROW is also accepted, so a
    // statement that yields rows passes after its first. Finalizing comes before the check so the
    // statement is released even when this throws.
    const int result = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (result != SQLITE_DONE && result != SQLITE_ROW)
        throw std::runtime_error(std::string("raw exec: ") + sqlite3_errmsg(m_db));
}

void FigureTable::add(const Figure &figure)
{
    m_rows.append(figure);
    // The ratio is kelvora / raw, so 12 ms against 4 ms shows 3.00. A raw of 0 leaves the raw part
    // out, which also avoids dividing by zero.
    const QString raw = figure.raw > 0 ? QStringLiteral("raw %1 %2  ratio %3")
                                             .arg(figure.raw, 0, 'f', 2)
                                             .arg(figure.unit)
                                             .arg(figure.kelvora / figure.raw, 0, 'f', 2)
                                       : QString();
    std::printf("  [%s] %-44s %10.2f %s   %-36s %s %s\n", qPrintable(figure.size), qPrintable(figure.what),
                figure.kelvora, qPrintable(figure.unit), qPrintable(raw), figure.met ? "met   " : "MISSED",
                qPrintable(figure.target));
    // Flushing shows each figure as soon as it is measured, even when stdout is piped and fully
    // buffered.
    std::fflush(stdout);
}

void FigureTable::print() const
{
    std::printf("\n| size | figure | Kelvora | raw SQLite | ratio | target | |\n|---|---|---|---|---|---|---|\n");
    for (const Figure &f : m_rows) {
        // Rows without a raw counterpart show a dash in both the raw and ratio columns.
        const QString raw = f.raw > 0 ? QStringLiteral("%1 %2").arg(f.raw, 0, 'f', 2).arg(f.unit) : QStringLiteral("–");
        const QString ratio = f.raw > 0 ? QStringLiteral("%1×").arg(f.kelvora / f.raw, 0, 'f', 2) : QStringLiteral("–");
        std::printf("| %s | %s | %.2f %s | %s | %s | %s | %s |\n", qPrintable(f.size), qPrintable(f.what), f.kelvora,
                    qPrintable(f.unit), qPrintable(raw), qPrintable(ratio), qPrintable(f.target),
                    f.met ? "met" : "**missed**");
    }
}

} // namespace bench
