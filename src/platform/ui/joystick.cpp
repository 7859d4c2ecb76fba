/*
 * Turns one finger, or up to four keys, into a stick value and a knob position. Pointer events
 * claim the stick for a finger, and Follow stores its value and moves the knob until Release
 * clears both. Without a finger the value is read from the keys on demand, and OnFrame only keeps
 * the knob in step with them.
 */
#include "platform/ui/joystick.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_placement.h"

namespace gw {

float Joystick::GetAxis(std::string_view axisName) const {
    if (axisName == horizontalAxisName) return Horizontal();
    if (axisName == verticalAxisName) return Vertical();
    // One flag serves all names, so after the first unknown axis the others go unreported too.
    if (!warned_) {
        warned_ = true;
        log::Error("Joystick {} has no axis {}", gameObject().path(), axisName);
    }
    return 0;
}

void Joystick::OnPointerDown(PointerEventData& e) {
    if (held() && e.pointerId != finger_) return;  // another finger already has this stick
    finger_ = e.pointerId;
    Follow(e.position);
}

void Joystick::OnDrag(PointerEventData& e) {
    if (e.pointerId == finger_) Follow(e.position);
}

void Joystick::OnPointerUp(PointerEventData& e) {
    if (e.pointerId == finger_) Release();
}

// The event system skips disabled components, so the finger's up would never arrive and the stick
// would stay held.
void Joystick::OnDisable() { Release(); }

bool Joystick::KeyHeld(const std::string& name) const {
    if (name.empty()) return false;
    std::optional<Key> k = KeyFromName(name);
    return k && Input::GetKey(*k);
}

Vec2 Joystick::KeyValue() const {
    // Opposite keys cancel to 0. Right and up give (1, 1), which is then shortened to about (0.71,
    // 0.71).
    Vec2 v{static_cast<float>(KeyHeld(keyRight) - KeyHeld(keyLeft)),
           horizontalOnly ? 0.0f : static_cast<float>(KeyHeld(keyUp) - KeyHeld(keyDown))};
    // Two keys at once push diagonally, still a direction of length 1 like a finger past the rim.
    return v.length() > 1 ? v.normalized() : v;
}

void Joystick::OnFrame() {
    if (held()) return;
    Vec2 v = KeyValue();
    RectTransform* k = knob.get();
    // keyKnob_ lets one more frame through after the keys are let go, to put the knob back in the
    // centre. After that an idle stick leaves the knob alone.
    if (!k || (v == Vec2{} && !keyKnob_)) return;
    keyKnob_ = !(v == Vec2{});
    Rect r = ScreenRectOf(gameObject());
    const Canvas* canvas = ui_detail::RootCanvasOf(gameObject());
    float scale = canvas ? canvas->scaleFactor() : 1;
    float unit = std::min(r.width, r.height) * 0.5f;
    k->anchoredPosition = v * (std::min(dragRadius, 1.0f) * unit / scale);
}

void Joystick::Follow(Vec2 screenPoint) {
    Rect r = ScreenRectOf(gameObject());
    // The stick's unit is half its smaller side, so the rim of a round stick is 1.
    float unit = std::min(r.width, r.height) * 0.5f;
    // A stick without area reads 0 instead of dividing by zero.
    if (!(unit > 0)) {
        value_ = {};
        return;
    }
    Vec2 offset = (screenPoint - r.center()) / unit;
    // Dropped before the length is measured: with a dragRadius of 1, an offset of (0.5, 2) reads
    // 0.5 and not the 0.24 of its direction.
    if (horizontalOnly) offset.y = 0;
    float length = offset.length();
    value_ = length > dragRadius ? offset.normalized() : offset;
    if (RectTransform* k = knob.get()) {
        // With a dragRadius of 0.5, an offset of (0.6, 0.8) has length 1: the value is (0.6, 0.8)
        // but the knob stops at (0.3, 0.4).
        Vec2 shown = length > dragRadius && length > 0 ? offset * (std::max(dragRadius, 0.0f) / length) : offset;
        const Canvas* canvas = ui_detail::RootCanvasOf(gameObject());
        float scale = canvas ? canvas->scaleFactor() : 1;
        // unit is in screen pixels and anchoredPosition in canvas units, hence the division by the
        // scale.
        k->anchoredPosition = shown * (unit / scale);
    }
}

void Joystick::Release() {
    finger_ = kNoFinger;
    value_ = {};
    if (RectTransform* k = knob.get()) k->anchoredPosition = {};
}

REGISTER_COMPONENT(Joystick, horizontalAxisName, verticalAxisName, dragRadius, horizontalOnly, knob, keyUp,
                   keyDown, keyLeft, keyRight);

}  // namespace gw
