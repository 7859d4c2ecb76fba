/*
 * Places an image on the panel for each enabled marker after every frame. OnAfterFrame works out
 * one View, raises viewSerial_ if it differs from the last one, and passes it to Draw for each
 * marker. Draw creates the image the first time and otherwise moves, shows or hides it through
 * MapPoint. Records kept on the marker let it skip markers whose result cannot have changed.
 */
#include "platform/minimap/minimap_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/minimap/minimap_marker.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace gw {

MinimapPanel* MinimapPanel::Active() {
    Engine* e = Engine::TryGet();
    if (!e) return nullptr;
    for (MinimapPanel* p : e->scene().FindAll<MinimapPanel>())
        if (p->isActiveAndEnabled()) return p;
    return nullptr;
}

GameObject& MinimapPanel::Root() {
    GameObject* r = markerRoot.get();
    return r ? *r : gameObject();
}

// Half the smaller side: a 200 by 120 panel gives 60. The floor of 1 keeps the scale above zero,
// which Draw divides by.
float MinimapPanel::Radius() const {
    if (auto* rt = gameObject().GetComponent<RectTransform>()) {
        Rect r = rt->rect();
        return std::max(std::min(r.width, r.height) * 0.5f, 1.0f);
    }
    return 100;
}

Vec3 MinimapPanel::centre() const {
    if (Transform* t = target.get()) return t->position();
    for (MinimapMarker* m : MinimapMarker::All())
        if (m->follow && m->isActiveAndEnabled()) return m->transform().position();
    if (Camera* c = Camera::main()) return c->transform().position();
    return {};
}

// Heading comes from the target or the first enabled follow marker, never from the camera: a map
// centred on the camera stays unturned, with +z up.
MinimapPanel::View MinimapPanel::CurrentView() const {
    View v;
    v.centre = centre();
    float heading = 0;
    const Transform* facing = target.get();
    if (!facing)
        for (MinimapMarker* m : MinimapMarker::All())
            if (m->follow && m->isActiveAndEnabled()) {
                facing = &m->transform();
                break;
            }
    if (rotateWithTarget && facing) heading = facing->eulerAngles().y * kDeg2Rad;
    v.cs = std::cos(heading), v.sn = std::sin(heading);
    v.radius = Radius();
    // Canvas units per metre: radius 100 over a worldRadius of 80 gives 1.25. A worldRadius below
    // 1 counts as 1.
    v.scale = v.radius / std::max(worldRadius, 1.0f);
    return v;
}

bool MinimapPanel::MapPoint(Vec3 world, Vec2& out, bool clamp) const {
    return MapPoint(CurrentView(), world, out, clamp);
}

// With a heading of 90 degrees, cs is 0 and sn is 1, so a point 10 m along +x lands at local (0,
// 10), straight up the map. out is set even when the result is false, and then lies beyond the
// rim.
bool MinimapPanel::MapPoint(const View& v, Vec3 world, Vec2& out, bool clamp) {
    float dx = world.x - v.centre.x, dz = world.z - v.centre.z;
    // Turn the world so the heading points up the map.
    Vec2 local{dx * v.cs - dz * v.sn, dx * v.sn + dz * v.cs};
    out = local * v.scale;
    float r = v.radius;
    float len = out.length();
    if (len <= r) return true;
    // Pulls the point back to the rim in the same direction: with radius 100, (300, 400) has
    // length 500 and becomes (60, 80). The result then counts as inside.
    if (clamp) out = out * (r / len);
    return clamp;
}

// Runs for every enabled marker each frame, so the cheap tests come first. The order matters:
// instance, unchanged view and placement, far distance, then the full mapping.
void MinimapPanel::Draw(const View& view, MinimapMarker& marker) {
    GameObject* inst = marker.markerInstance();
    if (!inst) {
        if (marker.removed()) return;  // its instance was destroyed: the marker is off the map
        inst =
            &gameObject().scene().CreateObject("Marker " + marker.gameObject().name(), &Root().transform());
        auto& rt = inst->AddComponent<RectTransform>();
        rt.sizeDelta = {marker.size, marker.size};
        auto& img = inst->AddComponent<Image>();
        img.sprite = marker.icon;
        img.color = marker.color;
        img.raycastTarget = false;
        // Also clears drawnBy_, so the unchanged test below cannot match for a new instance.
        marker.SetInstance(inst);
        marker.hadInstance_ = true;
    }
    // Most of the map's dots (the roads) lie beyond its reach at any time and are hidden there: one that
    // cannot have come into reach since it was last looked at is left as it is.
    const bool rim = clampToEdge && marker.onRim;
    // Back in metres: the distance from the centre to the edge of the map.
    const float reach = view.radius / view.scale;
    const unsigned version = marker.transform().version();
    // Comparing shown() as well means an instance shown or hidden from elsewhere is looked at
    // again.
    if (marker.drawnBy_ == this && marker.drawnSerial_ == viewSerial_ && marker.drawnVersion_ == version &&
        marker.drawnRim_ == rim && inst->shown() == marker.drawnShown_)
        return;
    marker.drawnBy_ = this;
    marker.drawnSerial_ = viewSerial_;
    marker.drawnVersion_ = version;
    marker.drawnRim_ = rim;
    if (!rim && marker.farBy_ > 0 && !inst->shown() && reach == marker.farReach_ && version == marker.farVersion_) {
        const float mx = view.centre.x - marker.farCentre_.x, mz = view.centre.z - marker.farCentre_.z;
        // A marker found 200 m away with a reach of 80 has farBy_ 120, so the centre must move at
        // least 120 m before it can come into reach. Turning the map does not matter, as it leaves
        // distances from the centre alone.
        if (mx * mx + mz * mz < marker.farBy_ * marker.farBy_) {
            marker.drawnShown_ = false;
            return;
        }
    }
    const Vec3 at = marker.transform().position();
    Vec2 p;
    bool inside = MapPoint(view, at, p, rim);
    RectTransform* rt = marker.rect_.get();
    if (!rt) {
        rt = inst->GetComponent<RectTransform>();
        marker.rect_ = rt;
    }
    if (rt) rt->anchoredPosition = p;
    if (inst->shown() != inside) inst->SetShown(inside);
    marker.drawnShown_ = inside;
    // Zero switches the far shortcut off; it is set again only for a marker hidden by distance.
    marker.farBy_ = 0;
    if (!inside && !rim) {
        const float dx = at.x - view.centre.x, dz = at.z - view.centre.z;
        marker.farBy_ = std::sqrt(dx * dx + dz * dz) - reach;
        marker.farReach_ = reach;
        marker.farCentre_ = view.centre;
        marker.farVersion_ = version;
    }
}

void MinimapPanel::OnAfterFrame() {
    // By index: drawing creates marker instances (images), never markers.
    const std::vector<MinimapMarker*>& markers = MinimapMarker::All();
    const View view = CurrentView();  // once a frame: the centre and heading are the same for every marker
    const View& was = lastView_;
    // Compared exactly, so the slightest change redraws the markers. The serial of 0 forces a
    // first bump even if the view equals the defaults.
    if (!(view.centre == was.centre) || view.cs != was.cs || view.sn != was.sn || view.radius != was.radius ||
        view.scale != was.scale || viewSerial_ == 0) {
        ++viewSerial_;
        lastView_ = view;
    }
    for (std::size_t i = 0; i < markers.size(); ++i)
        if (MinimapMarker* m = markers[i]; m->isActiveAndEnabled()) Draw(view, *m);
}

REGISTER_COMPONENT(MinimapPanel, target, worldRadius, rotateWithTarget, clampToEdge, markerRoot);

}  // namespace gw
