#pragma once
// Who drives the frames. On a desktop the loop is ours: RunFrameLoop calls step until it returns false, then
// done, and returns done's exit status. In a browser the page's animation frames drive it: RunFrameLoop
// hands both over and never returns to its caller (whose objects stay alive), so no frame ever blocks the
// page; the exit status goes to the page (its onRunEnded) and the console.
#include <functional>

namespace gw {

struct FrameLoopOptions {
    // Fixed-step runs without drawing go as fast as they can: in a browser, as many steps per page tick
    // as fit in a short time slice, so the page stays responsive.
    bool asFastAsPossible = false;
};

// Whether a window can be shown at all (a desktop session has a display; a page always can).
bool DisplayAvailable();

int RunFrameLoop(std::function<bool()> step, std::function<int()> done, FrameLoopOptions options = {});

}  // namespace gw
