#include "store/Database.h"

#include "shell/Paths.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

namespace store {

namespace {

const QString ConnectionName = QStringLiteral("kelvora");
bool pendingTransaction = false;

QString &openedPath()
{
    static QString path;
    return path;
}

QString uriFor(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    return url.toString(QUrl::FullyEncoded);
}

void runPragma(QSqlDatabase &db, const QString &pragma)
{
    QSqlQuery q(db);
    if (!q.exec(pragma))
        throw StoreError(Database::errorText(q.lastError()));
}

} // namespace

QString Database::errorText(const QSqlError &error)
{
    const QString engine = error.databaseText().trimmed();
    return engine.isEmpty() ? error.text().trimmed() : engine;
}

QSqlDatabase Database::connection()
{
    const QString path = shell::Paths::databaseFile();
    if (QSqlDatabase::contains(ConnectionName)) {
        if (openedPath() == path && QFileInfo::exists(path)) {
            QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
            if (db.isOpen())
                return db;
        }
        close();
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(uriFor(path));
    if (!db.open()) {
        const QString message = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionName);
        throw StoreError(message);
    }
    openedPath() = path;
    try {
        runPragma(db, QStringLiteral("PRAGMA synchronous = FULL"));
        // Fails here, not later, on a file that is no database.
        runPragma(db, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    } catch (const StoreError &) {
        db = QSqlDatabase();
        close();
        throw;
    }
    return db;
}

void Database::close()
{
    pendingTransaction = false;
    openedPath().clear();
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(errorText(query.lastError()));
    for (const QVariant &value : values) {
        // Half of a surrogate pair would reach the file as bytes that are no UTF-8 at all.
        if (value.typeId() == QMetaType::QString && !value.toString().isValidUtf16())
            throw StoreError(QStringLiteral("A text holds an incomplete character and cannot be stored."));
        query.addBindValue(value);
    }
    if (!query.exec())
        throw StoreError(errorText(query.lastError()));
    return query;
}

bool Database::hasRows(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    return query.next();
}

void Database::begin()
{
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw StoreError(errorText(query.lastError()));
    pendingTransaction = true;
}

void Database::commit()
{
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("COMMIT")))
        throw StoreError(errorText(query.lastError()));
    pendingTransaction = false;
}

void Database::rollback()
{
    QSqlQuery query(connection());
    const bool ok = query.exec(QStringLiteral("ROLLBACK"));
    pendingTransaction = false;
    if (!ok)
        throw StoreError(errorText(query.lastError()));
}

bool Database::inTransaction()
{
    return pendingTransaction;
}

void Database::rollbackIfPending()
{
    if (!pendingTransaction)
        return;
    try {
        rollback();
    } catch (const StoreError &) {
        // The engine has already undone the transaction when it cannot roll it back.
    }
}

QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace store
