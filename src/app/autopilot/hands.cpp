/*
 * Turns requests to tap, hold or push a stick into pointer and key events for the active input
 * system. Tap and TapKey send only the press; EndFrame sends the release, and until it runs
 * further taps and keys are refused. Held fingers keep their state in held_, one slot per Finger,
 * and stay down until they are lifted, change object or their object is hidden.
 */
#include "app/autopilot/hands.h"

#include <algorithm>

#include "app/autopilot/scene_view.h"
#include "platform/core/game_object.h"
#include "platform/input/input_system.h"

namespace gw::autopilot {
namespace {

// Held fingers use ids 10 to 17 (10 plus the enum value), so 20 never collides with one.
constexpr int kTapFinger = 20;
constexpr int kFirstHeldFinger = 10;

}  // namespace

void Hands::Push(int finger, int kind, Vec2 at) {
    InputSystem* input = InputSystem::Active();
    if (!input) return;
    if (kind == 0)
        input->Push(InputEvent::PointerDown(finger, at));
    else if (kind == 1)
        input->Push(InputEvent::PointerMove(finger, at));
    else
        input->Push(InputEvent::PointerUp(finger, at));
}

void Hands::EndFrame() {
    if (tapStage_ == 1) {
        // Released where it was pressed, even if the button has moved since.
        Push(kTapFinger, 2, tapAt_);
        tapStage_ = 0;
    }
    if (keyUp_) {
        if (InputSystem* input = InputSystem::Active()) input->Push(InputEvent::KeyUp(*keyUp_));
        keyUp_.reset();
    }
}

bool Hands::Tap(const GameObject& object) {
    if (tapStage_ != 0) return false;
    tapAt_ = ScreenCenter(object);
    Push(kTapFinger, 0, tapAt_);
    tapStage_ = 1;
    return true;
}

void Hands::TapKey(Key key) {
    if (keyUp_) return;
    if (InputSystem* input = InputSystem::Active()) input->Push(InputEvent::KeyDown(key));
    keyUp_ = key;
}

void Hands::Hold(Finger f, const GameObject* object) {
    Held& h = held_.at(static_cast<std::size_t>(f));
    if (!object || !object->shownInHierarchy()) {
        Lift(f);
        return;
    }
    Vec2 at = ScreenCenter(*object);
    // Already holding this object: no new event, and the first press point is kept.
    if (h.down && h.object.get() == object) return;
    if (h.down) Lift(f);
    Push(kFirstHeldFinger + static_cast<int>(f), 0, at);
    h = {true, at, Link<GameObject>(const_cast<GameObject*>(object))};
}

void Hands::Stick(Finger f, const GameObject* stick, Vec2 value) {
    Held& h = held_.at(static_cast<std::size_t>(f));
    if (!stick || !stick->shownInHierarchy()) {
        Lift(f);
        return;
    }
    Vec2 centre = ScreenCenter(*stick);
    Vec2 half = ScreenHalfSize(*stick);
    // The stick's unit is half its shorter side; past that the pair reads as a direction.
    float unit = std::min(half.x, half.y);
    // With half sizes 80 and 60 the unit is 60, so value (0.5, -1) lands at centre + (30, -60).
    Vec2 at{centre.x + value.x * unit, centre.y + value.y * unit};
    int finger = kFirstHeldFinger + static_cast<int>(f);
    if (!h.down || h.object.get() != stick) {
        if (h.down) Lift(f);
        // Press at the centre first, so the move below reads as a drag from neutral.
        Push(finger, 0, centre);
        h = {true, centre, Link<GameObject>(const_cast<GameObject*>(stick))};
    }
    if (at.x != h.at.x || at.y != h.at.y) {
        Push(finger, 1, at);
        h.at = at;
    }
}

void Hands::Lift(Finger f) {
    Held& h = held_.at(static_cast<std::size_t>(f));
    if (!h.down) return;
    Push(kFirstHeldFinger + static_cast<int>(f), 2, h.at);
    // Clearing the slot makes a second Lift harmless and the next Hold press afresh.
    h = {};
}

void Hands::LiftAll() {
    for (std::size_t i = 0; i < held_.size(); ++i) Lift(static_cast<Finger>(i));
}

}  // namespace gw::autopilot
