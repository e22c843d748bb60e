#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Lets several Qt Test classes share one executable (few large test programs build faster than many
// small ones). Each test file registers its class with KDS_TEST_CLASS; test_main.cpp runs them all.
namespace kdstest {

using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<std::pair<const char *, TestFactory>> &testRegistry();

struct TestRegistration
{
    TestRegistration(const char *name, TestFactory factory) { testRegistry().emplace_back(name, std::move(factory)); }
};

} // namespace kdstest

#define KDS_TEST_CLASS(Class)                                                                                          \
    static const ::kdstest::TestRegistration kds_test_registration_##Class(                                            \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });
