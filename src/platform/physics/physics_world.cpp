#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/height_field.h"
#include "platform/core/log.h"
#include "platform/core/run_config.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace gw {

namespace {

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Bullet's constructor takes x, y, z and then w.
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
// Shape sizes: absolute, and a bad number counts as nothing rather than poisoning the broadphase.
float Size(float v) {
    return std::isfinite(v) ? std::fabs(v) : 0.0f;
}
Vec3 AbsVec(Vec3 v) {
    return {Size(v.x), Size(v.y), Size(v.z)};
}
// Unlike AbsVec this keeps the sign, because a centre offset may well be negative.
Vec3 FiniteVec(Vec3 v) {
    return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f,
            std::isfinite(v.z) ? v.z : 0.0f};
}
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// An axis other than 0 or 2 counts as y.
float Component(Vec3 v, int axis) {
    return axis == 0 ? v.x : axis == 2 ? v.z : v.y;
}

// Height fields are always solid ground.
bool TriggerOf(const Collider& c) {
    return c.isTrigger && c.shape() != Collider::Shape::HeightField;
}

// Times the other side's 0.5: 0.8 together, which holds things on slopes up to about 38 degrees.
constexpr float kSoilFriction = 1.6f;

// Stored as the user index of a Bullet object, these say whether its user pointer is a
// ColliderEntry or a BodyEntry. Resolve and MayAccept cast on the strength of them, so index and
// pointer must be set together.
constexpr int kColliderTag = 1;
constexpr int kBodyTag = 2;
// Lower bound for half extents and radii, so that a collider scaled flat still has some volume.
constexpr float kMinExtent = 0.001f;
// Rays without an end stop here: far beyond any level, and short enough for exact hits.
constexpr float kLongestRay = 5000;
// Contacts deeper than this count as touching; Bullet keeps points a little apart as well.
constexpr float kTouchDistance = 0.001f;

struct ShapeKey {
    Collider::Shape kind = Collider::Shape::Box;
    Vec3 center{};
    Vec3 extent{};
    float radius = 0;
    float height = 0;
    int direction = 1;
    // A height field's grid: its samples, where Bullet reads them, and the fixed height bounds.
    int columns = 0, rows = 0;
    const float* heights = nullptr;
    float lowest = 0, highest = 0;
    bool operator==(const ShapeKey&) const = default;
};

// The designer's shape as written, before the object's scale; cheap enough to compare every step.
ShapeKey KeyOf(const Collider& c, bool scaled = true) {
    ShapeKey k;
    k.kind = c.shape();
    Vec3 s = scaled ? AbsVec(c.transform().lossyScale()) : Vec3::One();
    switch (k.kind) {
        case Collider::Shape::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            k.center = Scale(FiniteVec(b.center), s);
            k.extent = Scale(AbsVec(b.size), s);
            break;
        }
        case Collider::Shape::Sphere: {
            auto& b = static_cast<const SphereCollider&>(c);
            k.center = Scale(FiniteVec(b.center), s);
            k.radius = Size(b.radius) * std::max({s.x, s.y, s.z});
            break;
        }
        case Collider::Shape::Capsule: {
            auto& b = static_cast<const CapsuleCollider&>(c);
            k.center = Scale(FiniteVec(b.center), s);
            k.direction = std::clamp(b.direction, 0, 2);
            float across = k.direction == 0   ? std::max(s.y, s.z)
                           : k.direction == 1 ? std::max(s.x, s.z)
                                              : std::max(s.x, s.y);
            k.radius = Size(b.radius) * across;
            k.height = Size(b.height) * Component(s, k.direction);
            break;
        }
        case Collider::Shape::HeightField: {
            const HeightField* f = static_cast<const HeightFieldCollider&>(c).field();
            if (!f || !f->ready()) break;
            k.columns = f->sampleColumns();
            k.rows = f->sampleRows();
            k.heights = f->heights().data();
            k.lowest = f->lowest;
            k.highest = f->highest;
            // Bullet centres the grid on its middle, halfway between the height bounds.
            const float cell = f->cell();
            k.extent = Scale(Vec3{cell, 1, cell}, s);
            k.center = Scale(Vec3{static_cast<float>(k.columns - 1) * cell * 0.5f, (k.lowest + k.highest) * 0.5f,
                                  static_cast<float>(k.rows - 1) * cell * 0.5f},
                             s);
            break;
        }
    }
    return k;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k) {
    switch (k.kind) {
        case Collider::Shape::Box: {
            Vec3 h = k.extent * 0.5f;
            return std::make_unique<btBoxShape>(
                btVector3(std::max(h.x, kMinExtent), std::max(h.y, kMinExtent), std::max(h.z, kMinExtent)));
        }
        case Collider::Shape::Sphere:
            return std::make_unique<btSphereShape>(std::max(k.radius, kMinExtent));
        case Collider::Shape::Capsule: {
            float r = std::max(k.radius, kMinExtent);
            float between = std::max(k.height - 2 * r, 0.0f);
            if (k.direction == 0) return std::make_unique<btCapsuleShapeX>(r, between);
            if (k.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, between);
            return std::make_unique<btCapsuleShape>(r, between);
        }
        case Collider::Shape::HeightField: {
            if (!k.heights) break;  // no samples yet: nothing to stand on
            // Split from each square's (+x, 0) corner to its (0, +z) corner, as HeightField draws it.
            auto field = std::make_unique<btHeightfieldTerrainShape>(k.columns, k.rows, k.heights, k.lowest,
                                                                     k.highest, 1, false);
            field->setLocalScaling(ToBt(k.extent));
            return field;
        }
    }
    return std::make_unique<btSphereShape>(kMinExtent);
}

// Bullet damps by (1 - d)^dt; the designer's drag means v / (1 + drag * dt) per step.
btScalar BulletDamping(float drag) {
    if (drag <= 0) return 0;
    double dt = Engine::kFixedDeltaTime;
    // Solves (1 - d)^dt = 1 / (1 + drag * dt) for d. With a step of 0.02 and drag 1, 1.02 to the
    // power -50 is about 0.372, so d is about 0.628, and one step then leaves 1 / 1.02 of the
    // speed.
    double d = 1.0 - std::pow(1.0 + drag * dt, -1.0 / dt);
    return static_cast<btScalar>(std::clamp(d, 0.0, 1.0));
}

// A placement with a bad number (a game bug) stays where physics last had it.
bool FinitePose(const Transform& t) {
    Quat q = t.rotation();
    return Finite(t.position()) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
           std::isfinite(q.w);
}

btTransform PoseOf(const Transform& t) {
    // For an object being built there is no earlier pose to keep, so identity stands in. SyncPoses
    // tests FinitePose itself before it moves an object that already exists.
    if (!FinitePose(t)) return btTransform::getIdentity();
    return btTransform(ToBt(t.rotation().Normalized()), ToBt(t.position()));
}

}  // namespace

