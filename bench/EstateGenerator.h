#pragma once

#include <QString>
#include <QtGlobal>

// Fills a prepared Kelvora database with made-up listings for benchmarks: estates with a
// customer and a link row each, picture records, and report entries. The same options give
// the same rows on every run.
struct GeneratorOptions {
    int estates = 100000;
    quint64 randomStart = 20240601; // fixed random start: same start, same rows
    int reportEntriesPerTenEstates = 2;
    int busyMonthEntries = 0; // extra report entries, all closed in BusyMonth
};

// The month the busy-month entries fall in.
constexpr int BusyMonthYear = 2024;
constexpr int BusyMonth = 6;

struct GeneratedCounts {
    qint64 estates = 0;
    qint64 customers = 0;
    qint64 pictures = 0;
    qint64 reportEntries = 0;
};

class EstateGenerator {
public:
    // Creates `databaseFile` from the program's schema (it must not exist yet) and fills it.
    // Returns false with `error` set on failure.
    static bool createFilled(const QString &databaseFile, const GeneratorOptions &options, GeneratedCounts *counts,
                             QString *error);
    // Fills an existing, prepared database file in one transaction.
    static bool fill(const QString &databaseFile, const GeneratorOptions &options, GeneratedCounts *counts,
                     QString *error);
};
