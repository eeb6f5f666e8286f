/*
 * Keeps the registered test classes in a function-local static, so registrations made before main
 * find it constructed.
 */
#include "TestRegistry.h"

namespace testsupport {

std::vector<std::pair<const char *, TestFactory>> &registeredTests()
{
    static std::vector<std::pair<const char *, TestFactory>> tests;
    return tests;
}

} // namespace testsupport