struct PhysicsWorld::Impl {
    struct BodyEntry;

    struct ColliderEntry {
        Collider* collider = nullptr;
        std::uint64_t seq = 0;
        BodyEntry* owner = nullptr;  // the body it belongs to, if any
        bool trigger = false;
        bool built = false;
        ShapeKey key;
        ShapeKey raw;  // KeyOf without the scale
        // A box's fields as raw was taken from them: while they stay the same bits, raw stays the same and
        // the per-step check skips building the key again (most colliders are boxes that never change).
        bool rawFromBox = false;
        Vec3 boxCenter{}, boxSize{};
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;  // static collider or trigger ghost; null for body parts
        bool outside = false;  // a still one: in the broadphase but not in the world's list (AddStill)
        int childIndex = -1;
        unsigned version = ~0u;
        bool moved = false;  // a static one that the hierarchy has moved since it was built
        std::uint64_t fieldRevision = 0;  // a height field's revision its sleepers were last woken for
        bool warned = false;
        btTransform childLocal = btTransform::getIdentity();
    };

    // Bullet's side of one rigidbody. The -1 values cannot match real settings of mass or
    // freezing, so the first pass of ApplyBodyInputs or ApplyMass sends those to Bullet.
    struct BodyEntry {
        Rigidbody* rb = nullptr;
        std::uint64_t seq = 0;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        std::vector<ColliderEntry*> children;
        // Transform version after the last exchange in either direction. WriteBack updates it too,
        // so a differing version means that somebody other than physics moved the object.
        unsigned writtenVersion = ~0u;
        bool kinematic = false;
        float mass = -1;
        float drag = -1, angularDrag = -1;
        int frozen = -1;
        bool warned = false;
        bool gravity = true;
        Vec3 com{};
        // Asks SyncStructure for a new compound shape; several changed parts then cost one
        // rebuild.
        bool needsShape = true;
    };

    // One touching pair. CollectEvents makes a the collider with the lower seq, matching the order
    // in PairKey.
    struct Contact {
        Collider* a = nullptr;
        Collider* b = nullptr;
        Vec3 point{};
        Vec3 relativeVelocity{};            // b's velocity minus a's
        bool toldA = false, toldB = false;  // which sides heard the enter, so only they hear the exit
    };
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;

    // Bullet's pools of contact manifolds and pair algorithms, filled in at creation, default to 4096 each
    // (about 5 MB written at every start, 1.5 ms); the six missions never keep ten manifolds at once, a
    // quarter of that is still a hundred times as many, and past a pool's end Bullet takes from the heap.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btGhostPairCallback ghostCallback;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::unordered_map<Collider*, std::unique_ptr<ColliderEntry>> colliders;
    std::unordered_map<Rigidbody*, std::unique_ptr<BodyEntry>> bodies;
    std::map<PairKey, Contact> triggerPairs;
    std::map<PairKey, Contact> collisionPairs;
    std::vector<ColliderEntry*> fields;  // built height-field colliders
    // The colliders on each transform, whose moves the watcher lists.
    std::unordered_map<const Transform*, std::vector<ColliderEntry*>> onTransform;
    TransformWatcher watcher;
    std::vector<ColliderEntry*> polled;  // every collider but the still solid ones
    bool pollDirty = true;
    std::uint64_t nextSeq = 1;
    bool structureDirty = false;
    std::uint64_t syncedAt = ~0ull;  // Transform::changeCount() when the poses were last taken over

    Impl() {
        // Bullet needs this callback to keep the overlap lists of pair-caching ghosts.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bounds of still objects are set when they are placed or moved (updateSingleAabb), not every step.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        for (auto& [c, e] : colliders)
            if (e->object) LeaveWorld(*e);
        for (auto& [r, b] : bodies)
            if (b->body) world.removeRigidBody(b->body.get());
    }

    // ---- lookup ----

    ColliderEntry* Resolve(const btCollisionObject* o, int childIndex) const {
        if (!o) return nullptr;
        // Objects that carry neither tag, such as the probe of OverlapSphere, resolve to null and
        // are dropped by the callers.
        if (o->getUserIndex() == kColliderTag) return static_cast<ColliderEntry*>(o->getUserPointer());
        if (o->getUserIndex() == kBodyTag) {
            auto* b = static_cast<BodyEntry*>(o->getUserPointer());
            if (childIndex >= 0 && static_cast<size_t>(childIndex) < b->children.size())
                return b->children.at(static_cast<size_t>(childIndex));
            // With a single part the answer is clear even when Bullet gives no child index.
            if (b->children.size() == 1) return b->children.front();
        }
        return nullptr;
    }

    // Null also for a rigidbody that is not registered here; its colliders are then treated as
    // static until it is.
    BodyEntry* BodyOf(Rigidbody* rb) const {
        if (!rb) return nullptr;
        auto it = bodies.find(rb);
        return it == bodies.end() ? nullptr : it->second.get();
    }

    // ---- structure ----

    void RemoveObject(ColliderEntry& e) {
        pollDirty = true;
        fields.erase(std::remove(fields.begin(), fields.end(), &e), fields.end());
        if (e.object) {
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(e.object->getBroadphaseHandle(),
                                                                      &dispatcher);
            LeaveWorld(e);
            e.object.reset();
        }
    }

