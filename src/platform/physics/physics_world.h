#pragma once
// The engine system that runs the physics world (rank 200). Components register themselves while enabled;
// before each fixed step the world takes over what moved in the scene, after it writes dynamic bodies back
// and delivers trigger and collision events to both objects.
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/system.h"
#include "platform/physics/physics.h"

namespace gw {

class Engine;
class Collider;
class Rigidbody;
class Scene;

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    // Adds itself to the engine now and removes itself again when destroyed (tests, benchmarks).
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the running engine, or null.
    static PhysicsWorld* Active();

    void OnPhysicsStep(double dt) override;
    void OnSceneLoaded(Scene& scene) override;

    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    // Applies a kinematic switch at once, so a held body stops in the same frame.
    void ApplyKinematic(Rigidbody& b);
    // Registers whatever enabled physics components the scene already has.
    void Adopt(Scene& scene);

    struct CastFilter {
        int layerMask = kDefaultMask;
        bool includeTriggers = true;
        const Rigidbody* ignore = nullptr;  // skip this body's own colliders
        // Take over scene moves first. Per-step callers that only look at the world as the last step
        // left it (wheel rays) skip this.
        bool syncFirst = true;
    };
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, const CastFilter& filter);
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                       const CastFilter& filter);
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask);

    Vec3 gravity() const;
    void SetGravity(Vec3 g);

    int colliderCount() const;
    int bodyCount() const;

    struct Impl;  // Bullet lives behind this

private:
    std::unique_ptr<Impl> impl_;
    Engine* engine_ = nullptr;
};

}  // namespace gw
