#pragma once

#include "Doubles.h"
#include "ProgramFolder.h"

#include "shell/FileDialogs.h"
#include "app/MainForm.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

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

inline const QStringList &snapshotTables()
{
    static const QStringList tables{QStringLiteral("EMLAK"), QStringLiteral("MUSTERI"), QStringLiteral("MUSTERI_EMLAK"),
                                    QStringLiteral("RESIM"), QStringLiteral("REPORT")};
    return tables;
}

inline QString everyRowOf(const QString &table)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table);
}

inline QMap<QString, QByteArray> picturesIn(const QString &folder)
{
    QMap<QString, QByteArray> pictures;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        pictures.insert(name, readAll(dir.filePath(name)));
    return pictures;
}

inline Snapshot snapshot(testsupport::ProgramFolder &folder)
{
    Snapshot shot;
    for (const QString &table : snapshotTables())
        shot.tables.insert(table, folder.rows(everyRowOf(table)));
    shot.pictures = picturesIn(folder.picturesFolder());
    return shot;
}

// The same of any data folder, through a connection of its own that opens the database as the
// program does (a hot journal is rolled back); `integrity` gets what PRAGMA integrity_check says.
inline Snapshot snapshotOf(const QString &dataFolder, QString *integrity)
{
    Snapshot shot;
    const QString name = QStringLiteral("snapshot-of-folder");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        QUrl url = QUrl::fromLocalFile(QDir(dataFolder).filePath(QStringLiteral("DB/Kelvora.db")));
        url.setQuery(QStringLiteral("mode=rw"));
        db.setDatabaseName(url.toString(QUrl::FullyEncoded));
        const bool opened = db.open();
        QSqlQuery query(db);
        if (!opened || !query.exec(QStringLiteral("PRAGMA integrity_check")) || !query.next()) {
            *integrity = db.lastError().text() + query.lastError().text();
        } else {
            *integrity = query.value(0).toString();
            for (const QString &table : snapshotTables()) {
                QList<QVariantList> rows;
                query.exec(everyRowOf(table));
                while (query.next()) {
                    QVariantList row;
                    for (int i = 0; i < query.record().count(); ++i)
                        row.append(query.value(i));
                    rows.append(row);
                }
                shot.tables.insert(table, rows);
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    shot.pictures = picturesIn(QDir(dataFolder).filePath(QStringLiteral("Pictures")));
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

} // namespace backupfixtures