    // Static scenery (a still solid collider) goes into the broadphase only, not into the world's list of
    // objects: Bullet walks that list several times a step (islands, kinematic motion, bounds), and a still
    // static thing needs none of it. Bodies meet it through the broadphase's pairs, rays and overlap tests
    // through the broadphase, which is all a static object takes part in.
    void AddStill(ColliderEntry& e) {
        btCollisionObject& o = *e.object;
        o.setActivationState(ISLAND_SLEEPING);
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        o.setBroadphaseHandle(broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o,
                                                     btBroadphaseProxy::StaticFilter,
                                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter,
                                                     &dispatcher));
        e.outside = true;
    }

    void LeaveWorld(ColliderEntry& e) {
        btCollisionObject& o = *e.object;
        if (!e.outside) {
            world.removeCollisionObject(&o);
            return;
        }
        e.outside = false;
        if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
            broadphase.destroyProxy(proxy, &dispatcher);
            o.setBroadphaseHandle(nullptr);
        }
    }

    static void TakeRaw(ColliderEntry& e) {
        e.raw = KeyOf(*e.collider, false);
        // A key with a NaN in it never equals itself: such a box keeps the full check.
        e.rawFromBox = e.raw.kind == Collider::Shape::Box && e.raw == e.raw;
        if (e.rawFromBox) {
            const auto& b = static_cast<const BoxCollider&>(*e.collider);
            e.boxCenter = b.center;
            e.boxSize = b.size;
        }
    }

    static bool RawChanged(const ColliderEntry& e) {
        if (e.rawFromBox) {
            const auto& b = static_cast<const BoxCollider&>(*e.collider);
            if (std::memcmp(&b.center, &e.boxCenter, sizeof(Vec3)) == 0 &&
                std::memcmp(&b.size, &e.boxSize, sizeof(Vec3)) == 0)
                return false;
        }
        return !(KeyOf(*e.collider, false) == e.raw);
    }

    void BuildObject(ColliderEntry& e) {
        pollDirty = true;
        e.key = KeyOf(*e.collider);
        TakeRaw(e);
        e.shape = MakeShape(e.key);
        const Transform& t = e.collider->transform();
        btTransform pose = PoseOf(t) * btTransform(btQuaternion::getIdentity(), ToBt(e.key.center));
        if (e.trigger) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            ghost->setCollisionShape(e.shape.get());
            ghost->setWorldTransform(pose);
            ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // A sleeping ghost next to a sleeping body would stop seeing it.
            ghost->setActivationState(DISABLE_DEACTIVATION);
            e.object = std::move(ghost);
            e.object->setUserIndex(kColliderTag);
            e.object->setUserPointer(&e);
            // Still triggers do not watch still colliders: nothing there can ever change.
            int mask = (e.owner || e.moved) ? btBroadphaseProxy::AllFilter
                                            : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
            world.addCollisionObject(e.object.get(), btBroadphaseProxy::SensorTrigger, mask);
        } else {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, e.shape.get());
            info.m_startWorldTransform = pose;
            auto body = std::make_unique<btRigidBody>(info);
            // Soil grips: what lies on a heap's natural slope stays there.
            if (e.key.kind == Collider::Shape::HeightField) body->setFriction(kSoilFriction);
            e.object = std::move(body);
            e.object->setUserIndex(kColliderTag);
            e.object->setUserPointer(&e);
            if (e.moved) {
                e.object->setCollisionFlags(e.object->getCollisionFlags() |
                                            btCollisionObject::CF_KINEMATIC_OBJECT);
                e.object->setActivationState(DISABLE_DEACTIVATION);
                world.addRigidBody(static_cast<btRigidBody*>(e.object.get()),
                                   btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
            } else {
                AddStill(e);
            }
        }
        e.version = t.version();
        if (e.key.kind == Collider::Shape::HeightField) {
            fields.push_back(&e);
            if (const HeightField* f = static_cast<const HeightFieldCollider*>(e.collider)->field())
                e.fieldRevision = f->revision();
        }
    }

    // Height fields change in place. One whose samples moved elsewhere (resized, or gone) is rebuilt
    // before Bullet reads them again; one that was dug or heaped wakes the bodies over it, which would
    // otherwise sleep on in the air or inside a heap, and forgets its contacts: a kept contact point
    // measures against where the ground was and would go on holding a body up there.
    void SyncFields() {
        for (std::size_t n = 0; n < fields.size(); ++n) {
            ColliderEntry& e = *fields[n];
            const HeightField* f = static_cast<const HeightFieldCollider*>(e.collider)->field();
            const ShapeKey now = KeyOf(*e.collider);
            if (now.heights != e.key.heights || now.columns != e.key.columns || now.rows != e.key.rows ||
                now.lowest != e.key.lowest || now.highest != e.key.highest) {
                RemoveObject(e);
                BuildObject(e);  // back on the list, at the end
                --n;
                continue;
            }
            if (!f || f->revision() == e.fieldRevision || !e.object) continue;
            e.fieldRevision = f->revision();
            btVector3 lo, hi;
            e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), lo, hi);
            for (int m = 0, count = dispatcher.getNumManifolds(); m < count; ++m) {
                btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
                if (manifold->getBody0() == e.object.get() || manifold->getBody1() == e.object.get())
                    manifold->clearManifold();
            }
            for (auto& [rb, b] : bodies) {
                if (!b->body || b->kinematic) continue;
                btVector3 blo, bhi;
                b->body->getAabb(blo, bhi);
                if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) b->body->activate(true);
            }
        }
    }

    void RebuildBodyShape(BodyEntry& b) {
        b.needsShape = false;
        std::sort(b.children.begin(), b.children.end(),
                  [](const ColliderEntry* x, const ColliderEntry* y) { return x->seq < y->seq; });
        // Out of the world before its old parts go away.
        if (b.body) world.removeRigidBody(b.body.get());
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        const Transform& bt = b.rb->transform();
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderEntry* c = b.children.at(i);
            c->key = KeyOf(*c->collider);
            TakeRaw(*c);
            c->shape = MakeShape(c->key);
            c->childIndex = static_cast<int>(i);
            c->childLocal = ChildLocal(bt, *c, b.com);
            c->version = c->collider->transform().version();
            compound->addChildShape(c->childLocal, c->shape.get());
        }
        bool fresh = !b.body;
        if (fresh) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, compound.get());
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserIndex(kBodyTag);
            b.body->setUserPointer(&b);
            b.body->setWorldTransform(BodyPose(b));
        } else {
            b.body->setCollisionShape(compound.get());
        }
        b.compound = std::move(compound);
        b.mass = -1;  // mass properties depend on the shape
        ApplyMass(b);
        world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (fresh) b.writtenVersion = b.rb->transform().version();
    }

    // Bullet puts a body's origin at its centre of mass. An object at (0,0,0) with com (0,-0.5,0)
    // gives a body at (0,-0.5,0); WriteBack undoes the offset with -com.
    btTransform BodyPose(const BodyEntry& b) const {
        return PoseOf(b.rb->transform()) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    }

    // A part's placement relative to the body's centre of mass.
    static btTransform ChildLocal(const Transform& bodyT, const ColliderEntry& c, Vec3 com) {
        const Transform& ct = c.collider->transform();
        Quat bodyInv = bodyT.rotation().Normalized().Inverse();
        Quat ctRot = ct.rotation().Normalized();
        // The centre is scaled already, so it is only rotated before being added.
        Vec3 worldCenter = ct.position() + ctRot * c.key.center;
        // Taken into the body's axes, then measured from the centre of mass. For an unrotated body
        // at (10,0,0) with com (0,-0.5,0), a part centred at (11,0,0) ends up at (1,0.5,0).
        Vec3 local = bodyInv * (worldCenter - bodyT.position()) - com;
        return btTransform(ToBt((bodyInv * ctRot).Normalized()), ToBt(local));
    }

    // Sends mass and the kinematic state to Bullet when either has changed. The body must exist;
    // setting b.mass to -1 beforehand forces the work, as RebuildBodyShape does.
    void ApplyMass(BodyEntry& b) {
        Rigidbody& rb = *b.rb;
        // Zero would mean "static" to Bullet, so small or negative masses are raised to 0.0001; a
        // mass that is not a finite number counts as 1.
        float mass = std::isfinite(rb.mass) ? std::max(rb.mass, 1e-4f) : 1.0f;
        bool kinematic = rb.isKinematic;
        if (b.mass == mass && b.kinematic == kinematic) return;
        b.mass = mass;
        b.kinematic = kinematic;
        btRigidBody& body = *b.body;
        if (kinematic) {
            body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.setActivationState(DISABLE_DEACTIVATION);
            // WriteBack skips kinematic bodies, so the component's copies would otherwise keep the
            // last speeds.
            rb.velocity_ = {};
            rb.angularVelocity_ = {};
        } else {
            btVector3 inertia(0, 0, 0);
            if (b.compound && b.compound->getNumChildShapes() > 0)
                b.compound->calculateLocalInertia(mass, inertia);
            // A body without parts has no inertia of its own, and Bullet reads zero as "cannot be
            // turned". The substitute is that of a solid ball of radius 1: mass 2 gives 0.8 about
            // each axis.
            if (inertia.isZero()) inertia = btVector3(mass, mass, mass) * btScalar(0.4f);
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(mass, inertia);
            body.updateInertiaTensor();
            // forceActivationState is needed here: the plain setter leaves DISABLE_DEACTIVATION,
            // set while kinematic, in place.
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        // Forced because Bullet stores gravity as a force: at 9.81, mass 2 needs 19.62, so a
        // changed mass needs a new value even if useGravity is the same.
        ApplyGravity(b, true);
    }

    void ApplyGravity(BodyEntry& b, bool force = false) {
        bool g = b.rb->useGravity;
        if (g == b.gravity && !force) return;
        b.gravity = g;
        btRigidBody& body = *b.body;
        if (g && !b.kinematic) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(world.getGravity());
        } else {
            // Without the flag Bullet would hand the world's gravity back when the body is added
            // again or the world's gravity changes.
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }

    // Decides for every collider whether it is a static part, a body part or a trigger, and rebuilds what
    // changed. Runs only after registrations or hierarchy changes.
    void SyncStructure() {
        if (!structureDirty) return;
        structureDirty = false;
        for (auto& [rb, b] : bodies) {
            Vec3 com = rb->centerOfMass;
            if (!(com == b->com)) {
                b->com = com;
                b->needsShape = true;
            }
        }
        for (auto& [c, e] : colliders) {
            BodyEntry* want = BodyOf(c->attachedRigidbody());
            bool trigger = TriggerOf(*c);
            if (e->built && want == e->owner && trigger == e->trigger) continue;
            if (e->owner && !e->trigger) {
                auto& ch = e->owner->children;
                ch.erase(std::remove(ch.begin(), ch.end(), e.get()), ch.end());
                e->owner->needsShape = true;
            }
            RemoveObject(*e);
            e->owner = want;
            e->trigger = trigger;
            e->built = true;
            e->childIndex = -1;
            if (want && !trigger) {
                want->children.push_back(e.get());
                want->needsShape = true;
            } else {
                BuildObject(*e);
            }
        }
        for (auto& [rb, b] : bodies)
            if (b->needsShape) RebuildBodyShape(*b);
    }

    // A still solid collider (static, never moved, not a trigger) is looked at only when the hierarchy moves
    // it, so scenery costs a step nothing; every other collider is looked at on every sync.
    static bool Still(const ColliderEntry& e) { return e.object && !e.owner && !e.trigger && !e.moved; }

    // The colliders looked at on every sync, listed again after something may have changed a collider's kind.
    void ListPolled() {
        if (!pollDirty) return;
        pollDirty = false;
        polled.clear();
        for (auto& [c, e] : colliders)
            if (!Still(*e)) polled.push_back(e.get());
    }

    void SyncCollider(ColliderEntry& entry) {
        ColliderEntry* e = &entry;
        const Collider* c = e->collider;
        if (TriggerOf(*c) != e->trigger) {
            structureDirty = true;
            return;
        }
        const Transform& t = c->transform();
        unsigned v = t.version();
        bool reshaped = RawChanged(*e) || (v != e->version && !(KeyOf(*c) == e->key));
        if (e->object) {
            if (reshaped) {
                RemoveObject(*e);
                BuildObject(*e);
                return;
            }
            if (v == e->version) return;
            e->version = v;
            if (!FinitePose(t)) {
                if (!e->warned)
                    log::Error(
                        "Physics: {} was placed at a position that is not a number; its collider stays "
                        "where it was",
                        c->gameObject().path());
                e->warned = true;
                return;
            }
            // Moved by the hierarchy: a re-parent may have put it under a body.
            if (BodyOf(c->attachedRigidbody()) != e->owner) structureDirty = true;
            if (!e->owner && !e->moved) {
                // First move: from now on it is a moving part and meets other static things.
                e->moved = true;
                RemoveObject(*e);
                BuildObject(*e);
                return;
            }
            btTransform pose = PoseOf(t) * btTransform(btQuaternion::getIdentity(), ToBt(e->key.center));
            e->object->setWorldTransform(pose);
            e->object->setInterpolationWorldTransform(pose);
            world.updateSingleAabb(e->object.get());
        } else if (e->owner) {
            if (reshaped) {
                e->owner->needsShape = true;
                structureDirty = true;
                return;
            }
            if (v == e->version) return;
            e->version = v;
            if (BodyOf(c->attachedRigidbody()) != e->owner) structureDirty = true;
            btTransform local = ChildLocal(e->owner->rb->transform(), *e, e->owner->com);
            if (!(local.getOrigin() == e->childLocal.getOrigin()) ||
                !(local.getRotation() == e->childLocal.getRotation())) {
                e->childLocal = local;
                e->owner->compound->updateChildTransform(e->childIndex, local, true);
                e->owner->body->activate(true);
            }
        }
    }

    // Before a step (or a cast): objects moved by the scene take their new places.
    void SyncPoses() {
        SyncFields();
        // Once per step and per cast only if something moved or registered since: with nothing moved a
        // cast costs no walk.
        if (!structureDirty && syncedAt == Transform::changeCount()) return;
        syncedAt = Transform::changeCount();
        for (Transform* t : watcher.TakeMoved()) {
            auto it = onTransform.find(t);
            if (it == onTransform.end()) continue;
            for (ColliderEntry* e : it->second)
                if (Still(*e)) SyncCollider(*e);
        }
        ListPolled();
        // By index: a rebuild during the walk only marks the list for making again.
        for (std::size_t i = 0, n = polled.size(); i < n; ++i) SyncCollider(*polled[i]);
        for (auto& [rb, b] : bodies) {
            if (!b->body) continue;
            unsigned v = rb->transform().version();
            if (v == b->writtenVersion) continue;
            // Placed by the game (or following its object while kinematic).
            b->writtenVersion = v;
            if (!FinitePose(rb->transform())) {
                if (!b->warned)
                    log::Error(
                        "Physics: {} was placed at a position that is not a number; it stays where it was",
                        rb->gameObject().path());
                b->warned = true;
                continue;
            }
            btTransform pose = BodyPose(*b);
            b->body->setWorldTransform(pose);
            b->body->setInterpolationWorldTransform(pose);
            b->body->activate(true);
            world.updateSingleAabb(b->body.get());
        }
        SyncStructure();
    }

    // Passes on what the game has set on each rigidbody since the last step. Settings are sent
    // only when they differ from the entry's copy; forces, impulses and written velocities are
    // used once and cleared.
    void ApplyBodyInputs() {
        for (auto& [rb, b] : bodies) {
            if (!b->body) continue;
            ApplyMass(*b);
            ApplyGravity(*b);
            if (rb->drag != b->drag || rb->angularDrag != b->angularDrag) {
                b->drag = rb->drag;
                b->angularDrag = rb->angularDrag;
                b->body->setDamping(BulletDamping(rb->drag), BulletDamping(rb->angularDrag));
            }
            btRigidBody& body = *b->body;
            if (b->frozen != (rb->freezeRotation ? 1 : 0)) {
                b->frozen = rb->freezeRotation ? 1 : 0;
                body.setAngularFactor(rb->freezeRotation ? 0.0f : 1.0f);
                if (rb->freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
            }
            if (b->kinematic) {
                // Dropped, not saved up, so that forces collected while kinematic do not burst out
                // later.
                rb->force_ = rb->torque_ = rb->impulse_ = rb->angularImpulse_ = {};
                rb->velocityWritten_ = rb->angularWritten_ = false;
                continue;
            }
            bool wake = false;
            // Written velocities go in before impulses, which add to them: velocity 3 plus an
            // impulse of 4 on mass 2 along the same axis gives 5.
            if (rb->velocityWritten_) {
                body.setLinearVelocity(ToBt(rb->velocity_));
                rb->velocityWritten_ = false;
                wake = true;
            }
            if (rb->angularWritten_) {
                body.setAngularVelocity(ToBt(rb->angularVelocity_));
                rb->angularWritten_ = false;
                wake = true;
            }
            // Zero input does not wake the body, so resting bodies may stay asleep.
            if (rb->force_.sqrLength() > 0 || rb->torque_.sqrLength() > 0) {
                body.applyCentralForce(ToBt(rb->force_));
                body.applyTorque(ToBt(rb->torque_));
                wake = true;
            }
            if (rb->impulse_.sqrLength() > 0 || rb->angularImpulse_.sqrLength() > 0) {
                body.applyCentralImpulse(ToBt(rb->impulse_));
                body.applyTorqueImpulse(ToBt(rb->angularImpulse_));
                wake = true;
            }
            // Forces act for one step; the game must add them again for the next.
            rb->force_ = rb->torque_ = rb->impulse_ = rb->angularImpulse_ = {};
            if (wake) body.activate(true);
        }
    }

    // Copies the simulated poses and velocities to the components. Kinematic bodies are left out,
    // since their transforms lead and Bullet follows.
    void WriteBack() {
        for (auto& [rb, b] : bodies) {
            if (!b->body || b->kinematic) continue;
            const btTransform& t = b->body->getWorldTransform();
            btTransform objectPose = t * btTransform(btQuaternion::getIdentity(), ToBt(-b->com));
            Transform& tr = rb->transform();
            tr.SetPosition(FromBt(objectPose.getOrigin()));
            tr.SetRotation(FromBt(objectPose.getRotation()).Normalized());
            // Marks the change as physics's own; otherwise the next SyncPoses would take it for a
            // placement by the game, set the body again and wake it.
            b->writtenVersion = tr.version();
            rb->velocity_ = FromBt(b->body->getLinearVelocity());
            rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
        }
    }

    // Includes the spin: a body turning at 2 radians per second moves at 6 units per second at a
    // point 3 units from its axis. Colliders without a body count as still.
    Vec3 VelocityAt(const ColliderEntry& e, const btVector3& point) const {
        if (!e.owner || !e.owner->body) return {};
        return FromBt(
            e.owner->body->getVelocityInLocalPoint(point - e.owner->body->getCenterOfMassPosition()));
    }

    // The lower number comes first, so 7 with 3 and 3 with 7 both give {3, 7}.
    static PairKey KeyFor(const ColliderEntry* a, const ColliderEntry* b) {
        return a->seq < b->seq ? PairKey{a->seq, b->seq} : PairKey{b->seq, a->seq};
    }

    // ---- events ----

    struct Event {
        enum Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
        PairKey key;
        // Links instead of pointers: an earlier handler of the same step may destroy either
        // collider before this event's turn.
        Link<Collider> a, b;
        Vec3 point{};
        Vec3 relativeVelocity{};
        // Copied for exits, because the pair is no longer in triggerPairs when they are delivered,
        // and the told flags are needed then.
        Contact contact;
    };

    // Builds this step's touching pairs from Bullet's manifolds and compares them with the stored
    // ones. Events come out as trigger exits, trigger enters, then collision enters, each group
    // ordered by pair key. A collision that ends raises no event.
    std::vector<Event> CollectEvents() {
        std::map<PairKey, Contact> triggers, collisions;
        int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& pt = m->getContactPoint(p);
                // A positive distance is a gap: 0.0005 still counts as touching, 0.01 does not.
                if (pt.getDistance() > kTouchDistance) continue;
                ColliderEntry* a = Resolve(m->getBody0(), pt.m_index0);
                ColliderEntry* b = Resolve(m->getBody1(), pt.m_index1);
                if (!a || !b || a == b) continue;
                // Two colliders on the same object do not report each other.
                if (&a->collider->gameObject() == &b->collider->gameObject()) continue;
                if (a->owner && a->owner == b->owner) continue;  // parts of one body never meet
                if (!a->owner && !b->owner && !a->moved && !b->moved) continue;  // nor two still things
                PairKey key = KeyFor(a, b);
                // Brings a and b into the order of the key, so that toldA and toldB mean the same
                // side from step to step.
                if (a->seq > b->seq) std::swap(a, b);
                auto& into = (a->trigger || b->trigger) ? triggers : collisions;
                // A pair can have many contact points; the first accepted one stands for it.
                if (into.count(key)) continue;
                btVector3 wp = pt.getPositionWorldOnB();
                into[key] =
                    Contact{a->collider, b->collider, FromBt(wp), VelocityAt(*b, wp) - VelocityAt(*a, wp)};
            }
        }
        std::vector<Event> events;
        for (auto& [key, c] : triggerPairs) {
            auto still = triggers.find(key);
            if (still == triggers.end()) {
                events.push_back({Event::TriggerExit, key, c.a, c.b, c.point, {}, c});
            } else {
                // This step's contact starts with both flags false, so what was already told has
                // to be carried over or the later exit would be lost.
                still->second.toldA = c.toldA;
                still->second.toldB = c.toldB;
            }
        }
        for (auto& [key, c] : triggers)
            if (!triggerPairs.count(key))
                events.push_back({Event::TriggerEnter, key, c.a, c.b, c.point, {}, c});
        for (auto& [key, c] : collisions)
            if (!collisionPairs.count(key))
                events.push_back({Event::CollisionEnter, key, c.a, c.b, c.point, c.relativeVelocity, c});
        // Stored before anything is delivered, so handlers that remove colliders work on the
        // current pairs through DropPairs.
        triggerPairs = std::move(triggers);
        collisionPairs = std::move(collisions);
        return events;
    }

    // The objects that hear about a collider's contacts: its own, and its body's when that is an ancestor.
    static std::vector<GameObject*> Listeners(const Collider& c) {
        std::vector<GameObject*> out{&c.gameObject()};
        if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
            out.push_back(&rb->gameObject());
        return out;
    }

    template <class F>
    static void Deliver(const Collider& self, const char* what, F&& call) {
        Engine& engine = Engine::Get();
        for (GameObject* go : Listeners(self)) {
            // A scene on its way out hears nothing more.
            if (&go->scene() != &engine.scene() || go->destroyed()) continue;
            // A handler may add or destroy components, so the list is copied first, and each token
            // tells whether its component still lives when its turn comes.
            std::vector<std::pair<Behaviour*, std::shared_ptr<LifeToken>>> targets;
            for (auto& comp : go->components()) targets.emplace_back(comp.get(), comp->token());
            for (auto& target : targets) {
                Behaviour* b = target.first;
                if (!target.second->alive || !b->isActiveAndEnabled()) continue;
                engine.Guard(b, what, [&] { call(*b); });
            }
        }
    }

    void DeliverTrigger(bool enter, Collider& self, Collider& other) {
        // A handler may destroy the other collider; the behaviours after it are then skipped.
        Link<Collider> otherLink(&other);
        Deliver(self, enter ? "OnTriggerEnter" : "OnTriggerExit", [&](Behaviour& beh) {
            if (Collider* o = otherLink.get()) enter ? beh.OnTriggerEnter(*o) : beh.OnTriggerExit(*o);
        });
    }

    // Only a side that was told of the enter hears the exit, so the two calls stay balanced.
    void DeliverExit(const Contact& c) {
        Link<Collider> a(c.a), b(c.b);
        if (c.toldA && a.get() && b.get()) DeliverTrigger(false, *a, *b);
        if (c.toldB && a.get() && b.get()) DeliverTrigger(false, *b, *a);
    }

    void DeliverEnter(const PairKey& key, Link<Collider>& a, Link<Collider>& b) {
        for (int side = 0; side < 2; ++side) {
            // Looked up again for each side, as the first side's handler may have ended the pair.
            // The flag is set before the call, so that if the handler removes a collider,
            // DropPairs already knows to send this side its exit.
            auto it = triggerPairs.find(key);
            if (it == triggerPairs.end() || !a.get() || !b.get()) return;  // ended meanwhile
            (side == 0 ? it->second.toldA : it->second.toldB) = true;
            if (side == 0)
                DeliverTrigger(true, *a, *b);
            else
                DeliverTrigger(true, *b, *a);
        }
    }

    void Dispatch(std::vector<Event>& events) {
        for (Event& ev : events) {
            Collider* a = ev.a.get();
            Collider* b = ev.b.get();
            if (!a || !b) continue;
            switch (ev.kind) {
                case Event::TriggerExit:
                    if (triggerPairs.count(ev.key)) continue;  // it came back meanwhile
                    DeliverExit(ev.contact);
                    break;
                case Event::TriggerEnter:
                    DeliverEnter(ev.key, ev.a, ev.b);
                    break;
                case Event::CollisionEnter: {
                    // An earlier handler may have taken one of the colliders out of the world,
                    // which drops the pair.
                    if (!collisionPairs.count(ev.key)) continue;
                    Collision forA{b, &b->gameObject(), ev.point, ev.relativeVelocity};
                    Deliver(*a, "OnCollisionEnter", [&](Behaviour& beh) { beh.OnCollisionEnter(forA); });
                    // The first side's handlers may have destroyed either collider.
                    if (!ev.a.get() || !ev.b.get()) break;
                    // Each side sees the other's velocity minus its own, hence the sign: if b
                    // falls at (0,-3,0) onto a still a, then a is given (0,-3,0) and b is given
                    // (0,3,0).
                    Collision forB{a, &a->gameObject(), ev.point, -ev.relativeVelocity};
                    Deliver(*b, "OnCollisionEnter", [&](Behaviour& beh) { beh.OnCollisionEnter(forB); });
                    break;
                }
            }
        }
    }

    // A collider leaving the world ends its overlaps now, with an exit on both sides.
    void DropPairs(const ColliderEntry& e) {
        // The pairs are taken out of both maps before the first exit is sent, because handlers may
        // remove further colliders and come back into this function.
        std::vector<Contact> ended;
        for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
            if (it->first.first == e.seq || it->first.second == e.seq) {
                ended.push_back(it->second);
                it = triggerPairs.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = collisionPairs.begin(); it != collisionPairs.end();)
            it = (it->first.first == e.seq || it->first.second == e.seq) ? collisionPairs.erase(it)
                                                                         : std::next(it);
        for (Contact& c : ended) DeliverExit(c);
    }

    // ---- queries ----

    bool Accept(const ColliderEntry* e, const CastFilter& f) const {
        if (!e) return false;
        // LayerBit gives 0 for a layer outside 0 to 31, so such an object is rejected even by a
        // mask of all layers; layer 3 tests bit value 8.
        if (!(LayerBit(e->collider->gameObject().layer()) & f.layerMask)) return false;
        if (!f.includeTriggers && e->trigger) return false;
        // Covers the triggers that belong to the ignored body as well as its solid parts.
        if (f.ignore && e->owner && e->owner->rb == f.ignore) return false;
        return true;
    }
    // Whether any hit on o could pass the filter: casts skip the shape test of objects that cannot (a
    // wheel's own body, layers outside the mask), which gives the same hits for less work.
    bool MayAccept(const btCollisionObject* o, const CastFilter& f) const {
        if (!o) return false;
        if (o->getUserIndex() == kColliderTag)
            return Accept(static_cast<const ColliderEntry*>(o->getUserPointer()), f);
        if (o->getUserIndex() != kBodyTag) return true;
        auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        if (f.ignore && b->rb == f.ignore) return false;
        // One acceptable part is enough to test the body; a hit on another of its parts is still
        // refused by Accept in addSingleResult.
        for (const ColliderEntry* e : b->children)
            if (Accept(e, f)) return true;
        return false;
    }
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Joins a running engine by hand. The scene may already hold enabled components, which Adopt picks
// up.
PhysicsWorld::PhysicsWorld(Engine& engine) : PhysicsWorld() {
    engine_ = &engine;
    engine.AddSystem(this);
    Adopt(engine.scene());
}

