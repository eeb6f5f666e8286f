#include "export/ListExport.h"

#include "shell/ArchiveFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

#include <cstdio>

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
    static const QRegularExpression needsQuotes(QStringLiteral("[\",\r\n]"));
    if (!text.contains(needsQuotes))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString plainText(const ExportCell &cell)
{
    return cell.amount ? cell.amount->toPlainString() : cell.text;
}

// A stored currency that is an ISO 4217 code gets a currency format; any other text is
// shown beside the number as typed.
bool isCurrencyCode(const QString &currency)
{
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    return code.match(currency).hasMatch();
}

QString styleFor(const QString &currency)
{
    return isCurrencyCode(currency) ? QStringLiteral("ce_") + currency : QStringLiteral("ce_number");
}

void writeNumberStyle(QXmlStreamWriter &xml, const QString &name, const QString &symbol)
{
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
    for (const auto &row : table.rows)
        for (const ExportCell &cell : row)
            if (cell.amount && isCurrencyCode(cell.currency))
                currencies.insert(cell.currency);
    QStringList sorted(currencies.begin(), currencies.end());
    sorted.sort();
    xml.writeStartElement(OfficeNs, QStringLiteral("automatic-styles"));
    writeNumberStyle(xml, QStringLiteral("N_number"), QString());
    writeCellStyle(xml, QStringLiteral("ce_number"), QStringLiteral("N_number"));
    for (const QString &currency : sorted) {
        writeNumberStyle(xml, QStringLiteral("N_") + currency, currency);
        writeCellStyle(xml, styleFor(currency), QStringLiteral("N_") + currency);
    }
    xml.writeEndElement();
}

void writeTextCell(QXmlStreamWriter &xml, const QString &text)
{
    xml.writeStartElement(TableNs, QStringLiteral("table-cell"));
    if (!text.isEmpty()) {
        xml.writeAttribute(OfficeNs, QStringLiteral("value-type"), QStringLiteral("string"));
        xml.writeTextElement(TextNs, QStringLiteral("p"), text);
    }
    xml.writeEndElement();
}

void writeAmountCell(QXmlStreamWriter &xml, const ExportCell &cell)
{
    xml.writeStartElement(TableNs, QStringLiteral("table-cell"));
    if (cell.amount) {
        const bool currency = isCurrencyCode(cell.currency);
        xml.writeAttribute(TableNs, QStringLiteral("style-name"), styleFor(cell.currency));
        xml.writeAttribute(OfficeNs, QStringLiteral("value-type"),
                           currency ? QStringLiteral("currency") : QStringLiteral("float"));
        if (currency)
            xml.writeAttribute(OfficeNs, QStringLiteral("currency"), cell.currency);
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
    xml.writeStartElement(TableNs, QStringLiteral("table-row"));
    for (const QString &header : table.headers)
        writeTextCell(xml, header);
    xml.writeEndElement();
    for (const auto &row : table.rows) {
        xml.writeStartElement(TableNs, QStringLiteral("table-row"));
        for (const ExportCell &cell : row) {
            if (cell.amount || !cell.currency.isEmpty())
                writeAmountCell(xml, cell);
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
    entry(QStringLiteral("/"), OdsMime);
    entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
    xml.writeEndDocument();
    return bytes;
}

} // namespace

const QString ListExport::FileFilter =
    QStringLiteral("OpenDocument Spreadsheet (*.ods);;Comma-separated values (*.csv)");

void ListExport::writeCsv(const QString &path, const ExportTable &table)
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString()));
    file.write("\xEF\xBB\xBF");
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        throw ExportError(QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString()));
}

void ListExport::writeOds(const QString &path, const ExportTable &table)
{
    const QString partial = path + QStringLiteral(".part");
    try {
        shell::ArchiveFile::write(partial, {{QStringLiteral("mimetype"), {}, OdsMime.toLatin1(), true},
                                            {QStringLiteral("content.xml"), {}, contentXml(table), false},
                                            {QStringLiteral("META-INF/manifest.xml"), {}, manifestXml(), false}});
    } catch (const shell::FileError &error) {
        QFile::remove(partial);
        throw ExportError(QStringLiteral("The file %1 cannot be written: %2").arg(path, error.message()));
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        throw ExportError(QStringLiteral("The file %1 cannot be written.").arg(path));
    }
}

void ListExport::write(const QString &path, const ExportTable &table)
{
    if (path.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive))
        writeOds(path, table);
    else
        writeCsv(path, table);
}

} // namespace listexport
