/*
 * Turns queued platform events and scripted ones into one snapshot of keys, buttons, pointer,
 * touches and axes per frame. Push and OnPause only append to queue_; OnBeginFrame clears the
 * one-frame flags, sends the queue and then the script's events through Apply, and eases the axes
 * last. The order matters: flags raised by Apply must survive the clearing, and the axes must see
 * the keys as this frame leaves them. A primary finger doubles as mouse button 0, so code that
 * reads only the mouse also answers to touch.
 */
#include "platform/input/input_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/input/input_script.h"
#include "platform/input/input_state.h"

namespace gw {
namespace {

InputSystem* g_active = nullptr;

constexpr float kAxisSensitivity = 3;  // units per second towards a held direction
constexpr float kAxisGravity = 3;      // units per second back to rest

std::size_t KeyIndex(Key k) { return static_cast<std::size_t>(k); }

float MoveTowards(float v, float target, float step) {
    // Landing exactly on the target keeps the value from overshooting and swinging around it.
    if (std::fabs(target - v) <= step) return target;
    return v + (target > v ? step : -step);
}

// Eases an axis towards raw, which is -1, 0 or 1. With dt 0.1 a held key gives 0.3, 0.6, 0.9, then
// 1. From 0.5 with raw -1, the value drops to 0 first and ends the step at -0.3.
float Smooth(float value, float raw, float dt) {
    if (raw != 0) {
        // Reversing snaps through zero, so a change of direction answers at once.
        if (value != 0 && (value > 0) != (raw > 0)) value = 0;
        return MoveTowards(value, raw, kAxisSensitivity * dt);
    }
    return MoveTowards(value, 0, kAxisGravity * dt);
}

// Skips touches that have ended, since they stay listed until the next frame and the same finger
// id may go down again within this one.
Touch* FindTouch(std::vector<Touch>& touches, int finger) {
    for (Touch& t : touches)
        if (t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

}  // namespace

InputSystem::InputSystem() : state_(std::make_unique<State>()), previous_(g_active) { g_active = this; }

// Hands Active() back to the system that was active at construction. Defined here because deleting
// State and InputScript needs their full types.
InputSystem::~InputSystem() {
    if (g_active == this) g_active = previous_;
}

InputSystem* InputSystem::Active() { return g_active; }

void InputSystem::Push(const InputEvent& event) { queue_.push_back(event); }

void InputSystem::SetScript(std::unique_ptr<InputScript> script) { script_ = std::move(script); }

// Queued, not applied at once: up flags raised between frames would be cleared by the next
// OnBeginFrame before game hooks could read them.
void InputSystem::OnPause() { queue_.push_back(InputEvent::FocusLost()); }

void InputSystem::OnBeginFrame() {
    State& s = *state_;
    s.down.fill(false);
    s.up.fill(false);
    s.buttonDown.fill(false);
    s.buttonUp.fill(false);
    s.pointerDelta = {};
    s.wheel = 0;
    s.transitions.clear();
    // Touches that ended last frame are gone; the rest are still until they move.
    std::erase_if(s.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    Engine* engine = Engine::TryGet();
    std::vector<InputEvent> events;
    // The swap leaves queue_ empty, so an event pushed while these are being applied waits for the
    // next frame.
    events.swap(queue_);
    if (script_ && engine) {
        for (const InputEvent& e : script_->Take(engine->unscaledTime())) events.push_back(e);
    }
    for (const InputEvent& e : events) Apply(e);
    UpdateAxes(engine ? engine->unscaledDeltaTime() : 0.0f);
}

void InputSystem::Apply(const InputEvent& e) {
    State& s = *state_;
    switch (e.type) {
        case InputEvent::Type::KeyDown:
        case InputEvent::Type::KeyUp: {
            std::size_t k = KeyIndex(e.key);
            if (e.key == Key::None || k >= State::kKeys) return;
            bool press = e.type == InputEvent::Type::KeyDown;
            if (press == s.held.at(k)) return;  // auto-repeat, or a release we never saw pressed
            // A press and release in one batch leave held false but both the down and up flags
            // true, so a quick tap is still seen.
            s.held.at(k) = press;
            (press ? s.down : s.up).at(k) = true;
            return;
        }
        case InputEvent::Type::PointerDown:
        case InputEvent::Type::PointerMove:
        case InputEvent::Type::PointerUp: {
            const bool isMouse = e.pointer == kMousePointer;
            if (isMouse && (e.button < 0 || e.button > 2)) return;
            // Turning away negative ids keeps kNoFinger from ever matching a finger.
            if (!isMouse && e.pointer < 0) return;
            PointerTransition tr{PointerTransition::Kind::Move, e.pointer, isMouse ? e.button : 0, e.position};
            if (isMouse) {
                // The first known position has nothing to be measured from, so it adds no
                // movement; after that, going from (100, 200) to (110, 205) adds (10, 5).
                if (s.mouseKnown) s.pointerDelta += e.position - s.mousePosition;
                s.mousePosition = e.position;
                s.mouseKnown = true;
                if (e.type == InputEvent::Type::PointerDown) {
                    auto b = static_cast<std::size_t>(e.button);
                    if (s.buttonHeld.at(b)) return;
                    s.buttonHeld.at(b) = s.buttonDown.at(b) = true;
                    tr.kind = PointerTransition::Kind::Down;
                } else if (e.type == InputEvent::Type::PointerUp) {
                    auto b = static_cast<std::size_t>(e.button);
                    if (!s.buttonHeld.at(b)) return;
                    s.buttonHeld.at(b) = false;
                    s.buttonUp.at(b) = true;
                    tr.kind = PointerTransition::Kind::Up;
                }
                s.transitions.push_back(tr);
                return;
            }
            Touch* t = FindTouch(s.touches, e.pointer);
            if (e.type == InputEvent::Type::PointerDown) {
                if (t) return;  // already down
                s.touches.push_back({e.pointer, e.position, {}, TouchPhase::Began});
                // A finger becomes primary only if it lands while there is no primary and button 0
                // is up. When the primary lifts, fingers still down do not take over; the next one
                // to land can.
                if (s.primaryFinger == State::kNoFinger && !s.buttonHeld.at(0)) {
                    s.primaryFinger = e.pointer;
                    s.buttonHeld.at(0) = s.buttonDown.at(0) = true;
                    s.mousePosition = e.position;  // a touch lands somewhere new: no movement
                    s.mouseKnown = true;
                }
                tr.kind = PointerTransition::Kind::Down;
            } else {
                if (!t) return;  // a finger we never saw go down
                Vec2 step = e.position - t->position;
                t->deltaPosition += step;
                t->position = e.position;
                // A touch that lands and moves in one frame stays Began, so its start is not
                // missed, and the move still shows in deltaPosition. A lift in that frame replaces
                // Began with Ended.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                if (e.type == InputEvent::Type::PointerUp) {
                    t->phase = TouchPhase::Ended;
                    tr.kind = PointerTransition::Kind::Up;
                }
                if (s.primaryFinger == e.pointer) {
                    s.pointerDelta += step;
                    s.mousePosition = e.position;
                    if (e.type == InputEvent::Type::PointerUp) {
                        s.primaryFinger = State::kNoFinger;
                        s.buttonHeld.at(0) = false;
                        s.buttonUp.at(0) = true;
                    }
                }
            }
            s.transitions.push_back(tr);
            return;
        }
        case InputEvent::Type::Wheel:
            // Notches add up over the frame, and a single NaN would spoil the whole sum.
            if (std::isfinite(e.wheel)) s.wheel += e.wheel;
            return;
        case InputEvent::Type::FocusLost:
            ReleaseEverything();
            return;
        case InputEvent::Type::FocusGained:
            return;
        case InputEvent::Type::Quit:
            if (Engine* engine = Engine::TryGet()) engine->RequestQuit();
            return;
    }
}

// Nothing stays pressed while the game cannot see the release (the window lost focus).
void InputSystem::ReleaseEverything() {
    State& s = *state_;
    for (std::size_t k = 0; k < State::kKeys; ++k) {
        if (s.held.at(k)) {
            s.held.at(k) = false;
            s.up.at(k) = true;
        }
    }
    for (std::size_t b = 0; b < 3; ++b) {
        if (s.buttonHeld.at(b)) {
            s.buttonHeld.at(b) = false;
            s.buttonUp.at(b) = true;
            s.transitions.push_back(
                {PointerTransition::Kind::Cancel, kMousePointer, static_cast<int>(b), s.mousePosition});
        }
    }
    // Canceled touches stay listed for the rest of this frame so that readers can see the phase;
    // the next OnBeginFrame drops them.
    for (Touch& t : s.touches) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Canceled;
        s.transitions.push_back({PointerTransition::Kind::Cancel, t.fingerId, 0, t.position});
    }
    s.primaryFinger = State::kNoFinger;
}

void InputSystem::UpdateAxes(float dt) {
    State& s = *state_;
    auto held = [&](Key k) { return s.held.at(KeyIndex(k)); };
    // Opposite keys cancel out: with D and A both held this is 1 - 1 = 0, and the axis drifts back
    // to rest. D and RightArrow together still give 1.
    float rawH = static_cast<float>((held(Key::RightArrow) || held(Key::D)) - (held(Key::LeftArrow) || held(Key::A)));
    float rawV = static_cast<float>((held(Key::UpArrow) || held(Key::W)) - (held(Key::DownArrow) || held(Key::S)));
    s.horizontal = Smooth(s.horizontal, rawH, dt);
    s.vertical = Smooth(s.vertical, rawV, dt);
}

REGISTER_SYSTEM(InputSystem, 100, [](const RunConfig& config) -> std::unique_ptr<EngineSystem> {
    auto input = std::make_unique<InputSystem>();
    if (config.inputFile) input->SetScript(std::make_unique<InputScript>(InputScript::Load(*config.inputFile)));
    return input;
});

}  // namespace gw
