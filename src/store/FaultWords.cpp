/*
 * Maps SQLite result codes and system error numbers of machine faults to fixed texts for the user,
 * and returns nothing for any other code so the caller keeps its own message.
 */
#include "store/FaultWords.h"

#include <cerrno>
#include <sqlite3.h>

namespace store {

QString FaultWords::diskFull()
{
    return QStringLiteral("The disk is full. Make room on the disk and try again.");
}

QString FaultWords::diskError()
{
    return QStringLiteral("The disk could not read or write the data. Check the disk and try again.");
}

QString FaultWords::inUse()
{
    return QStringLiteral("The database is in use by another program. Try again in a moment.");
}

std::optional<QString> FaultWords::forEngineCode(int code)
{
    // Masking the low byte turns an extended code into its primary one, so every extended I/O
    // error code maps to diskError().
    switch (code & 0xff) {
    case SQLITE_FULL:
        return diskFull();
    case SQLITE_IOERR:
        return diskError();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return inUse();
    default:
        return std::nullopt;
    }
}

std::optional<QString> FaultWords::forSystemError(int error)
{
    switch (error) {
    // An exceeded quota and a file grown too large are shown as a full disk too.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull();
    case EIO:
        return diskError();
    default:
        return std::nullopt;
    }
}

} // namespace store
