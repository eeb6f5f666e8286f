#pragma once

#include "legacy/LegacySource.h"

struct S_MdbTableDef;

namespace legacy {

// An Access database file (Access 97, 2000-2003, 2007 and later), read through libmdb.
// The file is opened read-only; nothing is ever written to it.
class AccessFile : public LegacySource {
public:
    // Opens the file. Texts of Access 97 files are read in `codePage` (a Windows code
    // page number such as 1252 or 1254); later files hold Unicode. Throws LegacyError.
    AccessFile(const QString &path, int codePage);
    ~AccessFile() override;
    AccessFile(const AccessFile &) = delete;
    AccessFile &operator=(const AccessFile &) = delete;

    QString kind() const override;
    bool hasTable(const QString &table) override;
    qint64 rowCount(const QString &table) override;
    std::unique_ptr<LegacyRows> rows(const QString &table, const QStringList &columns) override;
    QStringList readErrors() const override;
    // Read from the table's definition page; call it before reading the table's rows.
    std::optional<qint64> keyCounter(const QString &table, const QString &column) override;

    // True when the code page can be used to read texts.
    static bool knowsCodePage(int codePage);

    // The open file, for the reader of its rows.
    struct Handle;

private:
    // The table's definition, read. Throws LegacyError.
    S_MdbTableDef *definition(const QString &table);

    std::unique_ptr<Handle> m_handle;
    QString m_path;
};

} // namespace legacy
