#include "platform/core/frame_loop.h"

#include <emscripten.h>

#include <cstdio>
#include <utility>

namespace gw {
namespace {

struct Loop {
    std::function<bool()> step;
    std::function<int()> done;
    FrameLoopOptions options;
    bool finished = false;
};
Loop* g_loop = nullptr;

// A slice short enough that the page's own work (input, timers, IndexedDB) runs between slices.
constexpr double kSliceMs = 12;

void Tick() {
    Loop& loop = *g_loop;
    if (loop.finished) return;
    const double start = emscripten_get_now();
    bool more = true;
    do {
        more = loop.step();
    } while (more && loop.options.asFastAsPossible && emscripten_get_now() - start < kSliceMs);
    if (!more) {
        loop.finished = true;
        emscripten_cancel_main_loop();
        const int status = loop.done();
        std::printf("Run ended with exit status %d\n", status);
        std::fflush(stdout);
        EM_ASM({ if (Module.onRunEnded) Module.onRunEnded($0); }, status);
    }
}

}  // namespace

bool DisplayAvailable() {
    return true;
}

int RunFrameLoop(std::function<bool()> step, std::function<int()> done, FrameLoopOptions options) {
    g_loop = new Loop{std::move(step), std::move(done), options};  // lives as long as the page
    // Drawn frames follow the display's refresh; headless ones are not tied to it.
    emscripten_set_main_loop(Tick, 0, false);
    if (options.asFastAsPossible) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    emscripten_exit_with_live_runtime();
    return 0;
}

}  // namespace gw
