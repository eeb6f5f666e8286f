#include "legacy/AccessFile.h"

#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <iconv.h>
#include <vector>

#include <mdbtools.h>

namespace legacy {

namespace {

// The day an Access date counts from, and the range of days Access accepts (years 100 to 9999).
const QDate DayZero(1899, 12, 30);
constexpr double FirstDay = -657434.0;
constexpr double LastDay = 2958465.0;

QString damaged(const QString &path)
{
    return QStringLiteral("%1 is not an Access database or it is damaged.").arg(QFileInfo(path).fileName());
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

MdbTableDef *findTable(MdbHandle *mdb, const QString &name)
{
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE
            && QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return mdb_read_table(entry);
    }
    return nullptr;
}

bool catalogHasTable(MdbHandle *mdb, const QString &name)
{
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE
            && QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

class AccessRows : public LegacyRows {
public:
    AccessRows(MdbHandle *mdb, MdbTableDef *table, const QString &path, const QStringList &columns)
        : m_mdb(mdb)
        , m_table(table)
        , m_path(path)
    {
        if (!mdb_read_columns(table)) {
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

    bool next() override { return mdb_fetch_row(m_table) != 0; }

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

    MdbHandle *m_mdb;
    MdbTableDef *m_table;
    QString m_path;
    std::vector<MdbColumn *> m_columns;
    std::vector<int> m_lengths;
    std::vector<std::vector<char>> m_buffers;
};

} // namespace

struct AccessFile::Handle {
    MdbHandle *mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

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
    // libmdb takes the code page of Access 97 texts from its environment when it opens a file.
    qputenv("MDB_JET3_CHARSET", charsetOf(codePage).toLatin1());
    qunsetenv("MDBOPTS");
    m_handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!m_handle->mdb)
        throw LegacyError(damaged(path));
    if (!mdb_read_catalog(m_handle->mdb, MDB_TABLE))
        throw LegacyError(damaged(path));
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
    return catalogHasTable(m_handle->mdb, table);
}

qint64 AccessFile::rowCount(const QString &table)
{
    MdbTableDef *def = findTable(m_handle->mdb, table);
    if (!def)
        return 0;
    const qint64 count = def->num_rows;
    mdb_free_tabledef(def);
    return count;
}

std::unique_ptr<LegacyRows> AccessFile::rows(const QString &table, const QStringList &columns)
{
    if (!catalogHasTable(m_handle->mdb, table))
        throw LegacyError(QStringLiteral("The old database has no table %1.").arg(table));
    MdbTableDef *def = findTable(m_handle->mdb, table);
    if (!def)
        throw LegacyError(damaged(m_path));
    return std::make_unique<AccessRows>(m_handle->mdb, def, m_path, columns);
}

} // namespace legacy
