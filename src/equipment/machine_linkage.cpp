#include "equipment/machine_linkage.h"

#include <cmath>

#include "platform/core/reflect.h"

namespace gw {

namespace {
// Puts a unit cylinder (its axis along local y) along the segment a→b of the given length.
void Lay(Transform& part, Vec3 a, Vec3 dir, float length, float thickness) {
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up();
    // The cylinder's axis is local y: turn it onto local z, then look along the ram.
    part.SetRotation(Quat::LookRotation(dir, up) * Quat::Euler({90, 0, 0}));
    part.SetPosition(a + dir * (length * 0.5f));
    Vec3 parentScale = part.parent() ? part.parent()->lossyScale() : Vec3{1, 1, 1};
    part.SetLocalScale({thickness / parentScale.x, length / parentScale.y, thickness / parentScale.z});
}
}  // namespace

void HydraulicRam::Place() {
    Vec3 a = from->transform().position();
    Vec3 b = to->transform().position();
    Vec3 d = b - a;
    float span = d.length();
    if (!(span > 1e-4f)) return;
    Vec3 dir = d / span;
    if (GameObject* g = barrel.get())
        Lay(g->transform(), a, dir, std::fmin(barrelLength, span), barrelThickness);
    if (GameObject* g = rod.get()) {
        float len = std::fmin(rodLength, span);
        Lay(g->transform(), b - dir * len, dir, len, rodThickness);
    }
}

void PlumbHanger::Place() {
    Transform* parent = transform().parent();
    float yaw = parent ? parent->eulerAngles().y : 0;
    transform().SetRotation(Quat::Euler({0, yaw, 0}));
}

REGISTER_COMPONENT(HydraulicRam, from, to, barrel, rod, barrelLength, rodLength, barrelThickness,
                   rodThickness);
REGISTER_COMPONENT(PlumbHanger);

}  // namespace gw
