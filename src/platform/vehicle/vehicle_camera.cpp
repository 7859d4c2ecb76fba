#include "platform/vehicle/vehicle_camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {

// Heading without pitch, so the camera keeps its distance and height on slopes. A vehicle pointing
// straight up or down has no flat heading and gets the fixed forward axis.
Vec3 FlatForward(const Transform& t) {
    Vec3 f = t.forward();
    f.y = 0;
    return f.sqrLength() > 1e-6f ? f.normalized() : Vec3::Forward();
}

// A point (local to the vehicle) inside one of the vehicle's solid boxes, with room for the near plane?
bool InsideBody(const Transform& vehicle, const std::vector<BoxCollider*>& boxes, Vec3 local, float margin) {
    Vec3 world = vehicle.TransformPoint(local);
    for (const BoxCollider* b : boxes) {
        Vec3 p = b->transform().InverseTransformPoint(world) - b->center;
        Vec3 s = b->transform().lossyScale();
        auto within = [&](float v, float half, float scale) {
            // The point is in the box's own space, so the margin is divided by the scale: 0.35 at
            // scale 2 becomes 0.175. The absolute value allows for mirrored boxes.
            float m = scale != 0 ? margin / std::fabs(scale) : margin;
            return std::fabs(v) < half + m;
        };
        if (within(p.x, b->size.x * 0.5f, s.x) && within(p.y, b->size.y * 0.5f, s.y) &&
            within(p.z, b->size.z * 0.5f, s.z))
            return true;
    }
    return false;
}

// Moves a designer's view point along dir (local) until it is clear of the vehicle's solid boxes: a camera
// inside a box sees only its faces.
Vec3 ClearOfBody(const Transform& vehicle, Vec3 local, Vec3 dir) {
    std::vector<BoxCollider*> boxes;
    for (BoxCollider* b : vehicle.gameObject().GetComponentsInChildren<BoxCollider>())
        if (!b->isTrigger) boxes.push_back(b);
    constexpr float kMargin = 0.35f;  // beyond the camera's near plane
    // Moves in steps of 0.1, at most 80 of them, so up to 8 units along a unit direction. A point
    // still inside after that is returned as it is.
    for (int i = 0; i < 80 && InsideBody(vehicle, boxes, local, kMargin); ++i) local = local + dir * 0.1f;
    return local;
}

template <class List, class... A>
void RunHooks(const Behaviour* owner, const char* what, List& hooks, A&&... args) {
    // Copied: a hook may add or remove hooks.
    auto copy = hooks;
    for (auto& h : copy)
        if (h) Engine::Get().Guard(owner, what, [&] { h(args...); });
}

}  // namespace

VehicleController* VehicleCamera::targetVehicle() const {
    Transform* t = target.get();
    return t ? t->gameObject().GetComponent<VehicleController>() : nullptr;
}

void VehicleCamera::SetTarget(Transform* newTarget) {
    // A hook that takes this by reference can replace the target, and the hooks after it then see
    // the replacement.
    Transform* chosen = newTarget;
    auto copy = beforeSetTarget;
    for (auto& h : copy)
        if (h) Engine::Get().Guard(this, "beforeSetTarget", [&] { h(chosen); });
    target = chosen;
    ReTarget();
}

void VehicleCamera::ReTarget() {
    Transform* t = target.get();
    targetBody_ = t ? t->gameObject().GetComponent<Rigidbody>() : nullptr;
    fixedPlaced_ = false;
    // Makes the next first-person or wheel view measure the vehicle again, even when the target is
    // the same one, since its boxes and wheels may differ.
    viewsFor_ = nullptr;
    snapNext_ = true;
    // The built-in orbit starts behind the vehicle, whatever way it faces.
    if (t) orbitYaw_ = t->eulerAngles().y;
    // The named component is told of the target in any mode, so it already has it when the orbit
    // view is chosen later.
    if (!orbitComponent.empty() && t)
        if (Behaviour* orbit = gameObject().GetComponentByName(orbitComponent))
            Engine::Get().Guard(this, "orbit hand-over", [&] {
                CallMethod(*orbit, orbitTargetMethod, EventArg(Link<GameObject>(&t->gameObject())));
            });
    RunHooks(this, "onTargetChanged", onTargetChanged, t);
    // Placed at once rather than on the next frame; a snap ignores the time step, so 0 will do.
    // snapNext_ stays set, so the next frame snaps too.
    if (t) Follow(0, true);
}

