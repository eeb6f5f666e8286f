/*
 * Holds the process-wide store choice, false until setOnServer(true).
 */
#include "TestEngine.h"

namespace testsupport {

namespace {
bool serverChosen = false;
}

bool onServer()
{
    return serverChosen;
}

void setOnServer(bool server)
{
    serverChosen = server;
}

} // namespace testsupport
