#pragma once

#include "store/ServerAddress.h"

#include <QString>
#include <optional>

namespace legacy {

// The command form of the import:
//   Kelvora --import-legacy FILE [--pictures DIR] [--locale tr_TR] [--codepage 1254]
//           [--type-map "WORD=For Rent,WORD=For Sale"] [--skip-bad-rows] [--check]
//           [--data-folder DIR] [--progress]
// It imports into the data folder start-up chose (or the desk's server), prints the report and
// returns 0; when rows cannot come in as they are it prints the report, writes nothing and
// returns 1, as it does with the reason of any other failure. --progress writes
// "Kelvora progress: DONE/TOTAL" lines on the error output for a window, and at the end what
// the window offers: the rows left out and the estate types found.
class ImportCommand {
public:
    static constexpr int Failed = 1;
    static constexpr int Usage = 2;
    // A reader that crashed or stalled on a damaged file is a failure like any other.
    static constexpr int ReaderStopped = Failed;

    // The command's values as given; an empty locale is found from the file's texts, an empty
    // code page is the default one.
    struct Arguments {
        QString file;
        QString pictures;
        QString locale;
        QString codePage;
        bool progress = false;
        QString typeMap;
        bool skipBadRows = false;
        bool check = false;
        std::optional<store::ServerAddress> server; // the desk's server, when it uses one
    };

    // Why the values cannot be used (an unknown locale or code page), or an empty text.
    static QString refusal(const Arguments &arguments);
    static int run(const Arguments &arguments);

    // The prefixes of the lines the command writes on its error output.
    static QString progressPrefix() { return QStringLiteral("Kelvora progress: "); }
    static QString failurePrefix() { return QStringLiteral("Kelvora: "); }
    // "Kelvora left out: ROWS" when rows cannot come in as they are.
    static QString leftOutPrefix() { return QStringLiteral("Kelvora left out: "); }
    // "Kelvora type: ESTATES|SHOWN AS|WORD" for each estate type word of the file.
    static QString typePrefix() { return QStringLiteral("Kelvora type: "); }
};

} // namespace legacy