void VehicleCamera::ChangeCamera() {
    // Relies on the five modes being numbered 0 to 4: after 4 comes 0.
    int next = (static_cast<int>(mode) + 1) % 5;
    SetMode(static_cast<CameraMode>(next));
}

void VehicleCamera::SetMode(CameraMode m) {
    mode = m;
    fixedPlaced_ = false;
    snapNext_ = true;
    ApplyOrbitHandover();
}

void VehicleCamera::ApplyOrbitHandover() {
    if (orbitComponent.empty()) return;
    // The orbit component is enabled in Orbit mode only; otherwise it and Follow would both move
    // the same camera.
    if (Behaviour* orbit = gameObject().GetComponentByName(orbitComponent))
        if (orbit->enabled() != (mode == CameraMode::Orbit)) orbit->SetEnabled(mode == CameraMode::Orbit);
}

void VehicleCamera::OnStart() {
    RunHooks(this, "onStart", onStart, *this);
    // Looked up after the onStart hooks, so a target they set is kept and the player's vehicle is
    // only the fallback.
    if (!target.get())
        if (VehicleController* v = VehicleController::Player()) {
            target = &v->transform();
            ReTarget();
        }
    // The mode may come from the scene without passing through SetMode, so the orbit component is
    // matched to it here.
    ApplyOrbitHandover();
}

void VehicleCamera::OnAfterFrame() {
    if (Input::GetKeyDown(Key::C)) ChangeCamera();
    if (mode == CameraMode::ThirdPerson) ReadZoom();
    if (target.get()) {
        // Unscaled time, so the camera keeps up while the game is slowed. The snap is used up only
        // when there is a target to snap to.
        Follow(Time::unscaledDeltaTime(), snapNext_);
        snapNext_ = false;
    }
    RunHooks(this, "onModeFrame", onModeFrame, mode);
}

float ZoomByWheelAndPinch(float zoom, float& pinchSpan, float zoomMin, float zoomMax) {
    // A wheel notch (0.1 on the axis) is a tenth closer or farther.
    if (float wheel = Input::GetAxis("Mouse ScrollWheel"); wheel != 0) zoom *= std::pow(0.9f, wheel * 10);
    // Two fingers off the HUD: the camera follows the change of their spread. With fewer than two fingers
    // down there is no pinch, so the UI is not asked where they are (a finger held on a pedal every frame).
    const EventSystem* ui = EventSystem::TryCurrent();
    std::vector<Vec2> free;
    if (Input::touches().size() >= 2)
        for (const Touch& touch : Input::touches())
            if (!ui || !ui->IsPointerOverUI(touch.fingerId)) free.push_back(touch.position);
    if (free.size() == 2) {
        const float span = Distance(Vec3{free[0].x, free[0].y, 0}, Vec3{free[1].x, free[1].y, 0});
        if (pinchSpan > 1 && span > 1) zoom *= pinchSpan / span;
        pinchSpan = span;
    } else {
        pinchSpan = 0;
    }
    return std::isfinite(zoom) ? std::clamp(zoom, std::min(zoomMin, zoomMax), std::max(zoomMin, zoomMax)) : 1.0f;
}

void VehicleCamera::ReadZoom() {
    zoom = ZoomByWheelAndPinch(zoom, pinchSpan_, zoomMin, zoomMax);
}

