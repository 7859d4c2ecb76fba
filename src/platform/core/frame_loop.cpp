/*
 * Outside web builds, repeats step until it returns false, then returns done's result.
 */
#include "platform/core/frame_loop.h"

#include <cstdlib>

#include "platform/core/compat.h"

#if !defined(GW_PLATFORM_WEB)
namespace gw {

bool DisplayAvailable() {
    // A variable set but empty still counts.
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int RunFrameLoop(std::function<bool()> step, std::function<int()> done, FrameLoopOptions) {
    // Any pacing must come from step.
    while (step()) {
    }
    return done();
}

}  // namespace gw
#endif
