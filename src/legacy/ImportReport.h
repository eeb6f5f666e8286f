#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace legacy {

// What an import found and did, table by table, row by row where a row needs a word.
struct ImportReport {
    enum class Outcome {
        Imported, // the rows are in Kelvora's database
        Checked,  // read and checked only (--check): nothing written
        Refused,  // rows cannot come in as they are: nothing written
    };

    struct Table {
        QString name;
        qint64 read = 0;
        qint64 imported = 0; // or, when nothing is written, the rows that would be
        qint64 declared = 0; // the rows the old table says it holds
        qint64 skipped() const { return read - imported; }
        // Rows that do not come in, those that could not be read included.
        qint64 leftOut() const { return qMax(read, declared) - imported; }
    };

    // An estate type word of the old file and what it becomes.
    struct Type {
        QString word;
        qint64 estates = 0;
        QString shownAs; // For Rent, For Sale, or empty: kept as it is
    };

    Outcome outcome = Outcome::Imported;
    QString file;
    QString kind;    // "Access 2000-2003"
    QString target;  // where the rows go: the database file or the server
    QString amounts; // how amounts written as texts were read
    QList<Table> tables;
    QStringList readErrors;      // what the reader could not read
    QStringList skipped;         // each row that cannot be imported, with its reason
    QStringList notes;           // rows imported as they are, worth a word
    QStringList missingPictures; // picture files named by a record but not found
    QStringList renamedPictures; // picture files stored under a new name
    QList<Type> types;
    QStringList firstEstates; // the first estates as Kelvora will show them
    QDate firstReportDate;
    QDate lastReportDate;
    qint64 copiedPictures = 0;
    bool picturesGiven = false;
    qint64 nextEstateKey = 1;
    qint64 nextCustomerKey = 1;
    qint64 nextPictureKey = 1;

    Table &table(const QString &name);
    const Table *find(const QString &name) const;
    // The rows of the old file that do not come in (unreadable rows included).
    qint64 rowsLeftOut() const;
    bool hasProblems() const { return !readErrors.isEmpty() || !skipped.isEmpty(); }
    // What keeps the file from coming in whole, in words ("3 of its rows cannot come in as they are").
    QString problems() const;
    // The report as the command prints it and the window shows it.
    QString text() const;
};

} // namespace legacy
