/*
 * Forwards scene queries and gravity to the active physics world, and answers with "no hit", an
 * empty list or default gravity when there is none.
 */
#include "platform/physics/physics.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace gw {

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

// The filter includes triggers, ignores no body, and has moved objects synchronised before the
// cast.
bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, int layerMask) {
    auto* w = PhysicsWorld::Active();
    return w && w->Raycast(origin, direction, maxDistance, hit, {layerMask, true, nullptr, true});
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask) {
    auto* w = PhysicsWorld::Active();
    return w ? w->RaycastAll(origin, direction, maxDistance, {layerMask, true, nullptr, true})
             : std::vector<RaycastHit>{};
}

bool Physics::Linecast(Vec3 from, Vec3 to, RaycastHit& hit, int layerMask) {
    // The segment becomes a unit direction and a length: from (0,0,0) to (0,0,4) casts along
    // (0,0,1) for 4. Two equal points have no direction and hit nothing.
    Vec3 d = to - from;
    float len = d.length();
    if (len <= 0) return false;
    return Raycast(from, d / len, len, hit, layerMask);
}

bool Physics::Linecast(Vec3 from, Vec3 to, int layerMask) {
    RaycastHit hit;
    return Linecast(from, to, hit, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, int layerMask) {
    auto* w = PhysicsWorld::Active();
    return w ? w->OverlapSphere(center, radius, layerMask) : std::vector<Collider*>{};
}

Vec3 Physics::gravity() {
    auto* w = PhysicsWorld::Active();
    // The same value a new physics world starts with, so callers see no difference before one
    // runs.
    return w ? w->gravity() : Vec3{0, -9.81f, 0};
}

void Physics::SetGravity(Vec3 g) {
    if (auto* w = PhysicsWorld::Active()) w->SetGravity(g);
}

}  // namespace gw
