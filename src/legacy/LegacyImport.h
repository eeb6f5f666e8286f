#pragma once

#include "legacy/ImportReport.h"
#include "legacy/LegacySource.h"

#include <QLocale>
#include <functional>

namespace legacy {

struct ImportOptions {
    QString file;           // shown in the report
    QString picturesFolder; // the folder that holds the old Pictures folder; empty: copy no files
    QLocale locale;         // how the old machine wrote amounts and dates
};

// Brings the listings, customers, picture records and report entries of an old database
// into Kelvora's database, which must hold no data yet. Keys are kept, so links and picture
// records stay as they were, and new keys continue after the highest old one. Everything
// is written in one transaction: a failure leaves the database as it was (and takes back
// the picture files it copied).
class LegacyImport {
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Throws LegacyError with the reason of a refusal or failure.
    static ImportReport run(LegacySource &source, const ImportOptions &options, const Progress &progress = {});

    // Refuses a database that holds data already. Throws LegacyError.
    static void checkTargetIsEmpty();

    // The tables an old database must have.
    static const QStringList &tables();
};

} // namespace legacy
