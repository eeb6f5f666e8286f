/*
 * Writes an ExportTable either as UTF-8 CSV or as a minimal OpenDocument spreadsheet, chosen by
 * the file's extension. The CSV path flattens each cell to text and quotes where needed. The ODS
 * path builds content.xml with one sheet named Estates, one automatic cell style per currency code
 * found, and typed cells for amounts and whole numbers, adds a manifest, and packs them into an
 * archive file.
 */
#include "export/ListExport.h"

#include "shell/ArchiveFile.h"
#include "shell/WholeFile.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

namespace listexport {

namespace {

const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString TextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString StyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString NumberNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0");
const QString ManifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString OdsMime = QStringLiteral("application/vnd.oasis.opendocument.spreadsheet");

QString csvField(const QString &text)
{
    // Quoting is needed only for a quote, comma, CR or LF; inner quotes are doubled, so He said
    // "hi" becomes "He said ""hi""".
    static const QRegularExpression needsQuotes(QStringLiteral("[\",\r\n]"));
    if (!text.contains(needsQuotes))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A spreadsheet program reads a cell that begins with one of these as a formula (or, for a
// tab or carriage return, as such a cell after it strips them); a leading apostrophe makes
// it show the text as it is.
QString textForSpreadsheet(const QString &text)
{
    // Only the first character is tested; an empty text passes unchanged.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString plainText(const ExportCell &cell)
{
    // Amounts go out as their plain number; every other cell, keys included, goes through the
    // formula guard.
    return cell.amount ? cell.amount->toPlainString() : textForSpreadsheet(cell.text);
}

// A stored currency that is an ISO 4217 code gets a currency format; any other text is
// shown beside the number as typed.
bool isCurrencyCode(const QString &currency)
{
    // Exactly three uppercase ASCII letters: EUR matches, eur or US$ does not.
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    return code.match(currency).hasMatch();
}

QString styleFor(const QString &currency)
{
    // EUR gets the cell style ce_EUR; every other currency text, an empty one included, shares
    // ce_number.
    return isCurrencyCode(currency) ? QStringLiteral("ce_") + currency : QStringLiteral("ce_number");
}

void writeNumberStyle(QXmlStreamWriter &xml, const QString &name, const QString &symbol)
{
    // An empty symbol gives a plain number-style, otherwise a currency-style with a space and then
    // the symbol after the number; both show two decimals and group thousands.
    xml.writeStartElement(NumberNs,
                          symbol.isEmpty() ? QStringLiteral("number-style") : QStringLiteral("currency-style"));
    xml.writeAttribute(StyleNs, QStringLiteral("name"), name);
    xml.writeStartElement(NumberNs, QStringLiteral("number"));
    xml.writeAttribute(NumberNs, QStringLiteral("decimal-places"), QStringLiteral("2"));
    xml.writeAttribute(NumberNs, QStringLiteral("min-integer-digits"), QStringLiteral("1"));
    xml.writeAttribute(NumberNs, QStringLiteral("grouping"), QStringLiteral("true"));
    xml.writeEndElement();
    if (!symbol.isEmpty()) {
        xml.writeTextElement(NumberNs, QStringLiteral("text"), QStringLiteral(" "));
        xml.writeTextElement(NumberNs, QStringLiteral("currency-symbol"), symbol);
    }
    xml.writeEndElement();
}

void writeCellStyle(QXmlStreamWriter &xml, const QString &name, const QString &dataStyle)
{
    xml.writeStartElement(StyleNs, QStringLiteral("style"));
    xml.writeAttribute(StyleNs, QStringLiteral("name"), name);
    xml.writeAttribute(StyleNs, QStringLiteral("family"), QStringLiteral("table-cell"));
    xml.writeAttribute(StyleNs, QStringLiteral("data-style-name"), dataStyle);
    xml.writeEndElement();
}

void writeStyles(QXmlStreamWriter &xml, const ExportTable &table)
{
    QSet<QString> currencies;
    // Only currency codes on cells that hold an amount get a style of their own; sorting makes the
    // style order the same on every run.
    for (const auto &row : table.rows)
        for (const ExportCell &cell : row)
            if (cell.amount && isCurrencyCode(cell.currency))
                currencies.insert(cell.currency);
    QStringList sorted(currencies.begin(), currencies.end());
    sorted.sort();
    xml.writeStartElement(OfficeNs, QStringLiteral("automatic-styles"));
    // N_number and ce_number are always written, since amounts without a code refer to ce_number.
    writeNumberStyle(xml, QStringLiteral("N_number"), QString());
    writeCellStyle(xml, QStringLiteral("ce_number"), QStringLiteral("N_number"));
    for (const QString &currency : sorted) {
        writeNumberStyle(xml, QStringLiteral("N_") + currency, currency);
        writeCellStyle(xml, styleFor(currency), QStringLiteral("N_") + currency);
    }
    xml.writeEndElement();
}

// A paragraph's text as a spreadsheet shows it: line breaks, tabs and runs of spaces are
// elements of their own (the file's own white space collapses); control characters that XML
// cannot hold are shown as their pictures (U+2401…).
void writeParagraph(QXmlStreamWriter &xml, const QString &text)
{
    xml.writeStartElement(TextNs, QStringLiteral("p"));
    QString run;
    const auto flush = [&] {
        xml.writeCharacters(run);
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // CR LF counts as one break; a lone CR or a lone LF is one break each.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            flush();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            xml.writeEmptyElement(TextNs, QStringLiteral("line-break"));
        } else if (c == QLatin1Char('\t')) {
            flush();
            xml.writeEmptyElement(TextNs, QStringLiteral("tab"));
        } else if (c == QLatin1Char(' ')) {
            // For "a  b": at the first space spaces=2, so "a" is flushed, <text:s c="2"/> is
            // written and i moves past the second space. A single space stays in the run only
            // between text and a following character; a leading one, one after a tab or break, or
            // a last one becomes text:s c=1.
            qsizetype spaces = 1;
            while (i + spaces < text.size() && text.at(i + spaces) == QLatin1Char(' '))
                ++spaces;
            const bool between = spaces == 1 && !run.isEmpty() && i + 1 < text.size();
            if (between) {
                run += c;
            } else {
                flush();
                xml.writeEmptyElement(TextNs, QStringLiteral("s"));
                xml.writeAttribute(TextNs, QStringLiteral("c"), QString::number(spaces));
            }
            // Skips the rest of the spaces; the loop's ++i then moves past the last one.
            i += spaces - 1;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            run += QChar(c.unicode() == 0x7f ? 0x2421 : 0x2400 + c.unicode());
        } else {
            run += c;
        }
    }
    flush();
    xml.writeEndElement();
}

void writeTextCell(QXmlStreamWriter &xml, const QString &text)
{
    xml.writeStartElement(TableNs, QStringLiteral("table-cell"));
    // An empty text writes an empty cell with no value type.
    if (!text.isEmpty()) {
        xml.writeAttribute(OfficeNs, QStringLiteral("value-type"), QStringLiteral("string"));
        writeParagraph(xml, text);
    }
    xml.writeEndElement();
}

// A whole number (an estate's number) is a number cell; anything else in it stays text.
void writeNumberCell(QXmlStreamWriter &xml, const QString &text)
{
    // At most 18 digits, so the value always fits in a 64-bit integer; a leading minus is allowed.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!wholeNumber.match(text).hasMatch()) {
        writeTextCell(xml, text);
        return;
    }
    xml.writeStartElement(TableNs, QStringLiteral("table-cell"));
    xml.writeAttribute(OfficeNs, QStringLiteral("value-type"), QStringLiteral("float"));
    xml.writeAttribute(OfficeNs, QStringLiteral("value"), text);
    xml.writeTextElement(TextNs, QStringLiteral("p"), text);
    xml.writeEndElement();
}

void writeAmountCell(QXmlStreamWriter &xml, const ExportCell &cell)
{
    xml.writeStartElement(TableNs, QStringLiteral("table-cell"));
    // A cell with a currency but no amount still ends here, as an empty table-cell, because
    // contentXml routes it to this writer.
    if (cell.amount) {
        const bool currency = isCurrencyCode(cell.currency);
        xml.writeAttribute(TableNs, QStringLiteral("style-name"), styleFor(cell.currency));
        xml.writeAttribute(OfficeNs, QStringLiteral("value-type"),
                           currency ? QStringLiteral("currency") : QStringLiteral("float"));
        if (currency)
            xml.writeAttribute(OfficeNs, QStringLiteral("currency"), cell.currency);
        // The value attribute and the shown paragraph both carry the plain number; the style
        // decides how it looks.
        xml.writeAttribute(OfficeNs, QStringLiteral("value"), cell.amount->toPlainString());
        xml.writeTextElement(TextNs, QStringLiteral("p"), cell.amount->toPlainString());
    }
    xml.writeEndElement();
}

QByteArray contentXml(const ExportTable &table)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    // Namespaces are declared before the root element, so the writer uses these prefixes for every
    // element below it.
    xml.writeNamespace(OfficeNs, QStringLiteral("office"));
    xml.writeNamespace(TableNs, QStringLiteral("table"));
    xml.writeNamespace(TextNs, QStringLiteral("text"));
    xml.writeNamespace(StyleNs, QStringLiteral("style"));
    xml.writeNamespace(NumberNs, QStringLiteral("number"));
    xml.writeStartElement(OfficeNs, QStringLiteral("document-content"));
    xml.writeAttribute(OfficeNs, QStringLiteral("version"), QStringLiteral("1.2"));
    writeStyles(xml, table);
    xml.writeStartElement(OfficeNs, QStringLiteral("body"));
    xml.writeStartElement(OfficeNs, QStringLiteral("spreadsheet"));
    xml.writeStartElement(TableNs, QStringLiteral("table"));
    xml.writeAttribute(TableNs, QStringLiteral("name"), QStringLiteral("Estates"));
    // The header row is text cells, one per header.
    xml.writeStartElement(TableNs, QStringLiteral("table-row"));
    for (const QString &header : table.headers)
        writeTextCell(xml, header);
    xml.writeEndElement();
    for (const auto &row : table.rows) {
        xml.writeStartElement(TableNs, QStringLiteral("table-row"));
        for (const ExportCell &cell : row) {
            // An amount or a named currency goes to the amount writer before the number flag is
            // looked at.
            if (cell.amount || !cell.currency.isEmpty())
                writeAmountCell(xml, cell);
            else if (cell.number)
                writeNumberCell(xml, cell.text);
            else
                writeTextCell(xml, cell.text);
        }
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return bytes;
}

QByteArray manifestXml()
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(ManifestNs, QStringLiteral("manifest"));
    xml.writeStartElement(ManifestNs, QStringLiteral("manifest"));
    xml.writeAttribute(ManifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
    auto entry = [&](const QString &path, const QString &type) {
        xml.writeStartElement(ManifestNs, QStringLiteral("file-entry"));
        xml.writeAttribute(ManifestNs, QStringLiteral("full-path"), path);
        xml.writeAttribute(ManifestNs, QStringLiteral("media-type"), type);
        xml.writeEndElement();
    };
    // The manifest lists the package root with the spreadsheet MIME type, and content.xml; the
    // mimetype entry itself is not listed.
    entry(QStringLiteral("/"), OdsMime);
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    xml.writeEndDocument();
    return bytes;
}

} // namespace

const QString ListExport::FileFilter =
    QStringLiteral("OpenDocument Spreadsheet (*.ods);;Comma-separated values (*.csv)");

QByteArray ListExport::csvBytes(const ExportTable &table)
{
    QStringList lines;
    QStringList fields;
    for (const QString &header : table.headers)
        fields.append(csvField(header));
    lines.append(fields.join(QLatin1Char(',')));
    for (const auto &row : table.rows) {
        fields.clear();
        for (const ExportCell &cell : row)
            fields.append(csvField(plainText(cell)));
        lines.append(fields.join(QLatin1Char(',')));
    }
    // Output starts with the UTF-8 byte order mark and ends every line, the last included, with CR
    // LF; headers are quoted but not formula-guarded.
    return QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void ListExport::writeCsv(const QString &path, const ExportTable &table)
{
    shell::WholeFile::write(path, csvBytes(table));
}

void ListExport::writeOds(const QString &path, const ExportTable &table)
{
    shell::WholeFile file(path);
    // The file is created before the archive is written, and commit() runs only when writing
    // succeeded.
    file.create();
    try {
        // mimetype comes first, as the OpenDocument package layout requires, and is the only entry
        // whose last field is true.
        shell::ArchiveFile::write(file, {{QStringLiteral("mimetype"), {}, OdsMime.toLatin1(), true},
                                         {QStringLiteral("content.xml"), {}, contentXml(table), false},
                                         {QStringLiteral("META-INF/manifest.xml"), {}, manifestXml(), false}});
    } catch (const shell::FileError &error) {
        // On a FileError the file's own write state is checked before the failure is rethrown as
        // an ExportError naming the path.
        file.checkWrites();
        throw ExportError(QStringLiteral("The file %1 cannot be written: %2").arg(path, error.message()));
    }
    file.commit();
}

void ListExport::write(const QString &path, const ExportTable &table)
{
    // The extension is compared case-insensitively, so .ODS also writes a spreadsheet; any other
    // name, one with no extension included, gets CSV.
    if (path.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive))
        writeOds(path, table);
    else
        writeCsv(path, table);
}

} // namespace listexport
