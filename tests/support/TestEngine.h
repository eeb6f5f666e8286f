#pragma once

#include "TestRegistry.h"

// Which store the running test class keeps its data in: a desk's own file (the default) or a
// database on the test run's PostgreSQL cluster. A class registered with
// KELVORA_TEST_ON_SERVER runs a second time on the server, under the name ClassOnServer; its
// ProgramFolders then arrange and check a fresh server database.
namespace testsupport {

bool onServer();
void setOnServer(bool server);
// The property testmain reads to run a class on the server.
inline constexpr char OnServerProperty[] = "kelvoraOnServer";

} // namespace testsupport

#define KELVORA_TEST_ON_SERVER(Class)                                                                                  \
    static testsupport::TestRegistration kelvoraServerTestRegistration_##Class(#Class "OnServer", [] {                 \
        auto test = std::make_unique<Class>();                                                                         \
        test->setProperty(testsupport::OnServerProperty, true);                                                        \
        return test;                                                                                                   \
    });

// Skips a test of something only a desk's own file has.
#define KELVORA_FILE_ONLY()                                                                                            \
    do {                                                                                                               \
        if (testsupport::onServer())                                                                                   \
            QSKIP("a desk's own database file only");                                                                  \
    } while (false)
