#pragma once
// The root of a UI tree. The canvas covers the screen; its children are laid out in reference pixels
// scaled to the real screen like a phone UI: the scale blends (in log space) between width-fit and
// height-fit by matchWidthOrHeight (0: width, 1: height). With matchShorterSide the screen's shorter side
// fits the reference's shorter side instead, so a HUD laid out for 16:9 keeps its vertical room on wider
// and squarer screens in either orientation. Canvases draw in sortOrder (higher on top); a canvas inside
// another canvas is part of the outer one.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace gw {

class Canvas : public Behaviour {
public:
    Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    bool matchShorterSide = false;
    int sortOrder = 0;

    // Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    float scaleFactorFor(Vec2 screen) const;
    static float ScaleFor(Vec2 screen, Vec2 reference, float match, bool shorterSide = false);
    // The canvas rect in canvas units (origin at 0, 0).
    Rect canvasRect() const;
};

// The size of the screen the UI lays out against: the window sets it; until then the run's configured
// size.
struct UiScreen {
    static Vec2 size();
    static void SetSize(Vec2 pixels);
    static void Reset();  // back to the run's configured size
};

}  // namespace gw
