#pragma once

#include "Doubles.h"
#include "ProgramFolder.h"

#include "shell/FileDialogs.h"
#include "shell/MainForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace backupfixtures {

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// Everything a restore must bring back: every row of every table, and every picture file's bytes.
struct Snapshot {
    QMap<QString, QList<QVariantList>> tables;
    QMap<QString, QByteArray> pictures;
    bool operator==(const Snapshot &) const = default;
};

inline Snapshot snapshot(testsupport::ProgramFolder &folder)
{
    Snapshot shot;
    for (const char *table : {"EMLAK", "MUSTERI", "MUSTERI_EMLAK", "RESIM", "REPORT"})
        shot.tables.insert(QLatin1String(table),
                           folder.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))));
    const QDir pictures(folder.picturesFolder());
    for (const QString &name : pictures.entryList(QDir::Files | QDir::Hidden))
        shot.pictures.insert(name, readAll(pictures.filePath(name)));
    return shot;
}

// Two listings with pictures (one with Turkish letters in its name), a closed listing.
inline void arrangeAgency(testsupport::ProgramFolder &folder)
{
    testsupport::EstateRow flat;
    flat.type = QStringLiteral("For Rent");
    flat.address = QStringLiteral("Gül Sokak 7");
    flat.city = QStringLiteral("Şişli");
    flat.state = QStringLiteral("İstanbul");
    flat.price = store::Money::fromUnits(12500).toColumn();
    flat.currency = QStringLiteral("TRY");
    const qint64 first = folder.addListing(flat);
    const qint64 second = folder.addListing();
    folder.addReportEntry(QDate(2026, 11, 3), QStringLiteral("For Sale"), store::Money::fromUnits(90000));
    folder.addPictureRecord(first, QStringLiteral("salon ğüş.jpg"));
    folder.addPictureRecord(second, QStringLiteral("house1.jpg"));
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(char((i * 7919) % 251));
    writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("salon ğüş.jpg")), bytes);
    writeAll(QDir(folder.picturesFolder()).filePath(QStringLiteral("house1.jpg")), QByteArray("\xff\xd8 not much", 11));
}

// Answers the file dialogs with fixed paths.
struct ChosenFiles {
    explicit ChosenFiles(const QString &file)
    {
        shell::FileDialogs::setChooser(
            [file](shell::FileDialogs::Purpose, const QString &, const QString &, const QString &) { return file; });
    }
    ~ChosenFiles() { shell::FileDialogs::setChooser({}); }
};

inline void choose(MainForm &window, const char *item)
{
    QAction *action = window.findChild<QAction *>(QLatin1String(item));
    if (!action)
        qFatal("menu item %s is missing", item);
    action->trigger();
}

} // namespace backupfixtures
