#pragma once
// The input system's per-frame state, shared by the system and the Input facade only.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_system.h"

namespace gw {

struct InputSystem::State {
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    static constexpr int kNoFinger = -1000;

    std::array<bool, kKeys> held{}, down{}, up{};
    std::array<bool, 3> buttonHeld{}, buttonDown{}, buttonUp{};
    Vec2 mousePosition{};
    bool mouseKnown = false;
    Vec2 pointerDelta{};
    float wheel = 0;
    int primaryFinger = kNoFinger;  // the finger that drives button 0
    std::vector<Touch> touches;
    std::vector<PointerTransition> transitions;
    float horizontal = 0, vertical = 0;  // smoothed axes
    mutable std::set<std::string, std::less<>> warnedAxes;  // unknown axis names already logged
};

}  // namespace gw
