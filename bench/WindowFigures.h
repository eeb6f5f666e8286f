#pragma once

#include "BenchSupport.h"

#include <QString>

namespace bench {

// What every part of the window benchmark works on: a generated database in a program folder
// of its own, the program's store opened on it, and a raw connection to the same file.
struct BenchContext {
    QString size; // "100k", "1M"
    qint64 estates = 0;
    QString programFolder; // holds DB/Kelvora.db and Pictures/
    QString databaseFile;
    RawDatabase *raw = nullptr;
    CountingMessages *messages = nullptr;
    int runs = 7;
};

// Each part opens its windows as a user would and adds its rows to the table.
void measureRecordBars(const BenchContext &context, FigureTable &table);     // RecordBarFigures.cpp
void measureEditRecord(const BenchContext &context, FigureTable &table);     // EditRecordFigures.cpp
void measureCustomerPicker(const BenchContext &context, FigureTable &table); // PickerFigures.cpp
void measureReportPage(const BenchContext &context, FigureTable &table);     // ReportPageFigures.cpp
void measureSearch(const BenchContext &context, FigureTable &table);         // SearchFigures.cpp
// A wish's listings and a listing's prospects, beside 10,000 open wishes it adds.
void measureProspects(const BenchContext &context, FigureTable &table); // ProspectFigures.cpp
// The window program's start on a day's first start and a later one, and saves beside the
// daily backup.
void measureStart(const BenchContext &context, FigureTable &table); // StartFigures.cpp
// The searches on a server database that holds the same estates; `rawConnection` is a QPSQL
// connection of the benchmark's own to it.
void measureSearchOnServer(const BenchContext &context, const QString &rawConnection, FigureTable &table);

} // namespace bench
