#pragma once

#include <QSqlQuery>
#include <QString>

namespace store {

// A database file other than the program's, read through a read-only connection of its own:
// the copy a backup checks, the desk's file that moves onto a server.
class DatabaseFile {
public:
    // Throws StoreError naming the file when there is none or it cannot be opened.
    explicit DatabaseFile(const QString &path);
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile &) = delete;
    DatabaseFile &operator=(const DatabaseFile &) = delete;

    const QString &path() const { return m_path; }

    // The engine's check of the whole file: "ok", or what is damaged.
    QString integrity() const;
    // The version of the program's data the file holds (PRAGMA user_version).
    int schemaVersion() const;
    // True when the file has every table of the program's data.
    bool holdsProgramTables() const;
    // The rows of one of the program's own tables (never an outside name).
    qint64 rowCount(const QString &table) const;

    // Runs one of the store's own reads on the file, forward only. Throws StoreError.
    QSqlQuery read(const QString &sql) const;

private:
    QString m_path;
    QString m_connection;
};

} // namespace store
