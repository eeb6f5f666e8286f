#include "legacy/AccessFile.h"

#include <QFileInfo>
#include <cerrno>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <unistd.h>
#include <vector>

#include <mdbtools.h>

namespace legacy {

namespace {

// The day an Access date counts from, and the range of days Access accepts (years 100 to 9999).
const QDate DayZero(1899, 12, 30);
constexpr double FirstDay = -657434.0;
constexpr double LastDay = 2958465.0;

// A table's read errors are listed up to this many; the rest are counted.
constexpr int MostWordsKept = 20;

QString damaged(const QString &path)
{
    return QStringLiteral("%1 is not an Access database or it is damaged.").arg(QFileInfo(path).fileName());
}

QString damagedCatalogue(const QString &path, const QStringList &words)
{
    QString text = QStringLiteral("%1 is damaged: its list of tables cannot be read.").arg(QFileInfo(path).fileName());
    if (!words.isEmpty())
        text += QStringLiteral(" The reader says: %1").arg(words.join(QStringLiteral(" / ")));
    return text;
}

QString charsetOf(int codePage)
{
    return QStringLiteral("CP%1").arg(codePage);
}

// Access keeps a date as days since 30 December 1899, the time of day as the fraction
// (also for days before it: -1.25 is 29 December 1899, 6 a.m.).
Field dateField(double days)
{
    if (!std::isfinite(days) || days < FirstDay || days > LastDay + 1.0)
        return Field::ofNumber(QString::number(days, 'g', 17));
    return Field::ofDate(DayZero.addDays(static_cast<qint64>(std::trunc(days))));
}

MdbCatalogEntry *catalogEntry(MdbHandle *mdb, const QString &name)
{
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE
            && QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return nullptr;
}

// libmdb tells of what it cannot read (a page beyond the end of the file, a row outside its
// page) only on the error output, and reads on as if nothing were amiss. Each call into it
// therefore runs with the error output sent to a file of the reader's own, and every word the
// library says there is a read error of the import.
class LibraryWords {
public:
    LibraryWords()
        : m_file(std::tmpfile())
        , m_cause(m_file ? 0 : errno)
        , m_saved(::dup(STDERR_FILENO))
    {}
    ~LibraryWords()
    {
        if (m_file)
            std::fclose(m_file);
        if (m_saved >= 0)
            ::close(m_saved);
    }
    LibraryWords(const LibraryWords &) = delete;
    LibraryWords &operator=(const LibraryWords &) = delete;

    // False when the library's words cannot be heard (no temporary file): its read errors
    // would then go unnoticed.
    bool ready() const { return m_file && m_saved >= 0; }
    // Why not, in words.
    QString cause() const { return QString::fromLocal8Bit(std::strerror(m_cause ? m_cause : EBADF)); }

    // Runs `call` and adds what the library said meanwhile to `said`.
    template <typename Call>
    auto run(Call call, QStringList &said)
    {
        const bool listening = m_file && m_saved >= 0;
        std::fflush(stderr);
        if (listening)
            ::dup2(::fileno(m_file), STDERR_FILENO);
        auto result = call();
        std::fflush(stderr);
        if (listening) {
            ::dup2(m_saved, STDERR_FILENO);
            said += heard();
        }
        return result;
    }

private:
    QStringList heard()
    {
        const int handle = ::fileno(m_file);
        const off_t size = ::lseek(handle, 0, SEEK_END);
        if (size <= 0)
            return {};
        QByteArray bytes(qsizetype(size), '\0');
        const ssize_t got = ::pread(handle, bytes.data(), size_t(size), 0);
        bytes.truncate(qMax<qsizetype>(0, got));
        [[maybe_unused]] const int truncated = ::ftruncate(handle, 0);
        ::lseek(handle, 0, SEEK_SET);
        QStringList lines;
        for (const QByteArray &line : bytes.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (!text.isEmpty())
                lines.append(text);
        }
        return lines;
    }

    FILE *m_file;
    int m_cause;
    int m_saved;
};

} // namespace

// The open file and what went wrong reading it.
struct AccessFile::Handle {
    MdbHandle *mdb = nullptr;
    LibraryWords words;
    QStringList errors;

    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }

    // Runs a call into the library; what it says is a read error of `table`.
    template <typename Call>
    auto run(const QString &table, Call call)
    {
        QStringList said;
        auto result = words.run(call, said);
        if (!said.isEmpty())
            note(table, said);
        return result;
    }

