/*
 * Gathers what game code asks of a body until the physics world takes it. Velocities, forces and
 * torques pass a finite check, then land in private fields that the world reads as a friend.
 * Enabling adds the body to the active world; disabling or destroying it removes it. Without an
 * active world the setters still store their values.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics_world.h"

namespace gw {

namespace {
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// One bad number would poison the whole simulation, so it is refused here with the body's name.
bool Rigidbody::Accept(Vec3 v, const char* what) const {
    if (Finite(v)) return true;
    log::Error("Rigidbody on {}: ignored {} that is not a finite number",
               attached() ? gameObject().path() : "?", what);
    return false;
}

// Remove may already have run from OnDisable, so it has to accept a body it no longer holds.
Rigidbody::~Rigidbody() {
    if (auto* w = PhysicsWorld::Active()) w->Remove(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic = kinematic;
    if (kinematic) {
        velocity_ = angularVelocity_ = {};
        // Clearing the flags with the speeds leaves no earlier SetVelocity marked as written.
        velocityWritten_ = angularWritten_ = false;
    }
    if (auto* w = PhysicsWorld::Active()) w->ApplyKinematic(*this);
}

void Rigidbody::SetVelocity(Vec3 v) {
    if (isKinematic || !Accept(v, "a velocity")) return;
    velocity_ = v;
    velocityWritten_ = true;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (isKinematic || !Accept(w, "an angular velocity")) return;
    angularVelocity_ = w;
    angularWritten_ = true;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!Accept(force, "a force")) return;
    // The floor also catches a zero, negative or NaN mass, since the comparison is then false.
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
            // Scaling by mass makes the result independent of it: a change of 3 on mass 2 stores
            // an impulse of 6.
            impulse_ += force * m;
            break;
    }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    // Torque modes ignore inertia beyond the mass scale; enough for the game's spins.
    if (!Accept(torque, "a torque")) return;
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
    // Both inputs are checked before anything is added, so a bad point cannot leave a push without
    // its torque.
    if (!Accept(force, "a force") || !Accept(worldPoint, "a force position")) return;
    AddForce(force, mode);
    Vec3 arm = worldPoint - (transform().position() + transform().rotation() * centerOfMass);
    // The unscaled force goes in because AddTorque applies the mass factor for the mode itself.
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

// Only the designer fields are listed; speeds and gathered forces are runtime state.
REGISTER_COMPONENT(Rigidbody, mass, drag, angularDrag, useGravity, isKinematic, freezeRotation, centerOfMass);

}  // namespace gw
