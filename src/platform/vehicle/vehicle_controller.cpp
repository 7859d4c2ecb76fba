#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/vehicle/driving_controls.h"

namespace gw {

namespace {

std::vector<VehicleController*>& Registry() {
    static std::vector<VehicleController*> all;
    return all;
}

constexpr float kKmh = 3.6f;
// Below this the vehicle counts as standing (km/h), for gear changes and the parking brake.
constexpr float kStandstill = 1.0f;
// With no pedal pressed the engine brakes the vehicle (this much of its speed per second, on top of the
// rolling resistance), and below kHoldSpeed (km/h) the brakes hold it: suspension and tyre forces alone let
// an idle vehicle creep for ever. Slowing in proportion to speed keeps slow manoeuvres as they were.
constexpr float kCoastDrag = 0.3f;
constexpr float kHoldSpeed = 3.0f;

float MoveTowards(float v, float target, float step) {
    if (v < target) return std::min(v + step, target);
    return std::max(v - step, target);
}

void ShowAll(Array<Link<GameObject>>& lamps, bool on) {
    for (auto& l : lamps)
        if (GameObject* g = l.get(); g && g->shown() != on) g->SetShown(on);
}

}  // namespace

const std::vector<VehicleController*>& VehicleController::All() {
    return Registry();
}

VehicleController* VehicleController::Player() {
    for (VehicleController* v : Registry())
        if (v->playerControl && v->isActiveAndEnabled()) return v;
    return nullptr;
}

VehicleController::~VehicleController() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void VehicleController::OnEnable() {
    auto& r = Registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void VehicleController::OnDisable() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    throttle_ = brake_ = steer_ = 0;
    handbrake_ = false;
}

void VehicleController::OnStart() {
    EnsureWheels();
    if (!body()) log::Error("VehicleController on {} has no Rigidbody; it cannot drive", gameObject().path());
    // Headlamps light the road while they are shown.
    for (auto& l : headlights)
        if (GameObject* g = l.get(); g && !g->GetComponent<SpotLight>()) g->AddComponent<SpotLight>();
    UpdateLamps();
}

Rigidbody* VehicleController::body() const {
    return gameObject().GetComponent<Rigidbody>();
}

void VehicleController::StartEngine() {
    engineRunning = true;
}

void VehicleController::KillEngine() {
    engineRunning = false;
}

void VehicleController::SetHeadlights(bool on) {
    headlightsOn = on;
    UpdateLamps();
}

void VehicleController::SetIndicators(bool left, bool right) {
    indicatorLeft = left;
    indicatorRight = right;
    UpdateLamps();
}

void VehicleController::SetInputs(float throttle, float brake, float steer, bool handbrake) {
    // Not a number counts as no input.
    auto clean = [](float v, float lo) { return std::isfinite(v) ? std::clamp(v, lo, 1.0f) : 0.0f; };
    extThrottle_ = clean(throttle, 0.0f);
    extBrake_ = clean(brake, 0.0f);
    extSteer_ = clean(steer, -1.0f);
    extHandbrake_ = handbrake;
}

int VehicleController::groundedWheels() const {
    int n = 0;
    for (auto& s : state_) n += s.grounded ? 1 : 0;
    return n;
}

void VehicleController::EnsureWheels() {
    if (wheels.empty()) {
        float x = trackWidth * 0.5f, z = wheelBase * 0.5f;
        for (Vec3 p : {Vec3{-x, wheelHeight, z}, Vec3{x, wheelHeight, z}, Vec3{-x, wheelHeight, -z},
                       Vec3{x, wheelHeight, -z}}) {
            VehicleWheel w;
            w.position = p;
            w.radius = wheelRadius;
            w.steer = p.z > 0;
            w.drive = p.z < 0;
            w.handbrake = p.z < 0;
            wheels.push_back(w);
        }
    }
    state_.resize(wheels.size());
}

void VehicleController::ReadInputs() {
    if (driverHold_) {
        throttle_ = brake_ = steer_ = 0;
        handbrake_ = false;
        return;
    }
    if (!playerControl) {
        throttle_ = extThrottle_;
        brake_ = extBrake_;
        steer_ = extSteer_;
        handbrake_ = extHandbrake_;
        return;
    }
    float v = Input::GetAxisRaw("Vertical");
    float h = Input::GetAxis("Horizontal");
    throttle_ = std::max({v > 0 ? v : 0.0f, DrivingPedal::Value(DrivingControl::Throttle), extThrottle_});
    // Space is the BRAKE button, as on screen: held at a stop it backs up.
    const float spaceBrake = Input::GetKey(Key::Space) ? 1.0f : 0.0f;
    brake_ = std::max({v < 0 ? -v : 0.0f, DrivingPedal::Value(DrivingControl::Brake), extBrake_, spaceBrake});
    float touchSteer = DrivingPedal::Value(DrivingControl::SteerRight) -
                       DrivingPedal::Value(DrivingControl::SteerLeft) + SteeringStick::Value();
    steer_ = std::clamp(h + touchSteer + extSteer_, -1.0f, 1.0f);
    handbrake_ = DrivingPedal::Value(DrivingControl::Handbrake) > 0 || extHandbrake_;
}

void VehicleController::OnPhysicsStep() {
    if (state_.size() != wheels.size()) EnsureWheels();
    ReadInputs();
    Rigidbody* rb = body();
    if (!rb) return;
    stepStartVelocity_ = rb->velocity();
    if (rb->isKinematic) {
        // Held: the wheels rest where they are.
        forwardSpeed_ = 0;
        brakeActive_ = false;
        return;
    }
    Drive(*rb, Time::fixedDeltaTime());
}

void VehicleController::Drive(Rigidbody& rb, float dt) {
    Transform& t = transform();
    Vec3 up = t.up();
    Vec3 fwd = t.forward();
    float mass = std::max(rb.mass, 1.0f);
    const float wheelCount = static_cast<float>(std::max(wheels.count(), 1));
    float share = mass / wheelCount;
    forwardSpeed_ = Dot(rb.velocity(), fwd) * kKmh;

    // Pedals to engine and brake, with the automatic reverse of an arcade car.
    float drive = 0, brake = 0;
    if (autoReverse) {
        if (brake_ > 0 && gear_ > 0 && forwardSpeed_ < kStandstill)
            gear_ = -1;
        else if (throttle_ > 0 && gear_ < 0 && forwardSpeed_ > -kStandstill)
            gear_ = 1;
        float go = gear_ > 0 ? throttle_ : brake_;
        float stop = gear_ > 0 ? brake_ : throttle_;
        drive = go;
        brake = stop;
    } else {
        drive = throttle_;
        brake = brake_;
    }
    if (!engineRunning) drive = 0;
    if (driverHold_) {
        // A firm, even stop: the brake share that gives holdDeceleration on this vehicle's mass.
        drive = 0;
        brake = std::clamp(holdDeceleration * mass / std::max(maxBrakeForce, 1.0f), 0.05f, 1.0f);
    }
    float limit = gear_ > 0 ? maxSpeed : maxReverseSpeed;
    float along = forwardSpeed_ * static_cast<float>(gear_);
    float engineForce = drive * maxEngineForce * std::clamp(1.0f - along / std::max(limit, 1.0f), 0.0f, 1.0f);
    engineForce *= static_cast<float>(gear_);
    // A vehicle nobody drives stands on its parking brake.
    bool idle = !playerControl && !driverHold_ && throttle_ == 0 && brake_ == 0 && steer_ == 0 && !handbrake_;
    if (idle) brake = 1;
    brakeActive_ = brake > 0.01f && playerControl;
    const bool coasting = throttle_ == 0 && brake_ == 0 && brake == 0;
    if ((coasting || driverHold_) && std::fabs(forwardSpeed_) < kHoldSpeed) brake = 1;
    // Standing on its brakes the vehicle's tyres also take up the pull of its weight and springs along the
    // ground, as static friction does; stopping only what speed there is leaves a slow creep.
    const bool holding = (idle || coasting || driverHold_) && brake >= 1 && std::fabs(forwardSpeed_) < kHoldSpeed;

    // Steering eases towards the input, and narrows and slows with speed.
    steerAngle_ = MoveTowards(steerAngle_, steer_ * SteerLockAt(speed()), SteerRateAt(speed()) * dt);

    int driven = 0, handbraked = 0;
    for (auto& w : wheels) {
        driven += w.drive ? 1 : 0;
        handbraked += w.handbrake ? 1 : 0;
    }
    PhysicsWorld* world = PhysicsWorld::Active();
    PhysicsWorld::CastFilter filter;
    filter.includeTriggers = false;
    filter.ignore = &rb;
    filter.syncFirst = false;

    Vec3 com = t.position() + t.rotation() * rb.centerOfMass;
    for (int i = 0; i < wheels.count(); ++i) {
        VehicleWheel& w = wheels[i];
        WheelState& s = state_.at(static_cast<size_t>(i));
        Vec3 mount = t.TransformPoint(w.position + Vec3{0, suspensionRestLength, 0});
        float reach = suspensionRestLength + w.radius;
        RaycastHit hit;
        s.grounded = world && world->Raycast(mount, -up, reach, hit, filter);
        if (!s.grounded) {
            s.compression = 0;
            continue;
        }
        float compression = reach - hit.distance;
        float k = suspensionStiffness * share;
        float c = 2.0f * suspensionDamping * std::sqrt(k * share);
        // The damper works on the body's own speed at the mount: a difference of compressions lags a step
        // and lets the body pitch and roll itself into a hop.
        float rate = -Dot(rb.GetPointVelocity(mount), up);
        s.compression = compression;
        float load = std::max(k * compression + c * rate, 0.0f);
        rb.AddForceAtPosition(up * load, hit.point);

        // Tyre: along and across the wheel's heading, in the ground plane.
        float yaw = w.steer ? steerAngle_ : 0.0f;
        Vec3 heading = Quat::AngleAxis(yaw, up) * fwd;
        Vec3 n = hit.normal.sqrLength() > 0 ? hit.normal : up;
        Vec3 wf = (heading - n * Dot(heading, n)).normalized();
        Vec3 wr = Cross(n, wf);
        Vec3 pv = rb.GetPointVelocity(hit.point);
        float vLong = Dot(pv, wf);
        float vLat = Dot(pv, wr);
        float grip = tyreGrip * load;

        float fx = (w.drive && driven > 0) ? engineForce / static_cast<float>(driven) : 0.0f;
        float brakeF = brake * maxBrakeForce / wheelCount;
        if (handbrake_ && w.handbrake) brakeF += handbrakeForce / static_cast<float>(std::max(handbraked, 1));
        bool locked = false;
        if (brakeF > 0) {
            // Never more than stops the wheel's share this step, so braking cannot push backwards.
            float stopping = std::fabs(vLong) * share / dt;
            float applied = std::min(brakeF, stopping);
            if (!ABS && brake > 0.8f && std::fabs(vLong) > 3.0f) locked = true;
            if (handbrake_ && w.handbrake && std::fabs(vLong) > 2.0f) locked = true;
            fx -= (vLong > 0 ? 1.0f : -1.0f) * applied;
            if (holding && !locked) {
                Vec3 weight = (world ? world->gravity() : Vec3{0, -9.81f, 0}) * share;
                float pull = Dot(up * load + weight, wf);
                fx -= std::clamp(pull, -brakeF, brakeF);
            }
        }
        // Rolling resistance keeps a coasting vehicle from rolling for ever.
        fx -= vLong * share * 0.05f;
        if (coasting && brakeF == 0) fx -= vLong * share * kCoastDrag;
        if (TCS) fx = std::clamp(fx, -grip, grip);
        float fy = -vLat * share / dt * 0.8f;
        float lateralGrip = locked ? grip * 0.3f : grip;
        if (!TCS && std::fabs(fx) > grip) lateralGrip *= 0.5f;  // spinning wheels lose their side grip
        fy = std::clamp(fy, -lateralGrip, lateralGrip);
        float total = std::sqrt(fx * fx + fy * fy);
        if (total > grip * 1.5f && total > 0) {
            float scale = grip * 1.5f / total;
            fx *= scale;
            fy *= scale;
        }
        Vec3 at = hit.point + up * (Dot(com - hit.point, up) * (1.0f - rollInfluence));
        rb.AddForceAtPosition(wf * fx + wr * fy, at);
        s.spin = NormalizeAngle(s.spin + vLong / std::max(w.radius, 0.05f) * kRad2Deg * dt);
    }
    if (ESP) {
        // Damp a yaw that the steering does not ask for.
        float yawRate = Dot(rb.angularVelocity(), up);
        float wanted = forwardSpeed_ / kKmh * std::tan(steerAngle_ * kDeg2Rad) / std::max(wheelBase, 0.5f);
        rb.AddTorque(up * (-(yawRate - wanted) * mass * 0.3f));
    }
}

float VehicleController::SteerLockAt(float kmh) const {
    const float from = std::clamp(fullLockSpeed, 0.0f, maxSpeed);
    const float span = std::max(maxSpeed - from, 1.0f);
    const float f = std::clamp((std::fabs(kmh) - from) / span, 0.0f, 1.0f);
    return Lerp(maxSteerAngle, highSpeedSteerAngle, f);
}

float VehicleController::SteerRateAt(float kmh) const {
    const float f = std::clamp(std::fabs(kmh) / std::max(maxSpeed, 1.0f), 0.0f, 1.0f);
    return Lerp(steerSpeed, highSpeedSteerSpeed, f);
}

void VehicleController::OnFrame() {
    UpdateLamps();
    UpdateWheelVisuals();
}

void VehicleController::OnCollisionEnter(Collision& collision) {
    const Vec3 up = transform().up();
    auto across = [&](Vec3 v) { return (v - up * Dot(v, up)).length(); };
    // The contact is reported after the step has resolved it, when a wall has already stopped the body:
    // the speed it lost in that step tells the knock.
    Rigidbody* rb = body();
    const float lost = rb ? across(stepStartVelocity_ - rb->velocity()) : 0.0f;
    const float knock = std::max(across(collision.relativeVelocity), lost);
    if (!(knock >= kImpactSpeed)) return;
    ++impacts_;
    lastImpactSpeed_ = knock;
}

void VehicleController::UpdateLamps() {
    ShowAll(headlights, headlightsOn);
    ShowAll(brakeLights, brakeActive_);
    ShowAll(reverseLights, gear_ < 0 && engineRunning);
    // Indicators blink at 1.5 Hz on the game clock.
    bool phase = attached() && Engine::TryGet() ? std::fmod(Time::time(), 0.666) < 0.333 : true;
    ShowAll(indicatorLeftLights, indicatorLeft && phase);
    ShowAll(indicatorRightLights, indicatorRight && phase);
}

void VehicleController::UpdateWheelVisuals() {
    for (int i = 0; i < wheels.count() && static_cast<size_t>(i) < state_.size(); ++i) {
        VehicleWheel& w = wheels[i];
        Transform* v = w.visual.get();
        if (!v) continue;
        WheelState& s = state_.at(static_cast<size_t>(i));
        if (!s.restTaken) {
            s.restRotation = v->localRotation();
            s.restTaken = true;
        }
        Vec3 local = w.position + Vec3{0, s.compression, 0};
        Transform* parent = v->parent();
        Vec3 world = transform().TransformPoint(local);
        v->SetLocalPosition(parent ? parent->InverseTransformPoint(world) : world);
        float yaw = w.steer ? steerAngle_ : 0.0f;
        v->SetLocalRotation(Quat::Euler({0, yaw, 0}) * Quat::Euler({s.spin, 0, 0}) * s.restRotation);
    }
}

REGISTER_COMPONENT(VehicleController, playerControl, engineRunning, startEngineOnEnter, maxEngineForce,
                   maxBrakeForce, handbrakeForce, maxSteerAngle, highSpeedSteerAngle, fullLockSpeed, steerSpeed,
                   highSpeedSteerSpeed, maxSpeed,
                   maxReverseSpeed, suspensionRestLength, suspensionStiffness, suspensionDamping, tyreGrip,
                   rollInfluence, autoReverse, wheels, wheelBase, trackWidth, wheelRadius, wheelHeight,
                   headlights, brakeLights, indicatorLeftLights, indicatorRightLights, reverseLights, ABS,
                   ESP, TCS, headlightsOn, indicatorLeft, indicatorRight, holdDeceleration);
REGISTER_METHODS(VehicleController, StartEngine, KillEngine, ToggleEngine, ToggleGear);

}  // namespace gw
