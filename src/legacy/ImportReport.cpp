/*
 * Turns the fields of an ImportReport into the text the command prints and the window shows. The
 * anonymous helpers build a headline from the outcome, one line per estate type, and titled
 * sections that vanish when their list is empty. text() joins them in a fixed order and switches
 * headings and wording between a written import and a check or refusal. table() and find() look up
 * per-table counts by name. rowsLeftOut() and problems() sum and phrase what keeps the file from
 * coming in whole, and the refusal headline embeds that phrase.
 */
#include "legacy/ImportReport.h"

namespace legacy {

namespace {

// An empty list adds nothing, so text() can pass every section without testing it first. For
// example, "Notes" with the lines a and b adds "\nNotes (2):\n  a\n  b\n", each line indented by
// two spaces.
void appendSection(QString &out, const QString &title, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    out += QStringLiteral("\n%1 (%2):\n").arg(title).arg(lines.size());
    for (const QString &line : lines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
}

// A count of 1 takes the singular. An empty shownAs means the word is kept unmapped, and a shownAs
// equal to the word drops the "shown as" part. For example, word X with 3 estates shown as For
// Rent gives "X": 3 estates, shown as For Rent.
QString typeLine(const ImportReport::Type &type)
{
    const QString estates =
        type.estates == 1 ? QStringLiteral("1 estate") : QStringLiteral("%1 estates").arg(type.estates);
    if (type.shownAs.isEmpty())
        return QStringLiteral("\"%1\": %2, kept as it is: neither For Rent nor For Sale, only Search finds them")
            .arg(type.word, estates);
    if (type.word == type.shownAs)
        return QStringLiteral("\"%1\": %2").arg(type.word, estates);
    return QStringLiteral("\"%1\": %2, shown as %3").arg(type.word, estates, type.shownAs);
}

QString headline(const ImportReport &report)
{
    // Imported and Checked return here. Refused breaks out to the final return, which also answers
    // any value outside the three.
    switch (report.outcome) {
    case ImportReport::Outcome::Imported:
        return QStringLiteral("Imported %1 (%2).").arg(report.file, report.kind);
    case ImportReport::Outcome::Checked:
        return QStringLiteral("Checked %1 (%2); nothing is written yet.").arg(report.file, report.kind);
    case ImportReport::Outcome::Refused:
        break;
    }
    return QStringLiteral("Nothing was imported from %1 (%2): %3. Kelvora's database is unchanged.")
        .arg(report.file, report.kind, report.problems());
}

} // namespace

// Searches by exact name and appends a zeroed Table when none matches, so callers can increment
// counts without checking first. The returned reference points into the QList, and a later append
// may invalidate it.
ImportReport::Table &ImportReport::table(const QString &name)
{
    for (Table &t : tables) {
        if (t.name == name)
            return t;
    }
    tables.append({name});
    return tables.last();
}

// Same exact-name search, but it never adds a table: an absent name gives nullptr.
const ImportReport::Table *ImportReport::find(const QString &name) const
{
    for (const Table &t : tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// Yields up to two phrases joined by ", and ", or an empty string when no row is left out and
// nothing failed to read. For example, 3 rows left out plus read errors give "3 of its rows cannot
// come in as they are, and the file could not be read whole".
QString ImportReport::problems() const
{
    QStringList parts;
    if (const qint64 rows = rowsLeftOut(); rows > 0)
        parts.append(rows == 1 ? QStringLiteral("1 of its rows cannot come in as it is")
                               : QStringLiteral("%1 of its rows cannot come in as they are").arg(rows));
    if (!readErrors.isEmpty())
        parts.append(QStringLiteral("the file could not be read whole"));
    return parts.join(QStringLiteral(", and "));
}

// Each table contributes max(read, declared) minus imported, so rows the reader never reached
// count too. For example, declared 100, read 98 and imported 95 add 5.
qint64 ImportReport::rowsLeftOut() const
{
    qint64 rows = 0;
    for (const Table &t : tables)
        rows += t.leftOut();
    return rows;
}

QString ImportReport::text() const
{
    // When nothing was written, the columns describe what would be imported and left out rather
    // than what was.
    const bool written = outcome == Outcome::Imported;
    QString out = headline(*this) + QStringLiteral("\n\n");
    if (!amounts.isEmpty())
        out += amounts + QStringLiteral("\n\n");
    // A negative width left-aligns the table name in 14 characters. The counts are right-aligned
    // in 9, so numbers line up under their headings.
    out += QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("Table"), -14)
               .arg(QStringLiteral("read"), 9)
               .arg(written ? QStringLiteral("imported") : QStringLiteral("to import"), 9)
               .arg(written ? QStringLiteral("skipped") : QStringLiteral("left out"), 9);
    for (const Table &t : tables)
        out += QStringLiteral("%1 %2 %3 %4\n").arg(t.name, -14).arg(t.read, 9).arg(t.imported, 9).arg(t.leftOut(), 9);

    appendSection(out, QStringLiteral("The file could not be read whole"), readErrors);
    appendSection(out, written ? QStringLiteral("Skipped rows") : QStringLiteral("Rows that cannot come in"), skipped);
    QStringList typeLines;
    for (const Type &type : types)
        typeLines.append(typeLine(type));
    appendSection(out, QStringLiteral("Estate types"), typeLines);
    // This preview is shown only when nothing was written: it tells what an import would produce.
    if (!written)
        appendSection(out, QStringLiteral("The first estates, as Kelvora will show them"), firstEstates);
    // Only the first date is tested; the last date is set together with it whenever a report entry
    // is counted.
    if (firstReportDate.isValid())
        out += QStringLiteral("\nReport entries from %1 to %2.\n")
                   .arg(firstReportDate.toString(Qt::ISODate), lastReportDate.toString(Qt::ISODate));
    appendSection(out, QStringLiteral("Notes"), notes);
    // Without a pictures folder, the copied, renamed and missing lists say nothing, so one fixed
    // line replaces them.
    if (picturesGiven) {
        out += QStringLiteral("\nPicture files %1: %2\n")
                   .arg(written ? QStringLiteral("copied") : QStringLiteral("to copy"))
                   .arg(copiedPictures);
        appendSection(out, QStringLiteral("Picture files stored under a new name"), renamedPictures);
        appendSection(out, QStringLiteral("Picture files missing"), missingPictures);
    } else {
        out += QStringLiteral("\nPicture files: none copied (no pictures folder was given).\n");
    }
    // Next keys are shown only after a written import. A refusal instead tells how to import the
    // rest and how many rows that run leaves out. A check gets neither line.
    if (written)
        out += QStringLiteral(
                   "\nNew estates will be numbered from %1, new customers from %2, new picture records from %3.\n")
                   .arg(nextEstateKey)
                   .arg(nextCustomerKey)
                   .arg(nextPictureKey);
    else if (outcome == Outcome::Refused)
        out += QStringLiteral("\nTo import the rest, leaving %1 rows out, import again with --skip-bad-rows (in the "
                              "window: Import the Rest).\n")
                   .arg(rowsLeftOut());
    return out;
}

} // namespace legacy
