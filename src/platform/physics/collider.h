#pragma once
// Collision shapes. A collider on an object with a Rigidbody (or under one) moves with that body; a collider
// without one is static, and follows its object when the transform hierarchy moves it (a bucket on a boom).
// Triggers report overlaps instead of pushing back. Layer and tag come from the object.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

class HeightField;
class Rigidbody;

class Collider : public Behaviour {
public:
    enum class Shape { Box, Sphere, Capsule, HeightField };

    ~Collider() override;

    // The fields of a collider are read by the physics world at every step for triggers and for colliders
    // that belong to a body or have moved, so a change takes effect at the next step. A still solid
    // collider (static scenery) is read when it is built and when the hierarchy moves it, and costs a step
    // nothing otherwise: to change one in place, disable and enable it.
    bool isTrigger = false;

    virtual Shape shape() const = 0;
    // The body this collider belongs to: on its own object or the nearest ancestor; null for static ones
    // (a height field is always static).
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
};

class BoxCollider : public Collider {
public:
    Vec3 center{};
    Vec3 size{1, 1, 1};
    Shape shape() const override { return Shape::Box; }
};

class SphereCollider : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;
    Shape shape() const override { return Shape::Sphere; }
};

class CapsuleCollider : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the length: 0 x, 1 y, 2 z
    Shape shape() const override { return Shape::Capsule; }
};

// The ground of the HeightField on the same object, as it is drawn: always static, and it reads the
// heights where they lie, so a dug or heaped field is felt from the next physics step on (bodies resting
// on it wake up). It grips like soil, so what lies on a heap's natural slope stays. A trigger height field is not supported and acts as solid ground. Its shape is built
// when the field first has samples; a field resized since (Reset) is rebuilt at the next step.
class HeightFieldCollider : public Collider {
public:
    Shape shape() const override { return Shape::HeightField; }
    HeightField* field() const;
};

// A contact that began this step, seen from one of the two colliders.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Vec3 point{};                      // a world contact point
    Vec3 relativeVelocity{};           // other's velocity minus ours at first contact
};

}  // namespace gw
