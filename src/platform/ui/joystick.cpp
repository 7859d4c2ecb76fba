#include "platform/ui/joystick.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_placement.h"

namespace gw {

float Joystick::GetAxis(std::string_view axisName) const {
    if (axisName == horizontalAxisName) return value_.x;
    if (axisName == verticalAxisName) return value_.y;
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

void Joystick::OnDisable() { Release(); }

void Joystick::Follow(Vec2 screenPoint) {
    Rect r = ScreenRectOf(gameObject());
    // The stick's unit is half its smaller side, so the rim of a round stick is 1.
    float unit = std::min(r.width, r.height) * 0.5f;
    if (!(unit > 0)) {
        value_ = {};
        return;
    }
    Vec2 offset = (screenPoint - r.center()) / unit;
    float length = offset.length();
    value_ = length > dragRadius ? offset.normalized() : offset;
    if (RectTransform* k = knob.get()) {
        Vec2 shown = length > dragRadius && length > 0 ? offset * (std::max(dragRadius, 0.0f) / length) : offset;
        const Canvas* canvas = ui_detail::RootCanvasOf(gameObject());
        float scale = canvas ? canvas->scaleFactor() : 1;
        k->anchoredPosition = shown * (unit / scale);
    }
}

void Joystick::Release() {
    finger_ = kNoFinger;
    value_ = {};
    if (RectTransform* k = knob.get()) k->anchoredPosition = {};
}

REGISTER_COMPONENT(Joystick, horizontalAxisName, verticalAxisName, dragRadius, knob);

}  // namespace gw
