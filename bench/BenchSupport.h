#pragma once

#include "shell/Messages.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

struct sqlite3;

namespace bench {

double milliseconds(const QElapsedTimer &timer);
double median(std::vector<double> values);
// Runs `action` `runs` times and returns the median of its times in milliseconds.
double medianMs(int runs, const std::function<void()> &action);
// The same, running `between` untimed before each timed run (when it is set).
double medianMs(int runs, const std::function<void()> &action, const std::function<void()> &between);
// Resident size of this process, from /proc/self/statm.
qint64 residentBytes();
double megabytes(qint64 bytes);

// Message boxes would wait for a user; the benchmarks count them instead.
class CountingMessages : public shell::MessageService {
public:
    shell::Answer ask(QWidget *, const QString &, const QString &, shell::Buttons) override;
    int shown = 0;
};

// A connection of its own through the SQLite C API alone: the raw figure beside each of
// Kelvora's. Opened read-write so that raw writes can be timed too.
class RawDatabase {
public:
    explicit RawDatabase(const QString &file);
    ~RawDatabase();
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    sqlite3 *handle() const { return m_db; }
    // Steps every row of `sql` (with `values` bound in order), fetching each column's value
    // and keeping nothing. Returns the number of rows; throws std::runtime_error on failure.
    qint64 read(const QString &sql, const QVariantList &values = {}) const;
    // The first column of the first row of `sql`, as an integer (0 without rows).
    qint64 firstInteger(const QString &sql, const QVariantList &values = {}) const;
    // The first row of `sql`: integers as qint64, everything else as text or NULL.
    QVariantList firstRow(const QString &sql, const QVariantList &values = {}) const;
    // Runs a statement that returns no rows.
    void exec(const QString &sql, const QVariantList &values = {}) const;

private:
    sqlite3 *m_db = nullptr;
};

// One row of the printed table: a window's figure, the raw engine's figure of the same work
// measured in the same run, and whether the target is met.
struct Figure {
    QString size; // "100k", "1M"
    QString what;
    double kelvora = 0; // ms, or MB where `unit` says so
    double raw = 0;     // 0 when there is no raw counterpart
    QString unit = QStringLiteral("ms");
    QString target;
    bool met = true;
};

class FigureTable {
public:
    void add(const Figure &figure);
    // Prints the rows as a Markdown table on standard output.
    void print() const;
    const QList<Figure> &rows() const { return m_rows; }

private:
    QList<Figure> m_rows;
};

} // namespace bench
