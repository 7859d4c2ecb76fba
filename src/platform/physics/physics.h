#pragma once
// Scene queries against the physics world. Casts hit trigger colliders too; the layer mask decides.
#include <limits>
#include <vector>

#include "platform/core/math.h"

namespace gw {

class Collider;
class Rigidbody;
class Transform;

// Every layer but 2, the layer for objects casts should ignore.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kDefaultMask = ~(1 << kIgnoreRaycastLayer);
inline constexpr int kAllLayers = ~0;
constexpr int LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
}

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int kDefaultMask = gw::kDefaultMask;

    // The nearest hit along the ray within maxDistance; false (and hit untouched) when nothing is hit or
    // no physics world is running.
    static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                        int layerMask = kDefaultMask);
    static bool Raycast(Vec3 origin, Vec3 direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = kDefaultMask);
    // Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                              int layerMask = kDefaultMask);
    // The first hit on the segment from → to.
    static bool Linecast(Vec3 from, Vec3 to, RaycastHit& hit, int layerMask = kDefaultMask);
    static bool Linecast(Vec3 from, Vec3 to, int layerMask = kDefaultMask);
    // Colliders whose shapes overlap the sphere.
    static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask = kDefaultMask);

    static Vec3 gravity();
    static void SetGravity(Vec3 g);
};

}  // namespace gw
