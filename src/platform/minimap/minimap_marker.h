#pragma once
// A marker on the minimap for its object (a waypoint, a parking bay, the player's vehicle). Enabling it
// shows the marker; the marker is drawn by an instance object under the minimap panel, which it keeps a
// link to: destroying that instance removes the marker from the map.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"

namespace gw {

class RectTransform;

class MinimapMarker : public Behaviour {
public:
    std::string icon;  // sprite name; empty: a plain dot
    Color color{1, 0.85f, 0.1f, 1};
    float size = 18;  // canvas units
    // The map centres and turns on this marker's object when the panel has no target of its own.
    bool follow = false;
    // Far away on a panel that keeps far markers on its rim: false hides this one instead (the map's own
    // drawing, such as roads, belongs only where it lies).
    bool onRim = true;

    // The drawn instance, or null before a panel has drawn it and after it was destroyed.
    GameObject* markerInstance() const { return instance_.get(); }
    // Set by the panel that draws this marker.
    void SetInstance(GameObject* instance);
    // True once the drawn instance was destroyed; enabling the marker again draws a new one.
    bool removed() const { return hadInstance_ && !instance_.get(); }

    static const std::vector<MinimapMarker*>& All();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~MinimapMarker() override;

private:
    friend class MinimapPanel;
    Link<GameObject> instance_;
    Link<RectTransform> rect_;  // the instance's, looked up once
    bool hadInstance_ = false;
    // A hidden marker found this far (metres) outside the map's reach with the map centred at farCentre_
    // stays off the map until the centre has moved that far, its reach has changed or it has moved itself.
    float farBy_ = 0;
    float farReach_ = 0;
    Vec3 farCentre_{};
    unsigned farVersion_ = 0;
    // What it was last drawn in: the panel, its view's serial, its own placement's version, on the rim or not,
    // and whether that showed it.
    const void* drawnBy_ = nullptr;
    std::uint64_t drawnSerial_ = 0;
    unsigned drawnVersion_ = 0;
    bool drawnRim_ = false, drawnShown_ = false;
};

}  // namespace gw