    void note(const QString &table, const QStringList &said)
    {
        for (const QString &line : said) {
            const QString error = QStringLiteral("%1: the file could not be read there (\"%2\")").arg(table, line);
            if (errors.contains(error))
                continue;
            if (errors.size() == MostWordsKept)
                errors.append(QStringLiteral("and more read errors"));
            if (errors.size() <= MostWordsKept)
                errors.append(error);
        }
    }
};

namespace {

class AccessRows : public LegacyRows {
public:
    AccessRows(AccessFile::Handle *file, MdbTableDef *table, const QString &path, const QStringList &columns)
        : m_file(file)
        , m_mdb(file->mdb)
        , m_table(table)
        , m_path(path)
        , m_name(QString::fromUtf8(table->name))
    {
        if (!m_file->run(m_name, [&] { return mdb_read_columns(table); })) {
            mdb_free_tabledef(table);
            throw LegacyError(damaged(path));
        }
        m_columns.resize(columns.size());
        m_lengths.resize(columns.size(), 0);
        m_buffers.resize(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            bind(c, columns.at(c));
        mdb_rewind_table(table);
    }

    ~AccessRows() override { mdb_free_tabledef(m_table); }

    bool next() override
    {
        if (m_file->run(m_name, [&] { return mdb_fetch_row(m_table); }) != 0) {
            ++m_read;
            return true;
        }
        if (!m_ended) {
            m_ended = true;
            checkCount();
        }
        return false;
    }

    Field field(int c) const override
    {
        const MdbColumn *col = m_columns.at(c);
        if (col->cur_value_len <= 0)
            return Field::null();
        switch (col->col_type) {
        case MDB_MONEY:
            if (const auto raw = rawBytes(col, 8))
                return Field::ofMoney(qFromLittleEndian<qint64>(raw));
            return Field::null();
        case MDB_DATETIME:
            if (const auto raw = rawBytes(col, 8)) {
                double days = 0;
                std::memcpy(&days, raw, sizeof days);
                return dateField(days);
            }
            return Field::null();
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT: {
            bool ok = false;
            const qint64 v = bound(c).toLongLong(&ok);
            return ok ? Field::ofInteger(v) : Field::ofNumber(bound(c));
        }
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC:
            return Field::ofNumber(bound(c));
        default:
            return Field::ofText(bound(c));
        }
    }

private:
    // A page the library skipped without a word still shows: the table says how many rows it holds.
    void checkCount()
    {
        const qint64 declared = m_table->num_rows;
        if (m_read < declared)
            m_file->errors.append(QStringLiteral("%1: the table declares %2 rows; only %3 could be read")
                                      .arg(m_name)
                                      .arg(declared)
                                      .arg(m_read));
        else if (m_read > declared)
            m_file->errors.append(QStringLiteral("%1: the table declares %2 rows, but %3 were read")
                                      .arg(m_name)
                                      .arg(declared)
                                      .arg(m_read));
    }

    void bind(int c, const QString &name)
    {
        for (unsigned int i = 0; i < m_table->num_cols; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, i));
            if (QString::fromUtf8(col->name).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            m_columns[c] = col;
            m_buffers[c].assign(m_mdb->bind_size + 1, '\0');
            mdb_bind_column(m_table, int(i) + 1, m_buffers[c].data(), &m_lengths[c]);
            return;
        }
        const QString table = QString::fromUtf8(m_table->name);
        mdb_free_tabledef(m_table);
        throw LegacyError(QStringLiteral("The table %1 of the old database has no column %2.").arg(table, name));
    }

    // The value's own bytes on the row's page, as the file stores them.
    const unsigned char *rawBytes(const MdbColumn *col, int size) const
    {
        if (col->cur_value_len != size || col->cur_value_start < 0
            || col->cur_value_start + size > std::min<ssize_t>(m_mdb->fmt->pg_size, MDB_PGSIZE))
            return nullptr;
        return m_mdb->pg_buf + col->cur_value_start;
    }

    QString bound(int c) const
    {
        const int length = std::clamp(m_lengths.at(c), 0, int(m_buffers.at(c).size()) - 1);
        return QString::fromUtf8(m_buffers.at(c).data(), length);
    }

    AccessFile::Handle *m_file;
    MdbHandle *m_mdb;
    MdbTableDef *m_table;
    QString m_path;
    QString m_name;
    qint64 m_read = 0;
    bool m_ended = false;
    std::vector<MdbColumn *> m_columns;
    std::vector<int> m_lengths;
    std::vector<std::vector<char>> m_buffers;
};

} // namespace

