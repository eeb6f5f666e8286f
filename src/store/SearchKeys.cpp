/*
 * Provides the search_key SQL function and keeps each key column equal to the folded form of its
 * text column. ASCII is lower-cased directly. Other text goes through ICU: NFKC case fold,
 * decomposition, removal of non-spacing marks, Latin-ASCII transliteration, and a second case
 * fold. attach registers the function and the temp refill triggers on a connection. bringUpToDate
 * compares the stored folding label with this build's, then either remakes every key or refills
 * only the cleared ones. fold and keyOf produce the same keys in C++ for bound values.
 */
#include "store/SearchKeys.h"

#include "store/SearchKeyColumns.h"
#include "store/SqliteCalls.h"
#include "store/StoreError.h"

#include <QHash>
#include <memory>
#include <sqlite3.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uversion.h>

namespace store {

namespace {

// A write through a prepared connection clears a key by the file's own triggers; this refills it.
QByteArray refillTrigger(const SearchKeyColumns &keyed)
{
    // Fires only when an update leaves a key null while its text is not null, and then sets every
    // key of that row from its text. Once the row is refilled, the WHEN condition is false for it.
    return QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1_REFILL_SEARCH_KEYS"
                          " AFTER UPDATE OF %2 ON main.%1 WHEN %3"
                          " BEGIN UPDATE %1 SET %4 WHERE %5 = NEW.%5; END")
        .arg(keyed.table, keyed.keyNames().join(QStringLiteral(", ")), keyed.clearedCondition(QStringLiteral("NEW.")),
             keyed.assignments(QStringLiteral("search_key(NEW.%1)")), keyed.rowKey)
        .toUtf8();
}

QByteArray anyCleared(const SearchKeyColumns &keyed)
{
    // EXISTS yields 0 or 1; holdsRows reads it so that refillCleared runs only when some row needs
    // it.
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)")
        .arg(keyed.table, keyed.clearedCondition())
        .toUtf8();
}

QByteArray refillCleared(const SearchKeyColumns &keyed)
{
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(keyed.table, keyed.assignments(QStringLiteral("search_key(%1)")), keyed.clearedCondition())
        .toUtf8();
}

bool isAscii(const char *text, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// For ASCII text every step of the fold below comes down to lower-casing A to Z.
QByteArray foldedAscii(const char *text, int bytes)
{
    QByteArray folded(text, bytes);
    for (char &c : folded) {
        // Only A to Z change; every other ASCII byte is kept as it is.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

icu::UnicodeString withoutMarks(const icu::UnicodeString &decomposed)
{
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        // Walks by code point, since a mark outside the BMP takes two UTF-16 units. A decomposed
        // é, e plus combining acute, keeps only e.
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            kept.append(c);
        i += U16_LENGTH(c);
    }
    return kept;
}

class UnicodeFold {
public:
    UnicodeFold()
    {
        // All three lookups share one status, so a failure in any of them is still set when it is
        // checked after the last.
        UErrorCode status = U_ZERO_ERROR;
        m_caseFold = icu::Normalizer2::getNFKCCasefoldInstance(status);
        m_decompose = icu::Normalizer2::getNFDInstance(status);
        UParseError parseError;
        m_latinToAscii.reset(
            icu::Transliterator::createInstance(icu::UnicodeString("Latin-ASCII"), UTRANS_FORWARD, parseError, status));
        if (U_FAILURE(status))
            throw StoreError(
                QStringLiteral("Unicode folding is not available: %1").arg(QLatin1String(u_errorName(status))));
    }

    QString operator()(const QString &text)
    {
        // A remembered text returns its key without any ICU work.
        if (const auto found = m_done.constFind(text); found != m_done.constEnd())
            return found.value();
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString input(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
        // The case fold comes first, then NFD splits accents from their letters for withoutMarks:
        // É becomes é, then e plus combining acute, then e.
        icu::UnicodeString folded = withoutMarks(m_decompose->normalize(m_caseFold->normalize(input, status), status));
        m_latinToAscii->transliterate(folded);
        // The ASCII letters written for capitals are capitals again; fold once more and recompose.
        folded = m_caseFold->normalize(folded, status);
        if (U_FAILURE(status))
            throw StoreError(QStringLiteral("Unicode folding failed: %1").arg(QLatin1String(u_errorName(status))));
        QString key(reinterpret_cast<const QChar *>(folded.getBuffer()), folded.length());
        // Places and names repeat; remembering the last few thousand spares most of the work.
        if (m_done.size() >= MaxRemembered)
            m_done.clear();
        m_done.insert(text, key);
        return key;
    }

private:
    static constexpr qsizetype MaxRemembered = 4096;
    const icu::Normalizer2 *m_caseFold = nullptr;
    const icu::Normalizer2 *m_decompose = nullptr;
    std::unique_ptr<icu::Transliterator> m_latinToAscii;
    QHash<QString, QString> m_done;
};

QString foldUnicode(const QString &text)
{
    // thread_local gives each thread its own UnicodeFold and cache, so no two threads share the
    // unlocked QHash.
    thread_local UnicodeFold fold;
    return fold(text);
}

void searchKeyFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // NULL gives NULL, so a null text keeps a null key, which clearedCondition does not count as
    // cleared.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const int bytes = sqlite3_value_bytes(arguments[0]);
    try {
        // ASCII bytes are folded without decoding; other text is decoded into a QString, folded
        // through ICU and encoded back to UTF-8.
        const QByteArray key =
            isAscii(text, bytes) ? foldedAscii(text, bytes) : foldUnicode(QString::fromUtf8(text, bytes)).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the key, since the QByteArray is gone when this
        // function returns.
        sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    } catch (const StoreError &failure) {
        // A folding failure becomes an SQL error, which fails the statement that called
        // search_key.
        sqlite3_result_error(context, failure.what(), -1);
    }
}

} // namespace

QByteArray SearchKeys::folding()
{
    UVersionInfo icu, unicode;
    u_getVersion(icu);
    u_getUnicodeVersion(unicode);
    char icuText[U_MAX_VERSION_STRING_LENGTH], unicodeText[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(icu, icuText);
    u_versionToString(unicode, unicodeText);
    // The label takes the form "ICU <version> Unicode <version>", so a change of either library
    // version gives a different label.
    return QByteArray("ICU ") + icuText + " Unicode " + unicodeText;
}

namespace {

QByteArray thisFolding()
{
    return SearchKeys::folding();
}

QByteArray storedFolding(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT FOLDING FROM SEARCH_KEY_FOLDING", -1, &statement, nullptr) != SQLITE_OK)
        failWith(db);
    QByteArray folding;
    // A table with no row gives an empty label, which never equals thisFolding, so every key is
    // made anew.
    if (sqlite3_step(statement) == SQLITE_ROW)
        folding = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)),
                             sqlite3_column_bytes(statement, 0));
    sqlite3_finalize(statement);
    return folding;
}

