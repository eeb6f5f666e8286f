#pragma once

#include <QString>

namespace legacy {

// The command form of the import:
//   Kelvora --import-legacy FILE [--pictures DIR] [--locale tr_TR] [--codepage 1254]
//           [--data-folder DIR] [--progress]
// It imports into the data folder start-up chose, prints the report and returns 0, or prints
// why it failed and returns non-zero. --progress writes "Kelvora progress: DONE/TOTAL" lines
// on the error output for a window.
class ImportCommand {
public:
    static constexpr int Failed = 1;
    static constexpr int Usage = 2;
    static constexpr int ReaderStopped = 3;

    // The command's values as given; an empty locale or code page is the default one.
    struct Arguments {
        QString file;
        QString pictures;
        QString locale;
        QString codePage;
        bool progress = false;
    };

    // Why the values cannot be used (an unknown locale or code page), or an empty text.
    static QString refusal(const Arguments &arguments);
    static int run(const Arguments &arguments);

    // The prefixes of the lines the command writes on its error output.
    static QString progressPrefix() { return QStringLiteral("Kelvora progress: "); }
    static QString failurePrefix() { return QStringLiteral("Kelvora: "); }
};

} // namespace legacy