void VehicleCamera::Follow(float dt, bool snap) {
    Transform* t = target.get();
    if (!t) return;
    Transform& cam = transform();
    Vec3 focus = t->position() + Vec3{0, lookHeight, 0};
    float blend = snap ? 1.0f : 1.0f - std::exp(-followSpeed * dt);
    switch (mode) {
        case CameraMode::ThirdPerson: {
            const VehicleController* v = t->gameObject().GetComponent<VehicleController>();
            const float into = v && v->forwardSpeed() > 2.0f ? turnLook * v->steerAngle() : 0.0f;
            turnYaw_ = snap ? into : Lerp(turnYaw_, into, 1.0f - std::exp(-2.5f * dt));
            const Vec3 ahead = FlatForward(*t);
            const Vec3 up = Vec3::Up();
            // The camera swings a little to the outside and aims ahead on the inside of the turn.
            const Vec3 behind = Quat::AngleAxis(0.5f * turnYaw_, up) * ahead;
            const Vec3 aim = (Quat::AngleAxis(turnYaw_, up) * ahead - ahead) * lookAhead;
            Vec3 want = t->position() - behind * (distance * zoom) + Vec3{0, height * zoom, 0};
            cam.SetPosition(Lerp(cam.position(), want, blend));
            cam.LookAt(focus + aim);
            break;
        }
        case CameraMode::FirstPerson:
            if (viewsFor_ != t) PlaceViews(*t);
            cam.SetPosition(t->TransformPoint(firstPersonView_));
            cam.SetRotation(t->rotation() * Quat::Euler({6, 0, 0}));  // a little down, to see the road
            break;
        case CameraMode::Wheel:
            if (viewsFor_ != t) PlaceViews(*t);
            cam.SetPosition(t->TransformPoint(wheelView_));
            // Turned a little outwards, so the road ahead fills the view beside the tyre.
            cam.SetRotation(t->rotation() * Quat::Euler({4, wheelView_.x >= 0 ? 10.0f : -10.0f, 0}));
            break;
        case CameraMode::Fixed:
            if (!fixedPlaced_ || Distance(fixedSpot_, t->position()) > fixedRange) {
                // Ahead of the vehicle and off to the side, as a roadside camera.
                fixedSpot_ = t->position() + FlatForward(*t) * (fixedRange * 0.5f) + t->right() * 6.0f +
                             Vec3{0, 3.5f, 0};
                fixedPlaced_ = true;
            }
            cam.SetPosition(fixedSpot_);
            cam.LookAt(focus);
            break;
        case CameraMode::Orbit: {
            if (!orbitComponent.empty() && gameObject().GetComponentByName(orbitComponent))
                break;  // handed over
            if (Input::GetMouseButton(0)) {
                orbitYaw_ += Input::GetAxis("Mouse X") * orbitSpeed;
                orbitPitch_ = std::clamp(orbitPitch_ - Input::GetAxis("Mouse Y") * orbitSpeed, -10.0f, 80.0f);
            }
            Quat q = Quat::Euler({orbitPitch_, orbitYaw_, 0});
            cam.SetPosition(focus + q * Vec3{0, 0, -distance});
            cam.LookAt(focus);
            break;
        }
    }
}

void VehicleCamera::PlaceViews(Transform& vehicle) {
    viewsFor_ = &vehicle;
    // The seat looks out ahead of the cab; the wheel view stands out beside the tyres.
    firstPersonView_ = ClearOfBody(vehicle, firstPersonOffset, {0, 0, 1});
    Vec3 wheel = wheelOffset;
    float side = wheel.x >= 0 ? 1.0f : -1.0f;
    // Wheels on the chosen side push the view out past the tyre: one at x 1.0 with radius 0.5
    // needs at least 2.0. Wheels on the other side or the centre line are passed over.
    if (auto* v = vehicle.gameObject().GetComponent<VehicleController>())
        for (const VehicleWheel& w : v->wheels)
            if (w.position.x * side > 0)
                wheel.x = side * std::max(std::fabs(wheel.x), std::fabs(w.position.x) + w.radius + 0.5f);
    // Cleared sideways rather than forwards, so the view stays level with the wheels.
    wheelView_ = ClearOfBody(vehicle, wheel, {side, 0, 0});
}

REGISTER_COMPONENT(VehicleCamera, target, mode, distance, height, lookHeight, followSpeed, turnLook, lookAhead,
                   firstPersonOffset,
                   wheelOffset, fixedRange, orbitSpeed, zoom, zoomMin, zoomMax, orbitComponent, orbitTargetMethod);
REGISTER_METHODS(VehicleCamera, ChangeCamera, ReTarget);

}  // namespace gw
