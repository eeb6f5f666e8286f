#include "store/Database.h"

#include "store/FaultWords.h"
#include "store/Schema.h"
#include "store/ServerSchema.h"
#include "store/ServerSearchKeys.h"
#include "store/ServerWatch.h"
#include "store/ServerWords.h"
#include "store/SqliteCalls.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QStorageInfo>
#include <QUrl>
#include <QUrlQuery>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace store {

namespace {

const QString ConnectionName = QStringLiteral("kelvora");
bool pendingTransaction = false;

// The statements execPrepared keeps, by their text; they go with the connection.
std::map<QString, std::unique_ptr<QSqlQuery>> &preparedStatements()
{
    static std::map<QString, std::unique_ptr<QSqlQuery>> statements;
    return statements;
}

std::function<QString()> &fileLocator()
{
    static std::function<QString()> locator;
    return locator;
}

QString &openedPath()
{
    static QString path;
    return path;
}

std::optional<ServerAddress> &chosenServer()
{
    static std::optional<ServerAddress> server;
    return server;
}

// SQLSTATE classes and codes of a server that mean the machine, not the statement, failed.
bool isLostConnection(const QString &state)
{
    return state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"));
}

QString uriFor(const QString &path)
{
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=rw"));
    return url.toString(QUrl::FullyEncoded);
}

// How long a statement waits for another program to let go of the file before it fails.
std::chrono::milliseconds busyTimeout{5000};

// How long a statement on a server may take; the statement_timeout the open connection has.
std::chrono::milliseconds statementLimit{5000};
std::chrono::milliseconds appliedLimit{-1};
// A server that still answers cancels a statement itself when its time is up; one that does
// not is cut off this much later.
constexpr std::chrono::milliseconds CutOffMargin{2000};
// Whether the last failed statement was cut off, the server not answering.
bool lastStatementCutOff = false;

const QString SetStatementTimeout = QStringLiteral("SELECT set_config('statement_timeout', ?, false)");

// Whether a statement only reads: a refusal of its rights then means the user may not read.
// A read that locks rows for a write, or moves a key sequence, needs the rights to write.
bool isRead(const QString &sql)
{
    static const QRegularExpression writesToo(
        QStringLiteral("\\bFOR (NO KEY )?UPDATE\\b|\\bFOR (KEY )?SHARE\\b|setval\\("),
        QRegularExpression::CaseInsensitiveOption);
    const QString start = sql.trimmed().left(6);
    const bool query = start.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0
                       || start.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
    return query && !writesToo.match(sql).hasMatch();
}

// True when the open file is no longer the one at its name: another program (a restore in
// another Kelvora) put a new file there. The open one can then no longer be written.
bool wasReplaced(const QSqlDatabase &db)
{
    int moved = 0;
    return sqlite3_file_control(handleOf(db), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

StoreError replacedUnderUs(const QString &path)
{
    return StoreError::machineFault(
        QStringLiteral("The data in %1 was replaced meanwhile (a backup was restored in another Kelvora): what the "
                       "open windows show is out of date, and nothing was saved this time. From now on Kelvora works "
                       "on the restored data: open the window again, and make your change again if it is still "
                       "needed.")
            .arg(path));
}

void runPragma(QSqlDatabase &db, const QString &pragma)
{
    QSqlQuery q(db);
    if (!q.exec(pragma))
        throw Database::failure(q.lastError());
}

// SQLite's write-ahead log needs memory shared between the programs that use the file, which
// a network file system does not give.
bool onNetworkDisk(const QString &path)
{
    const QByteArray type = QStorageInfo(QFileInfo(path).absolutePath()).fileSystemType().toLower();
    for (const char *network : {"nfs", "cifs", "smb", "9p", "afs", "ceph", "fuse.sshfs", "fuse.gluster", "davfs"}) {
        if (type.startsWith(network))
            return true;
    }
    return false;
}

// With the write-ahead log, a reader (a backup on a connection of its own) never holds up a
// save and a save never holds up a reader. A file that stays on its rollback journal (on a
// network disk, or while another program keeps it from changing) works all the same.
bool writeAheadLogWanted = false;

void switchToWriteAheadLog(QSqlDatabase &db, const QString &path)
{
    if (!writeAheadLogWanted || onNetworkDisk(path))
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
}

} // namespace

StoreError Database::failure(const QSqlError &error)
{
    return failure(error, Access::Unknown);
}

StoreError Database::failure(const QSqlError &error, Access access)
{
    if (onServer())
        return serverFailure(error, access).withEngineCode(error.nativeErrorCode());
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (numeric) {
        if (const std::optional<QString> words = FaultWords::forEngineCode(code))
            return StoreError::machineFault(*words).withEngineCode(error.nativeErrorCode());
    }
    return StoreError(errorText(error)).withEngineCode(error.nativeErrorCode());
}

QString Database::errorText(const QSqlError &error)
{
    QString engine = error.databaseText().trimmed();
    // A server's message is "ERROR:  text", then lines of detail and context for its log.
    static const QRegularExpression serverSeverity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    if (serverSeverity.match(engine).hasMatch())
        engine = engine.section(QLatin1Char('\n'), 0, 0).remove(serverSeverity).trimmed();
    return engine.isEmpty() ? error.text().trimmed() : engine;
}

StoreError Database::serverFailure(const QSqlError &error, Access access)
{
    const QString state = error.nativeErrorCode();
    const QString server = shownLocation();
    if (lastStatementCutOff || state == QLatin1String("57014"))
        return StoreError::machineFault(
            ServerWords::stalled(server, lastStatementCutOff ? statementLimit + CutOffMargin : statementLimit));
    if (state == QLatin1String("53100"))
        return StoreError::machineFault(FaultWords::diskFull());
    if (isLostConnection(state) || connectionLost() || (state.isEmpty() && error.type() == QSqlError::ConnectionError))
        return StoreError::machineFault(ServerWords::connectionLost(server));
    // Missing rights are told in words too, never as a window's fixed failure text: the user
    // can do nothing about them but ask the server's administrator.
    if (state == QLatin1String("25006"))
        return StoreError::machineFault(ServerWords::readOnly(server));
    if (state == QLatin1String("42501"))
        return StoreError::machineFault(access == Access::Writing ? ServerWords::readOnly(server)
                                                                  : ServerWords::noRights(server));
    return StoreError(errorText(error));
}

void Database::useWriteAheadLog(bool on)
{
    writeAheadLogWanted = on;
}

void Database::locateFileWith(std::function<QString()> locator)
{
    fileLocator() = std::move(locator);
}

void Database::useServer(std::optional<ServerAddress> server)
{
    close();
    chosenServer() = std::move(server);
}

bool Database::onServer()
{
    return chosenServer().has_value();
}

QString Database::shownLocation()
{
    if (const std::optional<ServerAddress> &server = chosenServer())
        return server->shownText();
    return fileLocator() ? fileLocator()() : QString();
}

QSqlDatabase Database::connection()
{
    if (onServer())
        return serverConnection();
    if (!fileLocator())
        throw StoreError(QStringLiteral("No database file has been chosen."));
    const QString path = fileLocator()();
    if (QSqlDatabase::contains(ConnectionName)) {
        if (openedPath() == path && QFileInfo::exists(path)) {
            QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
            if (db.isOpen() && !wasReplaced(db))
                return db;
            if (db.isOpen()) {
                db = QSqlDatabase();
                close();
                throw replacedUnderUs(path);
            }
        }
        close();
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout.count()));
    db.setDatabaseName(uriFor(path));
    if (!db.open()) {
        const StoreError error = failure(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionName);
        throw error;
    }
    openedPath() = path;
    try {
        runPragma(db, QStringLiteral("PRAGMA synchronous = FULL"));
        // Fails here, not later, on a file that is no database.
        runPragma(db, QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        switchToWriteAheadLog(db, path);
        Schema::prepareOpened(handleOf(db));
    } catch (const StoreError &) {
        db = QSqlDatabase();
        close();
        throw;
    }
    return db;
}

QSqlDatabase Database::serverConnection()
{
    if (QSqlDatabase::contains(ConnectionName)) {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        // A connection lost meanwhile is opened again, unless a transaction was pending on it:
        // that transaction is gone, which its next statement tells.
        if (db.isOpen() && (pendingTransaction || !ServerWatch::isLost(db))) {
            if (appliedLimit != statementLimit)
                applyStatementTimeout(db);
            return db;
        }
        db = QSqlDatabase();
        close();
    }
    return openServerConnection();
}

QSqlDatabase Database::openServerConnection()
{
    const std::optional<ServerAddress> &server = chosenServer();
    if (!server)
        throw StoreError(QStringLiteral("No database server is chosen."));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), ConnectionName);
    server->applyTo(db);
    if (!db.open()) {
        const QString client = db.lastError().databaseText();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionName);
        throw StoreError::machineFault(ServerWords::unreachable(shownLocation(), client));
    }
    try {
        applyStatementTimeout(db);
        ServerSchema::prepareOpened();
    } catch (const StoreError &) {
        db = QSqlDatabase();
        close();
        throw;
    }
    return db;
}

