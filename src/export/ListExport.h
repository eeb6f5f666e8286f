#pragma once

#include "shell/ExportTable.h"
#include "shell/FileError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace listexport {

// A list that cannot be written, in the program's own words.
using ExportError = shell::FileError;

using shell::ExportCell;
using shell::ExportTable;

// Writes a list for spreadsheet programs: CSV (RFC 4180: comma-separated, CRLF line ends,
// fields with commas, quotes or line breaks quoted; UTF-8 with a byte-order mark; a text
// that a spreadsheet would take for a formula, one beginning with =, +, -, @, a tab or a
// carriage return, gets a leading apostrophe) or OpenDocument Spreadsheet (text cells as
// typed, the estate's number a number, amounts as numbers with their currency as the cell's
// format). A file is written whole or not at all; an existing one stays as it was when
// writing fails. Throws listexport::ExportError.
class ListExport {
public:
    static QByteArray csvBytes(const ExportTable &table);
    static void writeCsv(const QString &path, const ExportTable &table);
    static void writeOds(const QString &path, const ExportTable &table);
    // By the file's suffix: ".ods" or else CSV.
    static void write(const QString &path, const ExportTable &table);

    static const QString FileFilter;
};

} // namespace listexport