void writeFolding(sqlite3 *db)
{
    // The delete keeps the table at a single label.
    runStatements(db, "DELETE FROM SEARCH_KEY_FOLDING");
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO SEARCH_KEY_FOLDING (FOLDING) VALUES (?)", -1, &statement, nullptr)
        != SQLITE_OK)
        failWith(db);
    const QByteArray folding = thisFolding();
    sqlite3_bind_text(statement, 1, folding.constData(), int(folding.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        failWith(db);
}

void makeEveryKeyAnew(sqlite3 *db)
{
    // A savepoint nests inside bringUpToDate's transaction or stands alone, so a failure undoes
    // only the clearing and the label.
    runStatements(db, "SAVEPOINT SEARCH_KEYS");
    try {
        for (const SearchKeyColumns &keyed : SearchKeyColumns::everyTable())
            runStatements(db, keyed.clearEveryKey().toUtf8().constData()); // the refill triggers make them anew
        writeFolding(db);
        runStatements(db, "RELEASE SEARCH_KEYS");
    } catch (const StoreError &) {
        // ROLLBACK TO undoes the work, and RELEASE then ends the savepoint so it does not stay
        // open.
        sqlite3_exec(db, "ROLLBACK TO SEARCH_KEYS; RELEASE SEARCH_KEYS", nullptr, nullptr, nullptr);
        throw;
    }
}

bool holdsRows(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        failWith(db);
    const int step = sqlite3_step(statement);
    const bool yes = step == SQLITE_ROW && sqlite3_column_int(statement, 0) != 0;
    sqlite3_finalize(statement);
    // The statement is finalized before failWith, so the statement is released on failure too.
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        failWith(db);
    return yes;
}

} // namespace

QString SearchKeys::fold(const QString &text)
{
    // Lower-casing ASCII text is the same for every locale.
    return isAscii(text) ? text.toLower() : foldUnicode(text);
}

QVariant SearchKeys::keyOf(const QVariant &text)
{
    // A null text gives a null QVariant of string type, matching search_key's NULL result.
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(fold(text.toString()));
}

void SearchKeys::attach(sqlite3 *db)
{
    // DETERMINISTIC and INNOCUOUS let SQLite use the function in indexes and in triggers and views
    // of the schema. It takes one UTF-8 argument.
    if (sqlite3_create_function_v2(db, "search_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   searchKeyFunction, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        failWith(db);
    for (const SearchKeyColumns &keyed : SearchKeyColumns::everyTable())
        runStatements(db, refillTrigger(keyed).constData());
}

void SearchKeys::bringUpToDate(sqlite3 *db)
{
    // A different ICU or Unicode version may fold differently, so every key is remade from its
    // text.
    if (storedFolding(db) != thisFolding()) {
        makeEveryKeyAnew(db);
        return;
    }
    // With the same folding, only rows whose keys were cleared, such as rows written without the
    // refill triggers, are refilled.
    for (const SearchKeyColumns &keyed : SearchKeyColumns::everyTable()) {
        if (holdsRows(db, anyCleared(keyed).constData()))
            runStatements(db, refillCleared(keyed).constData());
    }
}

void SearchKeys::noteFolding(sqlite3 *db)
{
    // Records this build's label in a new file, so its first open finds the keys current.
    writeFolding(db);
}

} // namespace store
