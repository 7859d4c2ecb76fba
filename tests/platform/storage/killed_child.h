#pragma once
// A writer killed at an unknown moment: a forked child writes forever, reporting the numbers of its finished
// writes through a pipe; the parent kills it a little after some reports, mid-write most likely.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

namespace gw::test {

struct KilledChild {
    int32_t lastReported = 0;  // the number of the last write the child reported finished
    int status = 0;            // from waitpid
};

using ReportWrite = std::function<void(int32_t)>;

// Runs writer(report) in the child (it never returns there); after `reports` reports waits `pause` µs and
// kills the child. Callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void KillWriterMidway(const std::function<void(const ReportWrite&)>& writer, int reports,
                             useconds_t pause, KilledChild& out) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        writer([&](int32_t n) {
            if (::write(pipeFds[1], &n, sizeof n) != sizeof n) ::_exit(3);
        });
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    for (int i = 0; i < reports; ++i) {
        ASSERT_EQ(::read(pipeFds[0], &out.lastReported, sizeof out.lastReported),
                  ssize_t(sizeof out.lastReported));
    }
    ::usleep(pause);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    ASSERT_EQ(::waitpid(child, &out.status, 0), child);
    ::close(pipeFds[0]);
}

}  // namespace gw::test
