#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics_world.h"

namespace gw {

Rigidbody::~Rigidbody() {
    if (auto* w = PhysicsWorld::Active()) w->Remove(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (kinematic) {
        velocity_ = angularVelocity_ = {};
        velocityWritten_ = angularWritten_ = false;
    }
    if (auto* w = PhysicsWorld::Active()) w->ApplyKinematic(*this);
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (isKinematic) return;
    velocity_ = v;
    velocityWritten_ = true;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (isKinematic) return;
    angularVelocity_ = w;
    angularWritten_ = true;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    float m = mass > 1e-4f ? mass : 1e-4f;
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            force_ += force * m;
            break;
        case ForceMode::Impulse:
            impulse_ += force;
            break;
        case ForceMode::VelocityChange:
            impulse_ += force * m;
            break;
    }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    // Torque modes ignore inertia beyond the mass scale; enough for the game's spins.
    float m = mass > 1e-4f ? mass : 1e-4f;
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            torque_ += torque * m;
            break;
        case ForceMode::Impulse:
            angularImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            angularImpulse_ += torque * m;
            break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    AddForce(force, mode);
    Vec3 arm = worldPoint - (transform().position() + transform().rotation() * centerOfMass);
    AddTorque(Cross(arm, force), mode);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    Vec3 arm = worldPoint - (transform().position() + transform().rotation() * centerOfMass);
    return velocity_ + Cross(angularVelocity_, arm);
}

void Rigidbody::OnEnable() {
    if (auto* w = PhysicsWorld::Active()) w->Add(*this);
}

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Active()) w->Remove(*this);
}

REGISTER_COMPONENT(Rigidbody, mass, drag, angularDrag, useGravity, isKinematic, freezeRotation, centerOfMass);

}  // namespace gw
