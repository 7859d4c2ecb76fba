#include "platform/vehicle/vehicle_camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {

Vec3 FlatForward(const Transform& t) {
    Vec3 f = t.forward();
    f.y = 0;
    return f.sqrLength() > 1e-6f ? f.normalized() : Vec3::Forward();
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
    snapNext_ = true;
    if (t) orbitYaw_ = t->eulerAngles().y;
    if (!orbitComponent.empty() && t)
        if (Behaviour* orbit = gameObject().GetComponentByName(orbitComponent))
            Engine::Get().Guard(this, "orbit hand-over", [&] {
                CallMethod(*orbit, orbitTargetMethod, EventArg(Link<GameObject>(&t->gameObject())));
            });
    RunHooks(this, "onTargetChanged", onTargetChanged, t);
    if (t) Follow(0, true);
}

void VehicleCamera::ChangeCamera() {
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
    if (Behaviour* orbit = gameObject().GetComponentByName(orbitComponent))
        if (orbit->enabled() != (mode == CameraMode::Orbit)) orbit->SetEnabled(mode == CameraMode::Orbit);
}

void VehicleCamera::OnStart() {
    RunHooks(this, "onStart", onStart, *this);
    if (!target.get())
        if (VehicleController* v = VehicleController::Player()) {
            target = &v->transform();
            ReTarget();
        }
    ApplyOrbitHandover();
}

void VehicleCamera::OnAfterFrame() {
    if (Input::GetKeyDown(Key::C)) ChangeCamera();
    if (target.get()) {
        Follow(Time::unscaledDeltaTime(), snapNext_);
        snapNext_ = false;
    }
    RunHooks(this, "onModeFrame", onModeFrame, mode);
}

void VehicleCamera::Follow(float dt, bool snap) {
    Transform* t = target.get();
    if (!t) return;
    Transform& cam = transform();
    Vec3 focus = t->position() + Vec3{0, lookHeight, 0};
    float blend = snap ? 1.0f : 1.0f - std::exp(-followSpeed * dt);
    switch (mode) {
        case CameraMode::ThirdPerson: {
            Vec3 want = t->position() - FlatForward(*t) * distance + Vec3{0, height, 0};
            cam.SetPosition(Lerp(cam.position(), want, blend));
            cam.LookAt(focus);
            break;
        }
        case CameraMode::FirstPerson:
            cam.SetPosition(t->TransformPoint(firstPersonOffset));
            cam.SetRotation(t->rotation());
            break;
        case CameraMode::Wheel:
            cam.SetPosition(t->TransformPoint(wheelOffset));
            cam.SetRotation(t->rotation());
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

REGISTER_COMPONENT(VehicleCamera, target, mode, distance, height, lookHeight, followSpeed, firstPersonOffset,
                   wheelOffset, fixedRange, orbitSpeed, orbitComponent, orbitTargetMethod);
REGISTER_METHODS(VehicleCamera, ChangeCamera, ReTarget);

}  // namespace gw
