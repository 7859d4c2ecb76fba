/*
 * Drives the engine in fixed-length frames, converting durations to frame counts.
 */
#include "support/test_world.h"

#include <cmath>

namespace gw::test {

TestWorld::TestWorld(double frameTime) : frameTime_(frameTime) { log::SetConsole(false); }

TestWorld::~TestWorld() = default;

void TestWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_.Frame(frameTime_);
}

void TestWorld::RunFor(double seconds) {
    // Subtracting 1e-9 absorbs division error: 60.0000000001 gives 60 frames, not 61.
    int frames = static_cast<int>(std::ceil(seconds / frameTime_ - 1e-9));
    Step(frames);
}

}  // namespace gw::test
