#pragma once
// The daily reward ladder's viewport: at creation it narrows to a whole, odd number of rungs (at most
// MaxCells) so the centred rung has whole rungs on both sides at any screen size; every frame a lead-in
// placard sits just left of the first rung, so the first days do not open on an empty half.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/ui/rect_transform.h"

namespace gw {

class RewardLadderFit : public Behaviour {
public:
    Link<GameObject> Row;      // the rung row (its horizontal layout gives the spacing)
    Link<RectTransform> Cell;  // the rung template
    Link<GameObject> LeadIn;   // optional, anchored and pivoted at its right edge
    int MaxCells = 5;

    void OnCreate() override;
    void OnFrame() override;

    // The viewport width for an available width: the most odd rungs of pitch cell + spacing that fit.
    static float FittedWidth(float available, float cell, float spacing, int maxCells);

private:
    float Spacing() const;
};

}  // namespace gw
