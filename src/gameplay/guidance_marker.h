#pragma once
// Guidance to the current target of the mission (the next gate, a bay, a work place): an arrow floating
// ahead of the driven vehicle that points at it, its distance on the HUD, and the minimap centred on the
// vehicle with a dot for the player.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class MinimapPanel;
class PracticeLevelScript;
class Text;

class GuidanceMarker : public Behaviour {
public:
    Link<GameObject> arrow;
    Link<Text> distanceText;
    Link<MinimapPanel> map;
    Link<GameObject> playerDot;
    float arrowHeight = 3.0f;  // above the vehicle's origin, low enough for the follow camera to look down on
    float lead = 12;           // metres ahead of the vehicle, towards the target

    void OnAfterFrame() override;

    // The object the player should head for now, or null: the next gate of the route, else the nearest
    // bay still waiting, else the level's work place.
    static GameObject* CurrentTarget(const PracticeLevelScript& mission, Vec3 from);
};

}  // namespace gw