void Database::applyStatementTimeout(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.prepare(SetStatementTimeout);
    query.addBindValue(QString::number(statementLimit.count()));
    run(query, Access::Unknown, [&] { return query.exec(); });
    appliedLimit = statementLimit;
}

sqlite3 *Database::handle()
{
    if (onServer())
        throw StoreError(QStringLiteral("This works only on a desk's own database file."));
    return handleOf(connection());
}

void Database::setBusyTimeout(std::chrono::milliseconds timeout)
{
    busyTimeout = timeout;
    if (onServer() || !QSqlDatabase::contains(ConnectionName))
        return;
    const QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
    if (db.isOpen())
        sqlite3_busy_timeout(handleOf(db), int(timeout.count()));
}

void Database::setStatementTimeout(std::chrono::milliseconds timeout)
{
    statementLimit = timeout;
}

std::chrono::milliseconds Database::statementTimeout()
{
    return statementLimit;
}

LongStatements::LongStatements(std::chrono::milliseconds limit)
    : m_before(Database::statementTimeout())
{
    Database::setStatementTimeout(std::max(limit, m_before));
}

LongStatements::~LongStatements()
{
    Database::setStatementTimeout(m_before);
}

void Database::close()
{
    pendingTransaction = false;
    appliedLimit = std::chrono::milliseconds(-1);
    openedPath().clear();
    preparedStatements().clear();
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(ConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

// Runs `statement` (a call on `query` that returns whether it worked): on a server under the
// watch, so that a server that stops answering ends it. Throws the failure in words.
template <class Run>
void Database::run(QSqlQuery &query, Access access, Run statement)
{
    lastStatementCutOff = false;
    if (!onServer()) {
        if (!statement())
            throw failure(query.lastError(), access);
        return;
    }
    bool worked = false;
    {
        const ServerWatch watch(QSqlDatabase::database(ConnectionName, false), statementLimit + CutOffMargin);
        worked = statement();
        lastStatementCutOff = !worked && watch.cutOff();
    }
    if (!worked)
        throw failure(query.lastError(), access);
}

// A statement outside a transaction that failed because the server connection was lost runs
// once more on a new connection: after a server restart, the first action works. A statement
// the server did not answer is not run again; the user is told and tries again.
template <class Statement>
auto Database::reopeningOnce(Statement statement) -> decltype(statement())
{
    if (!onServer())
        return statement();
    try {
        return statement();
    } catch (const StoreError &) {
        if (pendingTransaction || lastStatementCutOff || !connectionLost())
            throw;
    }
    close();
    return statement();
}

bool Database::connectionLost()
{
    return onServer() && QSqlDatabase::contains(ConnectionName)
           && ServerWatch::isLost(QSqlDatabase::database(ConnectionName, false));
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    return reopeningOnce([&] { return execOnce(sql, values); });
}

QSqlQuery Database::execOnce(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    const Access access = isRead(sql) ? Access::Reading : Access::Writing;
    // A server prepares only statements that can take values (not TRUNCATE or ANALYZE, say).
    if (values.isEmpty() && onServer()) {
        run(query, access, [&] { return query.exec(sql); });
        return query;
    }
    run(query, access, [&] { return query.prepare(sql); });
    bindAndRun(query, values, access);
    return query;
}

QSqlQuery &Database::execPrepared(const QString &sql, const QVariantList &values)
{
    return reopeningOnce([&]() -> QSqlQuery & { return execPreparedOnce(sql, values, true); });
}

QSqlQuery &Database::execPreparedWhole(const QString &sql, const QVariantList &values)
{
    return reopeningOnce([&]() -> QSqlQuery & { return execPreparedOnce(sql, values, !onServer()); });
}

QSqlQuery &Database::execPreparedOnce(const QString &sql, const QVariantList &values, bool forwardOnly)
{
    const QSqlDatabase db = connection(); // a new connection has dropped the old statements
    const Access access = isRead(sql) ? Access::Reading : Access::Writing;
    std::unique_ptr<QSqlQuery> &query = preparedStatements()[forwardOnly ? sql : QStringLiteral("whole ") + sql];
    if (!query) {
        auto prepared = std::make_unique<QSqlQuery>(db);
        prepared->setForwardOnly(forwardOnly);
        run(*prepared, access, [&] { return prepared->prepare(sql); });
        query = std::move(prepared);
    }
    bindAndRun(*query, values, access);
    return *query;
}

void Database::bindAndRun(QSqlQuery &query, const QVariantList &values, Access access)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // Half of a surrogate pair would reach the file as bytes that are no UTF-8 at all.
        if (value.typeId() == QMetaType::QString && !value.toString().isValidUtf16())
            throw StoreError(QStringLiteral("A text holds an incomplete character and cannot be stored."));
        query.bindValue(i, value);
    }
    run(query, access, [&] { return query.exec(); });
}

bool Database::hasRows(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    return query.next();
}

void Database::copyInto(const QString &file)
{
    exec(QStringLiteral("VACUUM INTO ?"), {file});
}

void Database::begin()
{
    reopeningOnce([] {
        QSqlQuery query(connection());
        // A desk's file takes its write lock at once, so that no other program's write comes
        // between a read and the write that depends on it; a server locks the rows a write reads.
        run(query, Access::Unknown,
            [&] { return query.exec(onServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")); });
    });
    pendingTransaction = true;
}

void Database::commit()
{
    if (onServer())
        ServerSearchKeys::makeCleared();
    QSqlQuery query(connection());
    run(query, Access::Writing, [&] { return query.exec(QStringLiteral("COMMIT")); });
    pendingTransaction = false;
}

void Database::rollback()
{
    QSqlQuery query(connection());
    try {
        run(query, Access::Unknown, [&] { return query.exec(QStringLiteral("ROLLBACK")); });
    } catch (const StoreError &) {
        pendingTransaction = false;
        throw;
    }
    pendingTransaction = false;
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
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (Database::onServer() && plainName.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace store
