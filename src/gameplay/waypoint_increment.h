#pragma once
// A waypoint of a route. The vehicle's body passing through counts it on the current mission, reveals the
// next waypoint and its minimap marker, and may show this waypoint's guidance text; then it goes away.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class Text;

class WaypointIncrement : public Behaviour {
public:
    std::string trackGuide;
    Link<Text> trackGuideText;
    bool showText = false;
    bool lastWayPoint = false;

    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace gw
