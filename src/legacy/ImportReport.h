#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace legacy {

// What an import did, table by table, row by row where a row needs a word.
struct ImportReport {
    struct Table {
        QString name;
        qint64 read = 0;
        qint64 imported = 0;
        qint64 skipped() const { return read - imported; }
    };

    QString file;
    QString kind; // "Access 2000-2003"
    QList<Table> tables;
    QStringList skipped;         // each skipped row with its reason
    QStringList notes;           // rows imported as they are, worth a word
    QStringList missingPictures; // picture files named by a record but not found
    QStringList renamedPictures; // picture files stored under a new name
    qint64 copiedPictures = 0;
    bool picturesGiven = false;
    qint64 nextEstateKey = 1;
    qint64 nextCustomerKey = 1;
    qint64 nextPictureKey = 1;

    Table &table(const QString &name);
    const Table *find(const QString &name) const;
    // The report as the command prints it and the window shows it.
    QString text() const;
};

} // namespace legacy
