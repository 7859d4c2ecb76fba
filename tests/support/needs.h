#pragma once
// What a test needs of the platform beyond the code under test. The unit suite also runs as WebAssembly
// under node, where a program has no other processes, no threads of its own and no sockets to serve on: a
// test that needs one of these names it first and is skipped there with the reason.
//   TEST(Store, KilledWriterKeepsTheLastWrite) { GW_TEST_NEEDS(Fork); ... }
#include <gtest/gtest.h>

#include <string>

#include "platform/core/compat.h"

namespace gw::test {

enum class Need {
    Fork,            // a child process made by fork (a writer killed midway)
    PosixSpawn,      // another program started (the address opener)
    Threads,         // a thread besides the test's own
    LoopbackServer,  // an HTTP server on 127.0.0.1 (tests/platform/net/loopback_server.h), on a thread of its own
};

// Why the need is not met on this platform, or nullptr when it is.
constexpr const char* UnmetNeed(Need need) {
    switch (need) {
        case Need::Fork:
            return compat::kProcesses ? nullptr : "needs fork: this platform runs one process";
        case Need::PosixSpawn:
            return compat::kProcesses ? nullptr : "needs posix_spawn: this platform starts no other programs";
        case Need::Threads:
            return compat::kThreads ? nullptr : "needs threads: this platform runs one";
        case Need::LoopbackServer:
            return compat::kThreads ? nullptr
                                    : "needs an HTTP server on loopback: this platform has no thread to run it on "
                                      "and no socket to serve from";
    }
    return nullptr;
}

}  // namespace gw::test

#if !GTEST_HAS_DEATH_TEST
// GoogleTest has no death tests where there is no fork. A test that uses them skips there first
// (GW_TEST_NEEDS(Fork), or a check that holds only in desktop builds); these stand-ins keep its body
// compiling, and fail it should it ever get that far.
namespace testing {
inline std::string FLAGS_gtest_death_test_style;
}  // namespace testing
#define GW_DEATH_TEST_STAND_IN_(statement) \
    switch (0)                             \
    case 0:                                \
    default:                               \
        if (false) {                       \
            statement;                     \
        } else                             \
            ADD_FAILURE() << "a death test needs fork"
#define EXPECT_DEATH(statement, regex) GW_DEATH_TEST_STAND_IN_(statement)
#define EXPECT_EXIT(statement, predicate, regex) GW_DEATH_TEST_STAND_IN_(statement)
#endif

// Skips the test, with the reason, where the platform lacks what it needs.
#define GW_TEST_NEEDS(need)                                                                  \
    if (const char* gw_unmet_need_ = ::gw::test::UnmetNeed(::gw::test::Need::need); gw_unmet_need_) \
    GTEST_SKIP() << gw_unmet_need_