PhysicsWorld::~PhysicsWorld() {
    // The engine may have gone or been replaced in the meantime, so it is compared before being
    // used.
    if (engine_ && Engine::TryGet() == engine_) engine_->RemoveSystem(this);
}

PhysicsWorld* PhysicsWorld::Active() {
    Engine* e = Engine::TryGet();
    return e ? e->GetSystem<PhysicsWorld>() : nullptr;
}

// May run over components that registered themselves before; Add ignores those.
void PhysicsWorld::Adopt(Scene& scene) {
    for (Rigidbody* rb : scene.FindAll<Rigidbody>())
        if (rb->isActiveAndEnabled()) Add(*rb);
    for (Collider* c : scene.FindAll<Collider>())
        if (c->isActiveAndEnabled()) Add(*c);
}

void PhysicsWorld::OnSceneLoaded(Scene& scene) {
    Adopt(scene);
}

void PhysicsWorld::Add(Collider& c) {
    auto& slot = impl_->colliders[&c];
    if (slot) return;
    slot = std::make_unique<Impl::ColliderEntry>();
    slot->collider = &c;
    slot->seq = impl_->nextSeq++;
    impl_->structureDirty = true;
    impl_->pollDirty = true;
    auto& mine = impl_->onTransform[&c.transform()];
    if (mine.empty()) impl_->watcher.Watch(c.transform());
    mine.push_back(slot.get());
}

