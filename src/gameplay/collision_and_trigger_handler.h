#pragma once
// Turns a trigger entry or a collision with a tagged object into a designer-bound event, at most once
// every 3 s per relay.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/event.h"

namespace gw {

class CollisionAndTriggerHandler : public Behaviour {
public:
    std::string comparingTag = "PlayerCar";
    bool isCollisionToBeCalled = false;
    bool isDestroyAfterCollision = false;
    Event collisionCallBack;
    bool isTriggerToBeCalled = false;
    bool isDestroyAfterTrigger = false;
    Event triggerCallBack;

    void resetTriggerBool() { isTriggerToBeCalled = true; }
    void resetColliderBool() { isCollisionToBeCalled = true; }

    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(Collision& collision) override;
};

}  // namespace gw