bool AccessFile::knowsCodePage(int codePage)
{
    if (codePage <= 0)
        return false;
    const iconv_t conversion = iconv_open("UTF-8", charsetOf(codePage).toLatin1().constData());
    if (conversion == iconv_t(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's documented failure value
        return false;
    iconv_close(conversion);
    return true;
}

AccessFile::AccessFile(const QString &path, int codePage)
    : m_handle(std::make_unique<Handle>())
    , m_path(path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw LegacyError(QStringLiteral("Cannot read %1.").arg(path));
    if (!knowsCodePage(codePage))
        throw LegacyError(QStringLiteral("The code page %1 is not known on this computer.").arg(codePage));
    if (!m_handle->words.ready())
        throw LegacyError(QStringLiteral("The reader's messages cannot be kept in a temporary file in %1: %2")
                              .arg(QStringLiteral(P_tmpdir), m_handle->words.cause()));
    // libmdb takes the code page of Access 97 texts from its environment when it opens a file.
    qputenv("MDB_JET3_CHARSET", charsetOf(codePage).toLatin1());
    qunsetenv("MDBOPTS");
    QStringList said;
    m_handle->mdb =
        m_handle->words.run([&] { return mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS); }, said);
    if (!m_handle->mdb)
        throw LegacyError(damaged(path));
    const bool catalogueRead = m_handle->words.run([&] { return mdb_read_catalog(m_handle->mdb, MDB_TABLE); }, said);
    // Every Access file lists its own list of tables (MSysObjects) among its tables; a list
    // without it, or one the library had words about, is damaged, not a file of other tables.
    if (!catalogueRead || !said.isEmpty() || !catalogEntry(m_handle->mdb, QStringLiteral("MSysObjects")))
        throw LegacyError(catalogueRead ? damagedCatalogue(path, said) : damaged(path));
}

AccessFile::~AccessFile() = default;

QString AccessFile::kind() const
{
    switch (m_handle->mdb->f->jet_version) {
    case MDB_VER_JET3:
        return QStringLiteral("Access 97");
    case MDB_VER_JET4:
        return QStringLiteral("Access 2000-2003");
    case MDB_VER_ACCDB_2007:
        return QStringLiteral("Access 2007");
    default:
        return QStringLiteral("Access 2010 or later");
    }
}

bool AccessFile::hasTable(const QString &table)
{
    return catalogEntry(m_handle->mdb, table) != nullptr;
}

MdbTableDef *AccessFile::definition(const QString &table)
{
    MdbCatalogEntry *entry = catalogEntry(m_handle->mdb, table);
    if (!entry)
        throw LegacyError(QStringLiteral("The old database has no table %1.").arg(table));
    MdbTableDef *def = m_handle->run(table, [&] { return mdb_read_table(entry); });
    if (!def)
        throw LegacyError(
            QStringLiteral("%1 is damaged: the table %2 cannot be read.").arg(QFileInfo(m_path).fileName(), table));
    return def;
}

qint64 AccessFile::rowCount(const QString &table)
{
    MdbTableDef *def = definition(table);
    const qint64 count = def->num_rows;
    mdb_free_tabledef(def);
    return count;
}

std::unique_ptr<LegacyRows> AccessFile::rows(const QString &table, const QStringList &columns)
{
    return std::make_unique<AccessRows>(m_handle.get(), definition(table), m_path, columns);
}

QStringList AccessFile::readErrors() const
{
    return m_handle->errors;
}

std::optional<qint64> AccessFile::keyCounter(const QString &table, const QString &column)
{
    // Where the counter lies is known for Access 2000 and later (it follows the row count in
    // the table's definition page); an Access 97 file is read without this check.
    MdbHandle *mdb = m_handle->mdb;
    if (mdb->f->jet_version == MDB_VER_JET3)
        return std::nullopt;
    MdbTableDef *def = definition(table);
    bool counted = false;
    if (m_handle->run(table, [&] { return mdb_read_columns(def); })) {
        for (unsigned int i = 0; i < def->num_cols; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
            if (col->is_long_auto && QString::fromUtf8(col->name).compare(column, Qt::CaseInsensitive) == 0)
                counted = true;
        }
    }
    const unsigned long page = def->entry->table_pg;
    mdb_free_tabledef(def);
    if (!counted)
        return std::nullopt;
    const size_t at = mdb->fmt->tab_num_rows_offset + 4;
    if (m_handle->run(table, [&] { return mdb_read_pg(mdb, page); }) <= 0 || mdb->pg_buf[0] != 0x02
        || at + 4 > size_t(mdb->fmt->pg_size))
        return std::nullopt;
    const qint64 counter = qFromLittleEndian<quint32>(mdb->pg_buf + at);
    return counter > 0 ? std::optional<qint64>(counter) : std::nullopt;
}

} // namespace legacy
