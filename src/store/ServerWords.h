#pragma once

#include <QString>
#include <chrono>

namespace store {

// What went wrong with a shared database server, in words the user can act on: each names the
// server as the user wrote its address (without a password) and says what to do.
class ServerWords {
public:
    // The server could not be reached; `clientMessage` is the client library's account of why.
    static QString unreachable(const QString &server, const QString &clientMessage);
    static QString connectionLost(const QString &server);
    static QString stalled(const QString &server, std::chrono::milliseconds waited);
    // The user may not read the program's tables.
    static QString noRights(const QString &server);
    // The user may read the program's tables but not change them.
    static QString readOnly(const QString &server);
    // The database holds no tables at all.
    static QString notSetUp(const QString &server);
    // The database holds tables, but not the program's.
    static QString anotherProgram(const QString &server);

    // The client library's message as one sentence: its first account of the failure, without
    // its layout (severity words, indented hints, the same failure told for every address).
    static QString oneSentence(const QString &clientMessage);
};

} // namespace store
