#pragma once
// Visual linkage of the machines' joints, placed after every frame's updates so they follow whatever
// moved the joints. HydraulicRam stretches a ram between its two mounting points (barrel from the first,
// rod from the second, overlapping); PlumbHanger keeps a hook hanging straight down under its joint.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class HydraulicRam : public Behaviour {
public:
    Link<GameObject> from;  // mounting point of the barrel
    Link<GameObject> to;    // mounting point of the rod's end
    Link<GameObject> barrel;
    Link<GameObject> rod;
    float barrelLength = 1;
    float rodLength = 1;
    float barrelThickness = 0.18f;
    float rodThickness = 0.1f;

    void OnStart() override { Place(); }
    void OnAfterFrame() override { Place(); }
    void Place();
};

class PlumbHanger : public Behaviour {
public:
    void OnStart() override { Place(); }
    void OnPhysicsStep() override { Place(); }
    void OnAfterFrame() override { Place(); }
    void Place();
};

}  // namespace gw
