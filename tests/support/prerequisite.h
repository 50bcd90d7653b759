#ifndef VEXAL_TESTS_SUPPORT_PREREQUISITE_H
#define VEXAL_TESTS_SUPPORT_PREREQUISITE_H

// What a test does when something it needs from the machine is missing: an
// outside tool, a locale, root rights, a network namespace, a server.
//
// On a developer's machine the test is skipped and says why. In CI (the
// environment variable CI is set, as `.ci/run` does) the same test fails
// with that reason instead, because CI installs everything the tests use:
// a skip there would hide a test that silently stopped running.
//
//     if (!outside_tool::haveProgram("/usr/bin/tshark"))
//         MISSING_PREREQUISITE() << "tshark is not installed";
//     REQUIRE_PROGRAM("/usr/bin/tshark");            // the same, shorter
//
// Skips that no installation can lift (the processor lacks an instruction,
// a sanitizer forbids the case) stay plain GTEST_SKIP().

#include "outside_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace test_support {

// True when the tests run in CI: CI is set to anything but "", "0" or
// "false".
inline bool inCi()
{
    const char* value = std::getenv("CI");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

// Raises the soft limit of open descriptors to at least count when the
// hard limit allows it (a login often starts at 1024); false when not.
inline bool allowDescriptors(rlim_t count)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= count)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < count)
        return false;
    limit.rlim_cur = count;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Skip outside CI, fatal failure in CI.
inline ::testing::TestPartResult::Type missingPrerequisiteResult()
{
    return inCi() ? ::testing::TestPartResult::kFatalFailure : ::testing::TestPartResult::kSkip;
}

inline const char* missingPrerequisitePrefix()
{
    return inCi() ? "missing in CI, which must provide everything the tests use" : "skipped";
}

} // namespace test_support

// Ends the test as GTEST_SKIP() does outside CI and as GTEST_FAIL() does in
// CI; the reason is streamed after it. Built as googletest builds both.
#define MISSING_PREREQUISITE()                                                                                      \
    return ::testing::internal::AssertHelper(::test_support::missingPrerequisiteResult(), __FILE__, __LINE__,    \
                                             ::test_support::missingPrerequisitePrefix()) = ::testing::Message()

// The program at this absolute path must be installed.
#define REQUIRE_PROGRAM(path)                                                                                       \
    do {                                                                                                            \
        if (!::outside_tool::haveProgram(path))                                                                     \
            MISSING_PREREQUISITE() << (path) << " is not installed";                                               \
    } while (0)

// Debian's python3, the one with the python3-* modules.
#define REQUIRE_PYTHON() REQUIRE_PROGRAM(::outside_tool::PYTHON)

// A server the test starts itself: missing is a missing prerequisite; installed
// but not started is a failure that shows the server's own output.
#define REQUIRE_SERVER(name, installed, started, output)                                                            \
    do {                                                                                                            \
        if (!(installed))                                                                                           \
            MISSING_PREREQUISITE() << (name) << " is not installed";                                               \
        if (!(started))                                                                                             \
            GTEST_FAIL() << (name) << " is installed but did not start; its output:\n" << (output);                \
    } while (0)

// At least count open descriptors (descriptors above 1023, beyond what
// select could watch).
#define REQUIRE_DESCRIPTORS(count)                                                                                  \
    do {                                                                                                            \
        if (!::test_support::allowDescriptors(count))                                                               \
            MISSING_PREREQUISITE() << "the hard limit of open descriptors is below " << (count);                    \
    } while (0)

// Root rights (packet sockets, network namespaces, servers on port 53).
#define REQUIRE_ROOT()                                                                                              \
    do {                                                                                                            \
        if (::geteuid() != 0)                                                                                       \
            MISSING_PREREQUISITE() << "needs root rights";                                                          \
    } while (0)

#endif