void PhysicsWorld::Remove(Collider& c) {
    auto it = impl_->colliders.find(&c);
    if (it == impl_->colliders.end()) return;
    std::unique_ptr<Impl::ColliderEntry> e = std::move(it->second);
    impl_->colliders.erase(it);
    impl_->pollDirty = true;
    auto on = impl_->onTransform.find(&c.transform());
    if (on != impl_->onTransform.end()) {
        std::erase(on->second, e.get());
        if (on->second.empty()) {
            impl_->onTransform.erase(on);
            impl_->watcher.Unwatch(c.transform());
        }
    }
    if (e->owner && !e->trigger) {
        auto& ch = e->owner->children;
        ch.erase(std::remove(ch.begin(), ch.end(), e.get()), ch.end());
        // The body must not keep a shape that points at this part's geometry.
        impl_->RebuildBodyShape(*e->owner);
    }
    impl_->RemoveObject(*e);
    impl_->DropPairs(*e);
}

void PhysicsWorld::Add(Rigidbody& b) {
    auto& slot = impl_->bodies[&b];
    if (slot) return;
    slot = std::make_unique<Impl::BodyEntry>();
    slot->rb = &b;
    slot->seq = impl_->nextSeq++;
    slot->com = b.centerOfMass;
    impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& b) {
    auto it = impl_->bodies.find(&b);
    if (it == impl_->bodies.end()) return;
    std::unique_ptr<Impl::BodyEntry> entry = std::move(it->second);
    impl_->bodies.erase(it);
    // Parts and triggers of this body must lose their owner pointer before the entry is freed on
    // return. Clearing built makes SyncStructure place them anew.
    for (auto& [c, e] : impl_->colliders) {
        if (e->owner != entry.get()) continue;
        e->owner = nullptr;
        e->built = false;
        e->childIndex = -1;
    }
    if (entry->body) impl_->world.removeRigidBody(entry->body.get());
    // Its parts become static colliders at the next step or cast.
    impl_->structureDirty = true;
}

