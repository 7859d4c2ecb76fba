#pragma once
// What a test needs of the platform beyond the code under test. The unit suite also runs as WebAssembly
// under node, where a program has no other processes, no threads of its own and no sockets to serve on: a
// test that needs one of these names it first and is skipped there with the reason.
//   TEST(Store, KilledWriterKeepsTheLastWrite) { GW_TEST_NEEDS(Fork); ... }
#include <gtest/gtest.h>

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

// Skips the test, with the reason, where the platform lacks what it needs.
#define GW_TEST_NEEDS(need)                                                                  \
    if (const char* gw_unmet_need_ = ::gw::test::UnmetNeed(::gw::test::Need::need); gw_unmet_need_) \
    GTEST_SKIP() << gw_unmet_need_
