#pragma once
// A body moved by physics. Holding a vehicle is SetKinematic(true): it stops where it is and physics no
// longer moves it; SetKinematic(false) lets physics move it again. Colliders on this object and its
// children make up its shape.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Behaviour {
public:
    ~Rigidbody() override;

    // Designer fields, read by the physics world at every step.
    float mass = 1.0f;
    float drag = 0.0f;          // linear damping, per second
    float angularDrag = 0.05f;  // angular damping, per second
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;  // physics never turns it (forces still move it)
    Vec3 centerOfMass{};          // local offset of the centre of mass

    void SetKinematic(bool kinematic);

    Vec3 velocity() const { return velocity_; }
    void SetVelocity(Vec3 v);
    Vec3 angularVelocity() const { return angularVelocity_; }  // radians per second
    void SetAngularVelocity(Vec3 w);

    // Forces gather until the next physics step.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // Velocity of the body at a world point (linear plus the spin about the centre of mass).
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    bool Accept(Vec3 v, const char* what) const;
    Vec3 velocity_{};
    Vec3 angularVelocity_{};
    Vec3 force_{};  // accumulated in newtons (impulses are folded in per step)
    Vec3 torque_{};
    Vec3 impulse_{};
    Vec3 angularImpulse_{};
    bool velocityWritten_ = false;
    bool angularWritten_ = false;
};

}  // namespace gw
