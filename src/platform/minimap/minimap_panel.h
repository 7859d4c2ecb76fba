#pragma once
// The HUD minimap: a UI panel that shows the area around the driven vehicle, with a marker image for every
// enabled MinimapMarker. The map is centred on target (or on the marker with follow set, or the camera),
// turned so the target's heading points up, and covers worldRadius metres from its centre to its edge.
#include <cstdint>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"

namespace gw {

class MinimapMarker;

class MinimapPanel : public Behaviour {
public:
    Link<Transform> target;
    float worldRadius = 80;
    bool rotateWithTarget = true;
    bool clampToEdge = false;     // keep far markers on the rim instead of hiding them
    Link<GameObject> markerRoot;  // parent of the marker instances; this object when empty

    // The first shown, enabled panel.
    static MinimapPanel* Active();

    // Where a world point lands on the panel, in canvas units from its centre (y up); false when outside.
    bool MapPoint(Vec3 world, Vec2& out) const { return MapPoint(world, out, clampToEdge); }
    bool MapPoint(Vec3 world, Vec2& out, bool clamp) const;
    Vec3 centre() const;

    void OnAfterFrame() override;

private:
    struct View {
        Vec3 centre;
        float cs = 1, sn = 0, radius = 1, scale = 1;
    };
    View CurrentView() const;
    static bool MapPoint(const View& view, Vec3 world, Vec2& out, bool clamp);
    void Draw(const View& view, MinimapMarker& marker);
    // Bumped whenever the view differs from the last frame's: a marker drawn in this view that has not
    // moved since is left as it was (a map standing still costs nothing).
    View lastView_;
    std::uint64_t viewSerial_ = 0;
    GameObject& Root();
    float Radius() const;  // half the panel's smaller side, canvas units
};

}  // namespace gw