// Applies a change of the kinematic state at once. Before the body has been built there is nothing
// to do, since RebuildBodyShape calls ApplyMass itself.
void PhysicsWorld::ApplyKinematic(Rigidbody& b) {
    Impl::BodyEntry* e = impl_->BodyOf(&b);
    if (!e || !e->body) return;
    impl_->ApplyMass(*e);
}

// The order matters: structure first, so that new entries exist in Bullet, then poses, then inputs
// for bodies in their right place. Events come after WriteBack, so handlers see the transforms and
// velocities of this step.
void PhysicsWorld::OnPhysicsStep(double dt) {
    Impl& s = *impl_;
    s.SyncStructure();
    s.SyncPoses();
    s.ApplyBodyInputs();
    // With 0 substeps Bullet makes one step of exactly dt and neither splits nor interpolates it.
    s.world.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
    s.WriteBack();
    std::vector<Impl::Event> events = s.CollectEvents();
    s.Dispatch(events);
}

namespace {

// The first crossing of the segment from..to with a box entered from outside, as a fraction of the segment,
// and the face's outward normal in world space. Bullet's general convex cast stops within a millimetre short
// of a face; boxes are most of what rays meet (the ground, bodies, bays), and for them this is exact.
// Returns false for a miss or an origin inside (or on) the box, which the general test keeps.
bool RayEntersBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half,
                  btScalar& fraction, btVector3& normal, bool& inside) {
    const btMatrix3x3& basis = pose.getBasis();
    const btVector3 p = (from - pose.getOrigin()) * basis;
    const btVector3 d = (to - from) * basis;
    inside = std::abs(p.x()) < half.x() && std::abs(p.y()) < half.y() && std::abs(p.z()) < half.z();
    if (inside || !(std::abs(p.x()) != half.x() && std::abs(p.y()) != half.y() && std::abs(p.z()) != half.z())) {
        inside = true;  // on a face: left to the general test
        return false;
    }
    btScalar enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (std::abs(p[i]) > half[i]) return false;
            continue;
        }
        btScalar a = (-half[i] - p[i]) / d[i], b = (half[i] - p[i]) / d[i];
        if (a > b) std::swap(a, b);
        if (a > enter) {
            enter = a;
            axis = i;
        }
        leave = std::min(leave, b);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] < 0 ? 1 : -1;
    fraction = enter;
    normal = basis * n;
    return true;
}

