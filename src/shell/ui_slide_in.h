#pragma once
// A panel that slides in from a screen edge each time it is shown, covering a fixed share of the remaining
// way every frame (so it eases in and never quite lands, by frame rather than by time: it also moves while
// a dialog holds the game nearly frozen). CloseWindow slides it up off the screen and then hides
// hideWhenClosed (the panel itself when unset, or the screen it sits on with its shade); shown again, it
// slides in to where it rested.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/ui/rect_transform.h"

namespace gw {

enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };
REGISTER_ENUM(SlideType, FromBottom, FromTop, FromLeft, FromRight)

// Smooth step: t clamped to 0…1 and eased as 3t² − 2t³ (zero slope at both ends), then from + (to − from)·t.
float SmoothStep(float from, float to, float t);

class UI_SlideIn : public Behaviour {
public:
    SlideType slideType = SlideType::FromBottom;
    float smooth = 0.25f;
    Link<GameObject> hideWhenClosed;

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OpenWindow();
    void CloseWindow();

    Vec2 target() const { return anchoredPosition; }
    Vec2 current() const { return startingPosition; }
    bool closing() const { return closing_; }

private:
    void Capture();
    Link<RectTransform> rectObject;
    Vec2 anchoredPosition{};  // where the panel rests
    Vec2 startingPosition{};  // where it is now
    Vec2 restingPosition_{};
    bool captured_ = false;
    bool closing_ = false;
};

}  // namespace gw
