#pragma once

#include <QByteArray>
#include <QtGlobal>

// The size of a soak test (kills, random moments, damaged files): a short one by default that
// still reaches every case, the full one when KELVORA_SOAK=full (CTest's label soak runs them
// so); an environment variable of the test's own, when set, wins over both.
namespace testsupport {

inline bool fullSoak()
{
    return qgetenv("KELVORA_SOAK") == "full";
}

inline int soakSize(const char *variable, int shortSize, int fullSize)
{
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariableIntValue(variable);
    return fullSoak() ? fullSize : shortSize;
}

} // namespace testsupport
