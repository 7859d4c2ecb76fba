/*
 * Turns mouse drags into a turning velocity, adds that to a stored yaw and pitch, and places the
 * camera behind the target along the resulting rotation. The angles are kept in fields rather than
 * read from the transform each frame, so OnEnable has to load them before OnAfterFrame uses them.
 * DragMouseConfig can replace the distance at that same moment.
 */
#include "cameras/drag_mouse_orbit.h"

#include <algorithm>

#include "cameras/drag_mouse_config.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/event_system.h"

namespace gw {

namespace {

GameObject* SelectedUiElement() {
    auto* events = EventSystem::TryCurrent();
    return events ? events->currentSelectedGameObject() : nullptr;
}

// Read-back angles are in [0, 360); a camera tilted slightly upwards must start at a small negative
// pitch, not at 350 (which the pitch limits would turn into the highest pitch).
float SignedAngle(float deg) {
    return deg > 180.0f ? deg - 360.0f : deg;
}

}  // namespace

void DragMouseOrbit::CameraSet(GameObject* tar) {
    // Null clears the target, after which OnAfterFrame logs an error and leaves the camera alone.
    // The new target's DragMouseConfig is read in OnEnable, not here.
    target = tar ? &tar->transform() : nullptr;
}

bool DragMouseOrbit::IsPointerOverUIObject() const {
    auto* events = EventSystem::TryCurrent();
    if (!events) return false;
    return !events->RaycastAll(Input::mousePosition()).empty();
}

float DragMouseOrbit::ClampAngle(float angle, float min, float max) {
    // One turn at most is removed before clamping: -370 becomes -10, which passes limits of -20
    // and 80. std::clamp needs min to be no greater than max.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void DragMouseOrbit::OnEnable() {
    Vec3 euler = transform().eulerAngles();
    rotationYAxis = euler.y;
    rotationXAxis = SignedAngle(euler.x);
    // A body on the camera would be turned by physics against the orbit's own rotation.
    if (auto* body = gameObject().GetComponent<Rigidbody>()) body->freezeRotation = true;
    if (Transform* t = target.get())
        if (auto* config = t->gameObject().GetComponent<DragMouseConfig>()) config->SetDistance();
}

void DragMouseOrbit::ReadDrag() {
    if (IsPointerOverUIObject()) return;
    bool noSelection = SelectedUiElement() == nullptr;
    // The press itself only arms the drag; velocity is added on later frames while the button
    // stays down.
    if (Input::GetMouseButtonDown(0) && noSelection) {
        dragging = true;
    } else if (Input::GetMouseButtonUp(0) && noSelection) {
        dragging = false;
    } else if (Input::GetMouseButton(0) && dragging && noSelection) {
        // Yaw gain grows with distance and pitch gain does not: at distance 5 and speed 2, an axis
        // value of 1 adds 0.2 to velocityX but 0.04 to velocityY.
        velocityX += xSpeed * Input::GetAxis("Mouse X") * distance * 0.02f;
        velocityY += ySpeed * Input::GetAxis("Mouse Y") * 0.02f;
    }
}

void DragMouseOrbit::OnAfterFrame() {
    Transform* t = target.get();
    if (!t) {
        log::Error("Assign Transform");
        return;
    }
    ReadDrag();

    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    Quat q = Quat::Euler({rotationXAxis, rotationYAxis, 0});

    distance = std::clamp(distance, distanceMin, distanceMax);
    RaycastHit hit;
    if (Physics::Linecast(t->position(), transform().position(), hit, Layermask)) distance -= hit.distance;

    transform().SetRotation(q);
    // Rotating (0, 0, -distance) by the new rotation puts the camera behind the target, so it
    // looks straight at it.
    transform().SetPosition(q * Vec3{0, 0, -distance} + t->position());

    // The cap at 1 makes a long frame stop the glide instead of reversing it. With smoothTime 2
    // and a 0.02 s frame, k is 0.04 and 96% of the velocity remains.
    float k = std::min(Time::deltaTime() * smoothTime, 1.0f);
    velocityX = Lerp(velocityX, 0.0f, k);
    velocityY = Lerp(velocityY, 0.0f, k);
}

REGISTER_COMPONENT(DragMouseOrbit, target, distance, xSpeed, ySpeed, yMinLimit, yMaxLimit, distanceMin,
                   distanceMax, smoothTime, Layermask, rotationYAxis, rotationXAxis, velocityX, velocityY,
                   dragging);
REGISTER_METHODS(DragMouseOrbit, CameraSet);

}  // namespace gw
