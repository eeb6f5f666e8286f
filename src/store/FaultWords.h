#pragma once

#include <QString>
#include <optional>

namespace store {

// Faults of the machine rather than of what the user typed, told in the user's words
// instead of the engine's: a full disk, a disk that fails, a database another program holds.
class FaultWords {
public:
    static QString diskFull();
    static QString diskError();
    static QString inUse();

    // The words for an SQLite result code (primary or extended), when it is such a fault.
    static std::optional<QString> forEngineCode(int code);
    // The words for a failed system call's error number, when it is such a fault.
    static std::optional<QString> forSystemError(int error);
};

} // namespace store
