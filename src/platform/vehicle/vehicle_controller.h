#pragma once
// A drivable road vehicle on its Rigidbody: ray-cast wheels with spring-damper suspension and tyre grip,
// an engine that pushes the driven wheels, brakes, steering, a reverse gear and a handbrake. Only the
// vehicle with playerControl set reads the driving inputs (keyboard and the on-screen driving controls);
// the others take what SetInputs gave them and otherwise stand on their parking brake.
#include <string>
#include <vector>

#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace gw {

class Rigidbody;

struct VehicleWheel {
    Vec3 position{};  // wheel centre, local to the vehicle, with the suspension fully out
    float radius = 0.4f;
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
    Link<Transform> visual;  // a wheel model that spins, steers and rides the suspension
};
REGISTER_RECORD(VehicleWheel, position, radius, steer, drive, handbrake, visual)

class VehicleController : public Behaviour {
public:
    // Designer fields.
    bool playerControl = false;
    bool engineRunning = false;
    bool startEngineOnEnter = true;
    float maxEngineForce = 7000;  // newtons at the driven wheels, at standstill
    float maxBrakeForce = 12000;  // newtons, all wheels together
    float handbrakeForce = 8000;
    // The lock and the steering rate depend on speed: the full lock up to fullLockSpeed (km/h), so a held steer
    // takes a junction at town speeds, then narrowing to highSpeedSteerAngle at maxSpeed; the wheels turn at
    // steerSpeed when slow and at highSpeedSteerSpeed at maxSpeed, so a tap at speed is no swerve.
    float maxSteerAngle = 35;        // degrees, up to fullLockSpeed
    float highSpeedSteerAngle = 12;  // degrees at maxSpeed
    float fullLockSpeed = 30;        // km/h
    float steerSpeed = 160;          // degrees per second the wheels turn, at a standstill
    float highSpeedSteerSpeed = 60;  // degrees per second at maxSpeed
    float maxSpeed = 110;            // km/h forward
    float maxReverseSpeed = 25;      // km/h
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 60;   // spring rate per wheel, in multiples of the wheel's share of the mass
    float suspensionDamping = 0.35f;  // fraction of critical damping
    float tyreGrip = 1.2f;            // friction coefficient
    float rollInfluence = 0.1f;       // 0: tyre forces act at the centre of mass (cannot roll the body)
    bool autoReverse = true;          // braking at a standstill engages reverse, throttle drive again
    Array<VehicleWheel> wheels;       // empty: four wheels from the layout below
    float wheelBase = 2.6f;
    float trackWidth = 1.6f;
    float wheelRadius = 0.4f;
    float wheelHeight = 0.0f;  // local height of the wheel centres
    // Lamps shown while their function is on.
    Array<Link<GameObject>> headlights;
    Array<Link<GameObject>> brakeLights;
    Array<Link<GameObject>> indicatorLeftLights;
    Array<Link<GameObject>> indicatorRightLights;
    Array<Link<GameObject>> reverseLights;

    // Driver aids and lamps, switched by the dashboard.
    bool ABS = true;
    bool ESP = true;
    bool TCS = true;
    bool headlightsOn = false;
    bool indicatorLeft = false;
    bool indicatorRight = false;

    // Every enabled vehicle, in the order they were enabled; the one the player drives.
    static const std::vector<VehicleController*>& All();
    static VehicleController* Player();

    void StartEngine();
    void KillEngine();
    void ToggleEngine() { engineRunning ? KillEngine() : StartEngine(); }
    // 1 drive, -1 reverse.
    int gear() const { return gear_; }
    void SetGear(int g) { gear_ = g < 0 ? -1 : 1; }
    void ToggleGear() { SetGear(-gear_); }
    void SetHeadlights(bool on);
    void SetIndicators(bool left, bool right);

    // While held, no pedal, key or steer reaches the vehicle: it slows at holdDeceleration (m/s^2) to a stop,
    // without backing up, and stands there (the game holds the driven vehicle under an open pop-up).
    void SetDriverHold(bool on) { driverHold_ = on; }
    bool driverHold() const { return driverHold_; }
    float holdDeceleration = 3.5f;

    // Inputs for vehicles the player does not drive (scripts, tests): throttle and brake 0..1, steer -1..1.
    void SetInputs(float throttle, float brake, float steer, bool handbrake = false);

    // km/h: speed along the vehicle's forward axis (negative backwards) and its absolute value.
    float forwardSpeed() const { return forwardSpeed_; }
    float speed() const { return forwardSpeed_ < 0 ? -forwardSpeed_ : forwardSpeed_; }
    float steerAngle() const { return steerAngle_; }
    // The lock (degrees) and the wheels' turning rate (degrees per second) at this speed (km/h).
    float SteerLockAt(float kmh) const;
    float SteerRateAt(float kmh) const;
    int groundedWheels() const;
    float throttleInput() const { return throttle_; }
    float brakeInput() const { return brake_; }
    float steerInput() const { return steer_; }
    bool braking() const { return brakeActive_; }
    Rigidbody* body() const;
    // Knocks the body took (walls, kerbs, other vehicles): how many so far and the speed of the last, in m/s
    // across the vehicle's up axis, so settling on the ground or bouncing on the springs is none.
    static constexpr float kImpactSpeed = 1.5f;
    int impacts() const { return impacts_; }
    float lastImpactSpeed() const { return lastImpactSpeed_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
    void OnCollisionEnter(Collision& collision) override;
    ~VehicleController() override;

private:
    struct WheelState {
        float compression = 0;
        float spin = 0;  // degrees
        bool grounded = false;
        Quat restRotation{};
        bool restTaken = false;
    };
    void ReadInputs();
    void EnsureWheels();
    void Drive(Rigidbody& rb, float dt);
    void UpdateLamps();
    void UpdateWheelVisuals();

    int gear_ = 1;
    float throttle_ = 0, brake_ = 0, steer_ = 0;
    bool handbrake_ = false;
    float extThrottle_ = 0, extBrake_ = 0, extSteer_ = 0;
    bool extHandbrake_ = false;
    bool brakeActive_ = false;
    bool driverHold_ = false;
    float steerAngle_ = 0;
    float forwardSpeed_ = 0;
    int impacts_ = 0;
    float lastImpactSpeed_ = 0;
    Vec3 stepStartVelocity_{};
    std::vector<WheelState> state_;
};

}  // namespace gw
