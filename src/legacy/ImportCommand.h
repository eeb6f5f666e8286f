#pragma once

#include <QStringList>

namespace legacy {

// The command form of the import:
//   Kelvora --import-legacy FILE [--pictures DIR] [--locale tr_TR] [--codepage 1254]
//           [--data-folder DIR] [--progress]
// It prints the report and returns 0, or prints why it failed and returns non-zero.
// --data-folder names the folder holding DB/ and Pictures/ (the program's by default);
// --progress writes "Kelvora progress: DONE/TOTAL" lines on the error output for a window.
class ImportCommand {
public:
    static constexpr int Failed = 1;
    static constexpr int Usage = 2;
    static constexpr int ReaderStopped = 3;

    static bool isRequested(int argc, char **argv);
    static int run(const QStringList &arguments);

    // The prefixes of the lines the command writes on its error output.
    static QString progressPrefix() { return QStringLiteral("Kelvora progress: "); }
    static QString failurePrefix() { return QStringLiteral("Kelvora: "); }
};

} // namespace legacy