// Bullet's ray walk over the broadphase, with boxes (alone or as parts of a compound of boxes) met from
// outside tested exactly; every other shape, and a box the ray starts in, goes through Bullet's own test.
struct RayWalk : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromPose, toPose;
    btCollisionWorld::RayResultCallback& result;

    RayWalk(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r)
        : from(f), to(t), result(r) {
        fromPose.setIdentity();
        fromPose.setOrigin(f);
        toPose.setIdentity();
        toPose.setOrigin(t);
        btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0;
        }
        m_lambda_max = dir.dot(t - f);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == btScalar(0)) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            btScalar f;
            btVector3 n;
            bool inside = false;
            if (RayEntersBox(from, to, pose, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), f, n,
                             inside)) {
                if (f < result.m_closestHitFraction) {
                    btCollisionWorld::LocalRayResult hit(object, nullptr, n, f);
                    result.addSingleResult(hit, true);
                }
                return true;
            }
            if (!inside) return true;
        } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE && AllBoxesOutside(*object)) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0, n = compound->getNumChildShapes(); i < n; ++i) {
                const auto* box = static_cast<const btBoxShape*>(compound->getChildShape(i));
                btScalar f;
                btVector3 normal;
                bool inside = false;
                if (!RayEntersBox(from, to, pose * compound->getChildTransform(i), box->getHalfExtentsWithMargin(), f,
                                  normal, inside) ||
                    f >= result.m_closestHitFraction)
                    continue;
                btCollisionWorld::LocalShapeInfo part;
                part.m_shapePart = -1;
                part.m_triangleIndex = i;
                btCollisionWorld::LocalRayResult hit(object, &part, normal, f);
                result.addSingleResult(hit, true);
            }
            return true;
        }
        btCollisionWorld::rayTestSingle(fromPose, toPose, object, shape, pose, result);
        return true;
    }

    // Every part a box and the ray's origin outside each of them.
    bool AllBoxesOutside(const btCollisionObject& object) const {
        const auto* compound = static_cast<const btCompoundShape*>(object.getCollisionShape());
        for (int i = 0, n = compound->getNumChildShapes(); i < n; ++i) {
            const btCollisionShape* child = compound->getChildShape(i);
            if (child->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
            const btTransform part = object.getWorldTransform() * compound->getChildTransform(i);
            const btVector3 p = (from - part.getOrigin()) * part.getBasis();
            const btVector3 half = static_cast<const btBoxShape*>(child)->getHalfExtentsWithMargin();
            if (!(std::abs(p.x()) > half.x() || std::abs(p.y()) > half.y() || std::abs(p.z()) > half.z()))
                return false;
        }
        return true;
    }
};

