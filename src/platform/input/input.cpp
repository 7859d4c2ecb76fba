/*
 * Answers game code's questions about keys, pointers and axes from the state of the active
 * InputSystem, and keeps no input of its own. Each call looks that system up anew through
 * Current() and falls back to false, zero or an empty list when there is none. Both axis calls
 * share one path, which checks the name before it chooses the smoothed or the raw value.
 */
#include "platform/input/input.h"

#include <stdexcept>
#include <string>

#include "platform/core/log.h"
#include "platform/input/input_state.h"

namespace gw {
namespace {

const InputSystem::State* Current() {
    InputSystem* s = InputSystem::Active();
    return s ? &s->state() : nullptr;
}

// A key value beyond the table reads as not pressed instead of making at() throw.
bool KeyFlag(const std::array<bool, InputSystem::State::kKeys>& flags, Key key) {
    auto i = static_cast<std::size_t>(key);
    return i < flags.size() && flags.at(i);
}

bool ButtonFlag(const std::array<bool, 3>& flags, int button) {
    return button >= 0 && button < 3 && flags.at(static_cast<std::size_t>(button));
}

// The keys for one direction are or-ed, so Right and D together give 1, not 2, and Left with Right
// gives 0. A pointer movement of 25 pixels gives 2.5. On an unknown name out is left as it was.
bool RawAxis(const InputSystem::State& s, std::string_view axis, float& out) {
    auto held = [&](Key k) { return KeyFlag(s.held, k); };
    if (axis == "Horizontal") {
        out = static_cast<float>((held(Key::RightArrow) || held(Key::D)) - (held(Key::LeftArrow) || held(Key::A)));
    } else if (axis == "Vertical") {
        out = static_cast<float>((held(Key::UpArrow) || held(Key::W)) - (held(Key::DownArrow) || held(Key::S)));
    } else if (axis == "Mouse X") {
        out = s.pointerDelta.x * 0.1f;
    } else if (axis == "Mouse Y") {
        out = s.pointerDelta.y * 0.1f;
    } else if (axis == "Mouse ScrollWheel") {
        out = s.wheel * 0.1f;
    } else {
        return false;
    }
    return true;
}

float Axis(std::string_view axis, bool smoothed) {
    const InputSystem::State* cur = Current();
    if (!cur) return 0;
    const InputSystem::State& s = *cur;
    float v = 0;
    // The raw value is worked out even for a smoothed read, because this is where the name is
    // checked. insert() reports true just for a new name, which limits the error to its first use.
    if (!RawAxis(s, axis, v)) {
        if (s.warnedAxes.insert(std::string(axis)).second) log::Error("Input axis {} is not set up", axis);
        return 0;
    }
    if (smoothed && axis == "Horizontal") return s.horizontal;
    if (smoothed && axis == "Vertical") return s.vertical;
    return v;
}

// touches() and pointerTransitions() return references, so these empty lists have to outlive the
// call.
const std::vector<Touch> kNoTouches;
const std::vector<PointerTransition> kNoTransitions;

}  // namespace

bool Input::GetKeyDown(Key key) { auto* s = Current(); return s && KeyFlag(s->down, key); }
bool Input::GetKey(Key key) { auto* s = Current(); return s && KeyFlag(s->held, key); }
bool Input::GetKeyUp(Key key) { auto* s = Current(); return s && KeyFlag(s->up, key); }

bool Input::anyKey() {
    auto* s = Current();
    if (!s) return false;
    for (bool b : s->held)
        if (b) return true;
    return s->buttonHeld.at(0) || s->buttonHeld.at(1) || s->buttonHeld.at(2);
}

bool Input::anyKeyDown() {
    auto* s = Current();
    if (!s) return false;
    for (bool b : s->down)
        if (b) return true;
    return s->buttonDown.at(0) || s->buttonDown.at(1) || s->buttonDown.at(2);
}

bool Input::GetMouseButtonDown(int button) { auto* s = Current(); return s && ButtonFlag(s->buttonDown, button); }
bool Input::GetMouseButton(int button) { auto* s = Current(); return s && ButtonFlag(s->buttonHeld, button); }
bool Input::GetMouseButtonUp(int button) { auto* s = Current(); return s && ButtonFlag(s->buttonUp, button); }
Vec2 Input::mousePosition() { auto* s = Current(); return s ? s->mousePosition : Vec2{}; }

int Input::touchCount() { return static_cast<int>(touches().size()); }
const std::vector<Touch>& Input::touches() { auto* s = Current(); return s ? s->touches : kNoTouches; }

Touch Input::GetTouch(int index) {
    const auto& t = touches();
    // The sign is tested before the cast, which would turn -1 into a huge index. Without an input
    // system the list is empty, so index 0 throws too.
    if (index < 0 || static_cast<std::size_t>(index) >= t.size())
        throw std::out_of_range("touch " + std::to_string(index) + " of " + std::to_string(t.size()));
    return t.at(static_cast<std::size_t>(index));
}

float Input::GetAxis(std::string_view axis) { return Axis(axis, true); }
float Input::GetAxisRaw(std::string_view axis) { return Axis(axis, false); }

const std::vector<PointerTransition>& Input::pointerTransitions() {
    auto* s = Current();
    return s ? s->transitions : kNoTransitions;
}

bool Input::PointerPosition(int pointer, Vec2& out) {
    auto* s = Current();
    if (!s) return false;
    if (pointer == kMousePointer) {
        out = s->mousePosition;
        return true;
    }
    for (const Touch& t : s->touches) {
        // A touch in an ending phase is still listed but its finger is no longer down, so it is
        // passed over.
        if (t.fingerId == pointer && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            out = t.position;
            return true;
        }
    }
    return false;
}

}  // namespace gw
