#pragma once
// The drain pipe's trench as a real cut: at start the HeightField on this object (a bank of soil laid
// along its z axis) gets a channel down its middle, `width` wide with its floor at `floorHeight`, the
// sides standing at `wallAngle`. The pipe is lowered into it.
#include "platform/core/behaviour.h"

namespace gw {

class TrenchCut : public Behaviour {
public:
    float width = 1.3f;
    float floorHeight = 0.03f;
    float wallAngle = 60;

    void OnStart() override;
};

}  // namespace gw
