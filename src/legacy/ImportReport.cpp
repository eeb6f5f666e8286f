#include "legacy/ImportReport.h"

namespace legacy {

namespace {

void appendSection(QString &out, const QString &title, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    out += QStringLiteral("\n%1 (%2):\n").arg(title).arg(lines.size());
    for (const QString &line : lines)
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
}

} // namespace

ImportReport::Table &ImportReport::table(const QString &name)
{
    for (Table &t : tables) {
        if (t.name == name)
            return t;
    }
    tables.append({name});
    return tables.last();
}

const ImportReport::Table *ImportReport::find(const QString &name) const
{
    for (const Table &t : tables) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

QString ImportReport::text() const
{
    QString out = QStringLiteral("Imported %1 (%2).\n\n").arg(file, kind);
    out += QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("Table"), -14)
               .arg(QStringLiteral("read"), 9)
               .arg(QStringLiteral("imported"), 9)
               .arg(QStringLiteral("skipped"), 9);
    for (const Table &t : tables)
        out += QStringLiteral("%1 %2 %3 %4\n").arg(t.name, -14).arg(t.read, 9).arg(t.imported, 9).arg(t.skipped(), 9);

    appendSection(out, QStringLiteral("Skipped rows"), skipped);
    appendSection(out, QStringLiteral("Notes"), notes);
    if (picturesGiven) {
        out += QStringLiteral("\nPicture files copied: %1\n").arg(copiedPictures);
        appendSection(out, QStringLiteral("Picture files stored under a new name"), renamedPictures);
        appendSection(out, QStringLiteral("Picture files missing"), missingPictures);
    } else {
        out += QStringLiteral("\nPicture files: none copied (no pictures folder was given).\n");
    }
    out +=
        QStringLiteral("\nNew estates will be numbered from %1, new customers from %2, new picture records from %3.\n")
            .arg(nextEstateKey)
            .arg(nextCustomerKey)
            .arg(nextPictureKey);
    return out;
}

} // namespace legacy
