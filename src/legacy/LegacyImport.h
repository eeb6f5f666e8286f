#pragma once

#include "legacy/EstateTypes.h"
#include "legacy/ImportReport.h"
#include "legacy/LegacySource.h"

#include <QLocale>
#include <functional>
#include <optional>

namespace legacy {

struct ImportOptions {
    QString file;                  // shown in the report
    QString picturesFolder;        // the folder that holds the old Pictures folder; empty: copy no files
    std::optional<QLocale> locale; // how the old machine wrote amounts and dates; none: found from the texts
    bool skipBadRows = false;      // import the rest when rows cannot come in, instead of nothing
    bool checkOnly = false;        // read, check and report; write nothing
    EstateTypes types;             // the user's words for For Rent and For Sale
    // Copy the picture files into the Pictures folder; otherwise the report lists them
    // (pictureFiles) for whoever stores the rows elsewhere.
    bool copyPictureFiles = true;
};

// A picture file the records name, where it is in the old folder and its name in Kelvora.
struct PictureFile {
    QString source;
    QString name;
};

// Brings the listings, customers, picture records and report entries of an old database
// into Kelvora's database, which must hold no data yet. Keys are kept, so links and picture
// records stay as they were, and new keys continue after the highest old one.
// Exact or nothing: every row is read and checked, and written in a trial that is undone,
// before anything is kept; when any row cannot come in as it is, or the file cannot be read
// whole, nothing is written (unless the options say to import the rest). Everything is
// written in one transaction: a failure leaves the database as it was (and takes back the
// picture files it copied).
class LegacyImport {
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Throws LegacyError with the reason of a refusal or failure that no report can list
    // (an unreadable file, amounts that fit no format or several).
    static ImportReport run(LegacySource &source, const ImportOptions &options, const Progress &progress = {},
                            QList<PictureFile> *pictureFiles = nullptr);

    // Refuses a database that holds data already. Throws LegacyError.
    static void checkTargetIsEmpty();

    // The tables an old database must have.
    static const QStringList &tables();
};

} // namespace legacy
