#pragma once
// The on-screen stick. One finger holds it at a time, so two sticks work at once on a touch screen.
// Axis values are the finger's offset from the stick's centre in the stick's own units (half its rect
// is 1), up and right positive, exactly 0 while untouched; once the finger is beyond dragRadius the
// pair becomes a direction of length 1. The knob follows the finger within the radius and returns to
// the centre when the finger lifts. The stick's rect catches presses even without an image. On a desktop
// four keys can stand in for the finger: while no finger holds the stick they push it fully that way.
// A horizontalOnly stick (a steering stick) moves along its centre line: the vertical reads 0 and the
// horizontal is the finger's sideways offset alone, so a thumb drifting up or down steers no less.
#include <string>
#include <string_view>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

namespace gw {

class Joystick : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    float dragRadius = 1;
    bool horizontalOnly = false;
    // Moved by its anchored position, so anchor it at the stick's centre.
    Link<RectTransform> knob;
    // Key names as KeyFromName reads them ("I", "UpArrow"); empty: no key.
    std::string keyUp;
    std::string keyDown;
    std::string keyLeft;
    std::string keyRight;

    float Horizontal() const { return value().x; }
    float Vertical() const { return value().y; }
    // The finger's value while one holds the stick, else the keys'.
    Vec2 value() const { return held() ? value_ : KeyValue(); }
    // By axis name; an unknown name reads 0 (logged once).
    float GetAxis(std::string_view axisName) const;
    bool held() const { return finger_ != kNoFinger; }
    int finger() const { return finger_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    bool useDragThreshold() const override { return false; }
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;
    void OnFrame() override;

private:
    Vec2 KeyValue() const;
    bool KeyHeld(const std::string& name) const;
    static constexpr int kNoFinger = -1000;
    void Follow(Vec2 screenPoint);
    void Release();
    Vec2 value_{};
    int finger_ = kNoFinger;
    mutable bool warned_ = false;
    bool keyKnob_ = false;  // the knob shows the keys' push
};

}  // namespace gw
