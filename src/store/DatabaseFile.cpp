/*
 * Opens an existing database file on a read-only SQLite connection of its own and runs the store's
 * checks and reads through it. The connection name is built from the object's address, so it is
 * unique among live objects. Every query goes through read(), which throws StoreError naming the
 * file when execution fails. firstValue() turns a one-row result into its first value. The
 * destructor closes the connection and removes it.
 */
#include "store/DatabaseFile.h"

#include "store/Database.h"
#include "store/StoreError.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

namespace store {

namespace {

// holdsProgramTables() returns false when any one of these names is missing from the file's
// schema.
const QStringList ProgramTables = {QStringLiteral("EMLAK"), QStringLiteral("MUSTERI"), QStringLiteral("MUSTERI_EMLAK"),
                                   QStringLiteral("RESIM"), QStringLiteral("REPORT")};

} // namespace

DatabaseFile::DatabaseFile(const QString &path)
    : m_path(path)
    , m_connection(QStringLiteral("kelvora-file-%1").arg(quintptr(this)))
{
    if (!QFileInfo::exists(path))
        throw StoreError(QStringLiteral("There is no database file at %1.").arg(path));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    // The query part is read as an open option only because the name is opened as a URI; mode=ro
    // together with the read-only flag keeps this connection from writing the file.
    url.setQuery(QStringLiteral("mode=ro"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    if (!db.open()) {
        const QString cause = Database::errorText(db.lastError());
        // The local handle is dropped before removeDatabase(), because Qt removes a connection
        // cleanly only when no QSqlDatabase copy of it is still held.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw StoreError(QStringLiteral("The database file %1 cannot be read: %2").arg(path, cause));
    }
}

DatabaseFile::~DatabaseFile()
{
    {
        // The inner block ends this handle before removeDatabase() runs, for the same reason as in
        // the constructor.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlQuery DatabaseFile::read(const QString &sql) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw StoreError(QStringLiteral("The database file %1 cannot be read: %2")
                             .arg(m_path, Database::errorText(query.lastError())));
    return query;
}

namespace {

QVariant firstValue(QSqlQuery query, const QString &path)
{
    // A result with no row throws StoreError instead of giving back a null QVariant.
    if (!query.next())
        throw StoreError(QStringLiteral("The database file %1 cannot be read: %2")
                             .arg(path, Database::errorText(query.lastError())));
    return query.value(0);
}

} // namespace

QString DatabaseFile::integrity() const
{
    return firstValue(read(QStringLiteral("PRAGMA integrity_check")), m_path).toString();
}

int DatabaseFile::schemaVersion() const
{
    return firstValue(read(QStringLiteral("PRAGMA user_version")), m_path).toInt();
}

bool DatabaseFile::holdsProgramTables() const
{
    QSqlQuery tables = read(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"));
    QStringList names;
    while (tables.next())
        names.append(tables.value(0).toString());
    for (const QString &table : ProgramTables) {
        if (!names.contains(table))
            return false;
    }
    return true;
}

qint64 DatabaseFile::rowCount(const QString &table) const
{
    return firstValue(read(QStringLiteral("SELECT count(*) FROM ") + quoteName(table)), m_path).toLongLong();
}

} // namespace store
