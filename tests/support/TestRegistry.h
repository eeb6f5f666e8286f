/*
 * Lets each test class add its name and a factory that builds a fresh instance to one shared list
 * during static initialization. KELVORA_TEST defines a file-level registration object whose
 * constructor appends the entry.
 */
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Test classes of one subsystem executable register themselves; testmain runs them all.
namespace testsupport {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<std::pair<const char *, TestFactory>> &registeredTests();

struct TestRegistration {
    TestRegistration(const char *name, TestFactory factory)
    {
        registeredTests().emplace_back(name, std::move(factory));
    }
};

} // namespace testsupport

// Class must be a single unqualified identifier, since it is pasted into the variable name; a
// class registered twice appears twice.
#define KELVORA_TEST(Class)                                                                                            \
    static testsupport::TestRegistration kelvoraTestRegistration_##Class(#Class,                                       \
                                                                         [] { return std::make_unique<Class>(); });
