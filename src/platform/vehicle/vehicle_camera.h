#pragma once
// The camera that follows the driven vehicle, in one of five modes: behind it, in the driver's seat, from a
// fixed spot it looks from, orbiting it, or low at a wheel. ChangeCamera() steps through the modes.
// The game attaches its own rules to the hook lists below instead of editing this class.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace gw {

class Rigidbody;
class VehicleController;

enum class CameraMode { ThirdPerson, FirstPerson, Fixed, Orbit, Wheel };
REGISTER_ENUM(CameraMode, ThirdPerson, FirstPerson, Fixed, Orbit, Wheel)

// The zoom after this frame's mouse wheel and two-finger pinch off the HUD, kept within [zoomMin, zoomMax]
// (either order). pinchSpan carries the fingers' spread from frame to frame and is 0 while there is no pinch.
float ZoomByWheelAndPinch(float zoom, float& pinchSpan, float zoomMin, float zoomMax);

class VehicleCamera : public Behaviour {
public:
    Link<Transform> target;
    CameraMode mode = CameraMode::ThirdPerson;
    float distance = 6.5f;
    float height = 2.2f;
    float lookHeight = 1.0f;
    float followSpeed = 6;  // how fast the camera catches up (per second)
    // Behind the vehicle the view turns into a turn: by turnLook times the front wheels' angle while it drives
    // forwards, at a point lookAhead metres in front (straight ahead the view is as without it).
    float turnLook = 0.6f;
    float lookAhead = 6;
    Vec3 firstPersonOffset{0, 1.3f, 0.3f};
    Vec3 wheelOffset{1.2f, 0.45f, 0.9f};
    float fixedRange = 60;  // the fixed camera moves on once the vehicle is this far away
    float orbitSpeed = 4;   // degrees per unit of "Mouse X" / "Mouse Y"
    // The behind-the-vehicle view zooms with the mouse wheel and a two-finger pinch (fingers away from the
    // HUD): distance and height are scaled together by zoom, kept within [zoomMin, zoomMax].
    float zoom = 1;
    float zoomMin = 0.6f;
    float zoomMax = 1.8f;
    // A component on this object that takes over in orbit mode (the touch orbit camera): it is enabled in
    // orbit mode and disabled in every other mode, and its method orbitTargetMethod (one object argument)
    // hears the target whenever it changes.
    std::string orbitComponent = "DragMouseOrbit";
    std::string orbitTargetMethod = "CameraSet";

    // Hooks. Each runs inside its own guard, so one failing rule does not stop the camera.
    std::vector<std::function<void(CameraMode)>> onModeFrame;              // each frame, after following
    std::vector<std::function<void(Transform*& target)>> beforeSetTarget;  // may replace the target
    std::vector<std::function<void(VehicleCamera&)>> onStart;              // at start, before the fallback
    std::vector<std::function<void(Transform*)>> onTargetChanged;

    // The package's way to change the target: hooks first, then ReTarget().
    void SetTarget(Transform* newTarget);
    // Picks up the current target (its body and where it is) and jumps behind it.
    void ReTarget();
    // The target was moved far in one go: the next frame jumps to the view instead of sweeping across
    // whatever lies between.
    void SnapNext() {
        snapNext_ = true;
        fixedPlaced_ = false;
    }
    void ChangeCamera();
    void SetMode(CameraMode m);

    VehicleController* targetVehicle() const;

    void OnStart() override;
    void OnAfterFrame() override;

private:
    void Follow(float dt, bool snap);
    void ReadZoom();
    float pinchSpan_ = 0;
    float turnYaw_ = 0;
    // The first-person and wheel view points of this vehicle, moved clear of its solid boxes.
    void PlaceViews(Transform& vehicle);
    void ApplyOrbitHandover();
    Link<Rigidbody> targetBody_;
    Vec3 fixedSpot_{};
    bool fixedPlaced_ = false;
    float orbitYaw_ = 0, orbitPitch_ = 15;
    bool snapNext_ = true;
    const Transform* viewsFor_ = nullptr;
    Vec3 firstPersonView_{};
    Vec3 wheelView_{};
};

}  // namespace gw
