/*
 * Keeps a collider's place in the active physics world in step with its life, and finds the body
 * it moves with. Enabling adds it; disabling and destruction remove it; without an active world
 * these do nothing.
 */
#include "platform/physics/collider.h"

#include "platform/core/height_field.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace gw {

Collider::~Collider() {
    // May follow a Remove from OnDisable, so the world has to accept a collider it no longer
    // holds.
    if (auto* w = PhysicsWorld::Active()) w->Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!attached() || shape() == Shape::HeightField) return nullptr;
    // Asked for every moved collider at every step: walks the components in place rather than listing them.
    for (Transform* t = &transform(); t; t = t->parent()) {
        // A disabled Rigidbody is passed over and the climb goes on, so the collider may belong to
        // an enabled body higher up.
        const GameObject& g = t->gameObject();
        for (std::size_t i = 0, n = g.components().size(); i < n; ++i)
            if (Rigidbody* rb = g.ComponentAt<Rigidbody>(i); rb && rb->isActiveAndEnabled()) return rb;
    }
    return nullptr;
}

HeightField* HeightFieldCollider::field() const {
    return attached() ? gameObject().GetComponent<HeightField>() : nullptr;
}

void Collider::OnEnable() {
    if (auto* w = PhysicsWorld::Active()) w->Add(*this);
}

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Active()) w->Remove(*this);
}

REGISTER_COMPONENT(BoxCollider, isTrigger, center, size);
REGISTER_COMPONENT(SphereCollider, isTrigger, center, radius);
REGISTER_COMPONENT(CapsuleCollider, isTrigger, center, radius, height, direction);
REGISTER_COMPONENT(HeightFieldCollider, isTrigger);

}  // namespace gw
