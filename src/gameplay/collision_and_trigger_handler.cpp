/*
 * Relays physics contacts to designer-bound events. Triggers and collisions are two independent
 * channels, each with its own armed flag, event and destroy option, and both compare against the
 * same tag. A matching contact disarms its channel, fires the event and schedules a reset that
 * arms it again, unless the component is destroyed first.
 */
#include "gameplay/collision_and_trigger_handler.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"

namespace gw {

namespace {
constexpr double kRearmSeconds = 3;
}

void CollisionAndTriggerHandler::OnTriggerEnter(Collider& other) {
    if (!isTriggerToBeCalled) return;
    if (!other.gameObject().CompareTag(comparingTag)) return;
    log::Info("Trigger Called");
    // Disarmed before the event runs, so a contact arriving during the callbacks is turned away.
    isTriggerToBeCalled = false;
    Invoke(&CollisionAndTriggerHandler::resetTriggerBool, kRearmSeconds);
    triggerCallBack.Invoke();
    // Destroying the component drops the pending re-arm with it.
    if (isDestroyAfterTrigger) gameObject().scene().Destroy(this);
}

void CollisionAndTriggerHandler::OnCollisionEnter(Collision& collision) {
    if (!isCollisionToBeCalled) return;
    // The other object may come directly or only through its collider; with neither, the contact
    // is ignored and the channel stays armed.
    GameObject* other = collision.gameObject ? collision.gameObject
                                             : (collision.collider ? &collision.collider->gameObject() : nullptr);
    if (!other || !other->CompareTag(comparingTag)) return;
    log::Info("Collision called");
    isCollisionToBeCalled = false;
    collisionCallBack.Invoke();
    Invoke(&CollisionAndTriggerHandler::resetColliderBool, kRearmSeconds);
    if (isDestroyAfterCollision) gameObject().scene().Destroy(this);
}

REGISTER_COMPONENT(CollisionAndTriggerHandler, comparingTag, isCollisionToBeCalled, isDestroyAfterCollision,
                   collisionCallBack, isTriggerToBeCalled, isDestroyAfterTrigger, triggerCallBack);
REGISTER_METHODS(CollisionAndTriggerHandler, resetTriggerBool, resetColliderBool);

}  // namespace gw