void WalkRay(btCollisionWorld& world, const btVector3& from, const btVector3& to,
             btCollisionWorld::RayResultCallback& result) {
    RayWalk walk(from, to, result);
    world.getBroadphase()->rayTest(from, to, walk);
}

// Keeps the nearest accepted hit. needsCollision replaces Bullet's own group filter with a coarse
// test by object, and addSingleResult then tests the collider that was really hit.
struct NearestRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl* impl;
    const PhysicsWorld::CastFilter* filter;
    PhysicsWorld::Impl::ColliderEntry* entry = nullptr;
    btVector3 normal;
    NearestRay(const PhysicsWorld::Impl* i, const PhysicsWorld::CastFilter* f) : impl(i), filter(f) {
        // The default cast drifts by centimetres on large shapes (a ground box); wheels stand on these hits.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl->MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject), *filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound shape Bullet puts the child's index in m_triangleIndex; a plain shape may
        // bring no shape info, and then -1 leaves the choice to Resolve.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        auto* e = impl->Resolve(r.m_collisionObject, child);
        // Returning the old fraction ignores the hit, so the ray goes on to what lies behind it.
        if (!impl->Accept(e, *filter) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        entry = e;
        normal = normalInWorld ? r.m_hitNormalLocal
                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Collects each accepted hit. The closest fraction is left unchanged, because lowering it would
// make Bullet discard hits further away.
struct AllRay : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl* impl;
    const PhysicsWorld::CastFilter* filter;
    std::vector<std::pair<float, RaycastHit>> hits;
    btVector3 from, to;
    AllRay(const PhysicsWorld::Impl* i, const PhysicsWorld::CastFilter* f) : impl(i), filter(f) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl->MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject), *filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        auto* e = impl->Resolve(r.m_collisionObject, child);
        if (!impl->Accept(e, *filter)) return m_closestHitFraction;
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        h.collider = e->collider;
        h.point = FromBt(from.lerp(to, r.m_hitFraction));
        h.normal = FromBt(n.normalized());
        hits.emplace_back(r.m_hitFraction, h);
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // keep going: every hit is wanted
    }
};

}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                           const CastFilter& filter) {
    Vec3 dir = direction.normalized();
    if (dir.sqrLength() == 0 || !(maxDistance > 0)) return false;
    float reach = std::min(maxDistance, kLongestRay);
    if (filter.syncFirst)
        impl_->SyncPoses();
    else
        impl_->SyncFields();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    NearestRay cb(impl_.get(), &filter);
    WalkRay(impl_->world, from, to, cb);
    if (!cb.entry) return false;
    hit.collider = cb.entry->collider;
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = FromBt(cb.normal.normalized());
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 const CastFilter& filter) {
    Vec3 dir = direction.normalized();
    if (dir.sqrLength() == 0 || !(maxDistance > 0)) return {};
    float reach = std::min(maxDistance, kLongestRay);
    if (filter.syncFirst)
        impl_->SyncPoses();
    else
        impl_->SyncFields();
    AllRay cb(impl_.get(), &filter);
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + dir * reach);
    WalkRay(impl_->world, cb.from, cb.to, cb);
    std::sort(cb.hits.begin(), cb.hits.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<RaycastHit> out;
    for (auto& [f, h] : cb.hits) {
        h.distance = f * reach;
        out.push_back(h);
    }
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, int layerMask) {
    impl_->SyncPoses();
    // A zero or negative radius becomes the smallest size, which tests little more than a point.
    btSphereShape shape(std::max(radius, kMinExtent));
    // Used for this one query and not added to the world, so it leaves no pairs behind.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    struct Cb : btCollisionWorld::ContactResultCallback {
        const Impl* impl;
        const btCollisionObject* probe;
        CastFilter filter;
        std::vector<Collider*> found;
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            if (cp.getDistance() > kTouchDistance) return 0;
            // Bullet may pass the two objects in either order, so the probe is looked for and the
            // index of the other side is used.
            bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            auto* e = impl->Resolve(other, probeFirst ? i1 : i0);
            // A collider can touch the sphere at several points but is listed once.
            if (impl->Accept(e, filter) && std::find(found.begin(), found.end(), e->collider) == found.end())
                found.push_back(e->collider);
            return 0;
        }
    } cb;
    cb.impl = impl_.get();
    cb.probe = &probe;
    cb.filter.layerMask = layerMask;
    impl_->world.contactTest(&probe, cb);
    return cb.found;
}

Vec3 PhysicsWorld::gravity() const {
    return FromBt(impl_->world.getGravity());
}

void PhysicsWorld::SetGravity(Vec3 g) {
    impl_->world.setGravity(ToBt(g));
    // The world passes new gravity only to awake bodies, so it is set on each built body here;
    // ApplyGravity keeps it at zero for kinematic bodies and those with useGravity off.
    for (auto& [rb, b] : impl_->bodies)
        if (b->body) impl_->ApplyGravity(*b, true);
}

int PhysicsWorld::colliderCount() const {
    return static_cast<int>(impl_->colliders.size());
}
int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}

// Made with the default constructor, which adopts nothing; components already in a scene come in
// through OnSceneLoaded.
REGISTER_SYSTEM(PhysicsWorld, 200, [](const RunConfig&) -> std::unique_ptr<EngineSystem> {
    return std::make_unique<PhysicsWorld>();
});

}  // namespace gw
