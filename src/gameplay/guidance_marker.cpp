#include "gameplay/guidance_marker.h"

#include <cmath>
#include <string>

#include "gameplay/game_play_controller.h"
#include "gameplay/parking_point.h"
#include "gameplay/practice_level_script.h"
#include "platform/core/reflect.h"
#include "gameplay/ui_pulses.h"
#include "platform/minimap/minimap_marker.h"
#include "platform/minimap/minimap_panel.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {
bool OnScreen(const GameObject* o) {
    return o && o->shownInHierarchy();
}
}  // namespace

GameObject* GuidanceMarker::CurrentTarget(const PracticeLevelScript& m, Vec3 from) {
    int next = m.wayPointCollector;
    if (next >= 0 && next < m.wayPoints.count() && OnScreen(m.wayPoints[next].get()))
        return m.wayPoints[next].get();
    GameObject* best = nullptr;
    float bestDistance = 0;
    for (const auto& p : m.parkingPoint) {
        GameObject* bay = p ? &p->gameObject() : nullptr;
        if (!OnScreen(bay)) continue;
        float d = Distance(bay->transform().position(), from);
        if (!best || d < bestDistance) best = bay, bestDistance = d;
    }
    if (best) return best;
    // A work place, the later task objects first (the trench follows the pipe in the pipe level); an object
    // the machine carries (the pipe in the bucket) is no place to head for.
    for (int i : {2, 1, 0}) {
        GameObject* o = i < m.parkingObj.count() ? m.parkingObj[i].get() : nullptr;
        if (OnScreen(o) && !o->GetComponentInParent<VehicleController>()) return o;
    }
    return nullptr;
}

void GuidanceMarker::OnAfterFrame() {
    GamePlayController* g = GamePlayController::Registered();
    if (!g || g->activeCarIndex < 0 || g->activeCarIndex >= g->vehicle.count()) return;
    VehicleController* v = g->vehicle[g->activeCarIndex].get();
    PracticeLevelScript* m = g->levelNo >= 0 && g->levelNo < g->trainingLevel.count()
                                 ? g->trainingLevel[g->levelNo].get()
                                 : nullptr;
    if (!v || !m) return;
    Vec3 at = v->transform().position();
    if (MinimapPanel* panel = map.get()) panel->target = &v->transform();
    if (GameObject* dot = playerDot.get()) dot->transform().SetPosition(at);

    GameObject* target = CurrentTarget(*m, at);
    GameObject* a = arrow.get();
    if (!target) {
        if (a && a->shown()) a->Hide();
        if (Text* t = distanceText.get()) t->SetText("");
        return;
    }
    Vec3 to = target->transform().position();
    // The next gate or bay stands out on the minimap: its marker pulses.
    if (auto* mark = target->GetComponent<MinimapMarker>())
        if (GameObject* drawn = mark->markerInstance(); drawn && !drawn->GetComponent<ScaleUpDown>()) {
            auto& pulse = drawn->AddComponent<ScaleUpDown>();
            pulse.length = 0.5f;
            pulse.scalingSpeed = 0.75f;
        }
    if (a) {
        if (!a->shown()) a->Show();
        // Floating a few metres ahead on the way to the target, where the follow camera sees it.
        Vec3 flat{to.x - at.x, 0, to.z - at.z};
        float len = flat.length();
        Vec3 dir = len > 0.01f ? flat * (1.0f / len) : v->transform().forward();
        // Always the same way ahead: nearer, the vehicle itself would hide it from the follow camera.
        a->transform().SetPosition({at.x + dir.x * lead, at.y + arrowHeight, at.z + dir.z * lead});
        a->transform().SetEulerAngles(
            {35, std::atan2(dir.x, dir.z) * kRad2Deg, 0});  // nose down, so its shape shows
    }
    if (Text* t = distanceText.get()) {
        // Drawn on the minimap: hidden with it (the pop-ups and the parking hide the map).
        if (MinimapPanel* panel = map.get(); panel && !panel->gameObject().shownInHierarchy()) {
            t->SetText("");
            return;
        }
        float d = std::sqrt((to.x - at.x) * (to.x - at.x) + (to.z - at.z) * (to.z - at.z));
        t->SetText("Next: " + std::to_string(static_cast<int>(std::lround(d))) + " m");
    }
}

REGISTER_COMPONENT(GuidanceMarker, arrow, distanceText, map, playerDot, arrowHeight, lead);

}  // namespace gw
