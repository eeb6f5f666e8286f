#include "store/PictureFileRows.h"

#include "store/Database.h"

#include <QCryptographicHash>

namespace store {

namespace {

const QString BytesOfFile = QStringLiteral("SELECT BYTES FROM PICTURE_FILE WHERE NAME = ?");
const QString FileHolds =
    QStringLiteral("SELECT length(BYTES) = ? AND sha256(BYTES) = ? FROM PICTURE_FILE WHERE NAME = ?");
const QString AddFile =
    QStringLiteral("INSERT INTO PICTURE_FILE (NAME, BYTES) VALUES (?, ?) ON CONFLICT (NAME) DO NOTHING");

// A picture file is sent whole, in one statement, which takes longer than a row of text.
constexpr std::chrono::minutes PictureFileTime{2};

} // namespace

std::optional<QByteArray> PictureFileRows::bytes(const QString &name)
{
    const LongStatements longer(PictureFileTime);
    QSqlQuery query = Database::exec(BytesOfFile, {name});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
}

std::optional<bool> PictureFileRows::holds(const QString &name, const QByteArray &content)
{
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    QSqlQuery query = Database::exec(FileHolds, {qint64(content.size()), digest, name});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toBool();
}

bool PictureFileRows::add(const QString &name, const QByteArray &content)
{
    // The driver sends a null byte array as NULL; an empty file holds no bytes, not nothing.
    const QByteArray bytes = content.isNull() ? QByteArray("", 0) : content;
    const LongStatements longer(PictureFileTime);
    const QSqlQuery query = Database::exec(AddFile, {name, bytes});
    return query.numRowsAffected() == 1;
}

} // namespace store
