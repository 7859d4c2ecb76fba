#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/height_field.h"
#include "platform/core/reflect.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/dashboard_button.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_enter_exit.h"
#include "support/test_world.h"

namespace gw {
namespace {

// Stands in for the game's touch orbit camera.
class OrbitStandIn : public Behaviour {
public:
    // Holds the last object passed to CameraSet, so a test can see that the call arrived.
    GameObject* target = nullptr;
    void CameraSet(GameObject* t) { target = t; }
};
// The camera is told of this component by a string alone, so the type and its method must be
// registered to be found by name.
REGISTER_METHODS(OrbitStandIn, CameraSet);
REGISTER_COMPONENT(OrbitStandIn);

// A step lasts 0.02 s, so RunFor(1.0) is 50 steps. Physics is built on the world's engine and must
// stay declared after the world, which also makes it go first on destruction.
struct Road : ::testing::Test {
    test::TestWorld world{0.02};
    PhysicsWorld physics{world.engine()};

    Road() {
        GameObject& ground = world.Create("Ground");
        // Half of the box's height of 1 puts its top at y 0, the level the cars' start heights are
        // measured from.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {1000, 1, 1000};
    }

    // Builds a car owned by the world and returns a reference into it. No wheels are added here,
    // yet tests count four on the ground, so the controller supplies its own when the list is
    // empty. The box is centred 0.75 above the car's origin with a half height of 0.35, so its
    // underside is 0.4 above that origin and leaves room for the wheels.
    VehicleController& Car(const std::string& name, Vec3 at) {
        GameObject& g = world.Create(name);
        g.transform().SetPosition(at);
        g.AddComponent<Rigidbody>().mass = 1200;
        auto& box = g.AddComponent<BoxCollider>();
        box.size = {1.8f, 0.7f, 4.2f};
        box.center = {0, 0.75f, 0};
        auto& v = g.AddComponent<VehicleController>();
        g.AddComponent<VehicleEnterExit>();
        return v;
    }
    // The turn about the vertical axis in degrees, where a small left turn reads just under 360
    // instead of below zero.
    float Heading(const VehicleController& v) { return v.transform().eulerAngles().y; }
};

TEST_F(Road, ThrottleSteerAndBrake) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    world.RunFor(1.0);  // settles on its springs
    EXPECT_EQ(car.groundedWheels(), 4);
    Vec3 rest = car.transform().position();
    EXPECT_NEAR(rest.x, 0, 0.05f);
    EXPECT_NEAR(rest.z, 0, 0.05f);
    EXPECT_GT(rest.y, 0.05f);

    car.StartEngine();
    // The arguments are throttle, brake and steering, with positive steering to the right.
    car.SetInputs(1, 0, 0);
    world.RunFor(5.0);
    Vec3 p = car.transform().position();
    // A steady 6 m/s² for 5 s would give 0.5 * 6 * 25 = 75 m, so the limits of 30 and 110 leave
    // room on both sides.
    EXPECT_GT(p.z, 30.0f);  // about 6 m/s² at first, less as it gets faster
    EXPECT_LT(p.z, 110.0f);
    EXPECT_NEAR(p.x, 0, 1.0f);
    EXPECT_GT(car.forwardSpeed(), 40.0f);
    EXPECT_LE(car.forwardSpeed(), car.maxSpeed + 1);
    float pitch = car.transform().eulerAngles().x;
    // A pitch of -2 degrees reads as 358, and the smaller of 358 and 2 gives the real tilt in
    // either direction.
    EXPECT_LT(std::min(pitch, 360 - pitch), 5.0f);  // no wheelie, no nose-dive

    car.SetInputs(0.4f, 0, 1);  // right turn
    world.RunFor(3.0);
    float h = Heading(car);
    EXPECT_GT(h, 40.0f);
    // The upper limit rejects a turn to the wrong side: 20 degrees left would read as 340.
    EXPECT_LT(h, 300.0f);
    EXPECT_GT(car.transform().position().x, p.x + 5.0f);  // turned towards +x

    car.autoReverse = false;  // else holding the brake at a standstill backs up
    car.SetInputs(0, 1, 0);
    Vec3 braking = car.transform().position();
    world.RunFor(4.0);
    EXPECT_LT(car.speed(), 1.0f);
    Vec3 stopped = car.transform().position();
    EXPECT_LT(Distance(braking, stopped), 40.0f);
    // The brake is still held here, so the check covers both a slide that goes on and a slow creep
    // backwards.
    world.RunFor(1.0);
    EXPECT_LT(Distance(stopped, car.transform().position()), 0.3f);
}

TEST_F(Road, EngineOffOrHeldDoesNotDrive) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    world.RunFor(1.0);
    car.SetInputs(1, 0, 0);
    world.RunFor(2.0);
    EXPECT_LT(std::fabs(car.transform().position().z), 0.2f);  // engine off
    car.StartEngine();
    // A kinematic body must not be moved by the engine's force at all, hence the exact comparison
    // of positions below.
    car.body()->SetKinematic(true);
    Vec3 held = car.transform().position();
    world.RunFor(2.0);
    EXPECT_EQ(car.transform().position(), held);
    car.body()->SetKinematic(false);
    // The full throttle set before the engine was started still applies, so the car drives off as
    // soon as the body is released.
    world.RunFor(2.0);
    EXPECT_GT(car.transform().position().z, 3.0f);
}

// The player's vehicle with the engine running and no pedal: it coasts to rest within a few seconds and
// then stays where it stopped, however long it idles.
TEST_F(Road, WithoutThrottleAVehicleComesToRestAndStays) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    // Player control is set directly, and no pedal or keyboard exists in this world, so the car's
    // inputs come from SetInputs alone.
    car.playerControl = true;
    car.StartEngine();
    world.RunFor(1.0);
    Vec3 start = car.transform().position();
    // Within 60 s a limit of 0.05 m exposes a drift of less than a millimetre per second, which a
    // short run would miss.
    world.RunFor(60.0);
    EXPECT_LT(Distance(start, car.transform().position()), 0.05f) << "idle creep";

    car.SetInputs(1, 0, 0);
    // The wait is bounded, so a car that never gets past 30 fails here and the coasting checks are
    // not run on a slow car.
    ASSERT_TRUE(world.StepUntil([&] { return car.forwardSpeed() > 30; }, 600));
    car.SetInputs(0, 0, 0);
    world.RunFor(8.0);
    EXPECT_LT(std::fabs(car.forwardSpeed()), 0.5f);
    Vec3 rest = car.transform().position();
    world.RunFor(60.0);
    EXPECT_LT(Distance(rest, car.transform().position()), 0.05f);

    // Driving off again is not held back.
    car.SetInputs(1, 0, 0);
    world.RunFor(2.0);
    EXPECT_GT(car.forwardSpeed(), 15.0f);
}

// A wide heap of dumped soil on the road, flat on top: the wheels stand on it, and the vehicle comes to
// rest up there, not sunk into it or slid off it.
TEST_F(Road, AVehicleRestsOnAHeapOfSoil) {
    GameObject& dump = world.Create("DumpArea");
    dump.transform().SetPosition({-6, 0, -6});
    HeightField& field = dump.AddComponent<HeightField>();
    field.columns = field.rows = 49;
    field.Reset();
    dump.AddComponent<HeightFieldCollider>();
    field.Deposit(6, 6, 2.5f, 12.0);
    while (field.Settle(35) > 1e-4f) {
    }
    const float top = *field.SurfaceAt(6, 6);
    ASSERT_GT(top, 0.5f);
    VehicleController& car = Car("Car", {0, top + 0.6f, 0});
    world.RunFor(6.0);
    const Vec3 at = car.transform().position();
    EXPECT_EQ(car.groundedWheels(), 4);
    EXPECT_LT(std::hypot(at.x, at.z), 0.3f);
    EXPECT_GT(at.y, top - 0.5f);
    EXPECT_LT(car.body()->velocity().length(), 0.05f);
}

TEST_F(Road, BrakingAtAStandstillReverses) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    car.StartEngine();
    world.RunFor(1.0);
    // autoReverse keeps its default here, unlike in the braking test, so a brake held at rest
    // selects gear -1 and drives the car towards -z.
    car.SetInputs(0, 1, 0);
    world.RunFor(3.0);
    EXPECT_EQ(car.gear(), -1);
    EXPECT_LT(car.transform().position().z, -3.0f);
    // Reverse speed is negative, and the extra 1 allows a slight overshoot of the limit.
    EXPECT_GE(car.forwardSpeed(), -car.maxReverseSpeed - 1);
}

TEST_F(Road, OnlyThePlayersVehicleReadsTheDrivingControls) {
    VehicleController& a = Car("A", {0, 0.6f, 0});
    VehicleController& b = Car("B", {10, 0.6f, 0});
    GameObject& pedalObj = world.Create("Throttle");
    // The pedal's control is left at its default, which the check on Value further down reads as
    // the throttle.
    auto& pedal = pedalObj.AddComponent<DrivingPedal>();
    world.RunFor(0.5);
    b.gameObject().GetComponent<VehicleEnterExit>()->EnterVehicle();
    EXPECT_TRUE(b.playerControl);
    EXPECT_TRUE(b.engineRunning);
    EXPECT_EQ(VehicleController::Player(), &b);
    // Car A's engine runs as well, so the one thing that keeps it still is that it is not the
    // player's.
    a.StartEngine();
    pedal.Press();
    world.RunFor(2.0);
    EXPECT_GT(b.transform().position().z, 3.0f);
    EXPECT_LT(std::fabs(a.transform().position().z), 0.2f);
    // Hiding the pedal lets go of it.
    pedalObj.Hide();
    // Value is asked per control and not per pedal. It must drop to 0 without a step in between,
    // or a hidden pedal would go on driving the car.
    EXPECT_EQ(DrivingPedal::Value(DrivingControl::Throttle), 0.0f);

    a.gameObject().GetComponent<VehicleEnterExit>()->EnterVehicle();
    // Entering one vehicle takes control from the previous one, so there is a single player's
    // vehicle at a time. Both stay in the list of vehicles.
    EXPECT_FALSE(b.playerControl);
    EXPECT_EQ(VehicleController::Player(), &a);
    EXPECT_EQ(VehicleEnterExit::Vehicles().size(), 2u);
}

// Space is the BRAKE button: it stops the vehicle and, held at a stop, backs it up as the button does.
TEST_F(Road, KeyboardDrivesThePlayersVehicleAndSpaceBrakes) {
    InputSystem input;
    world.engine().AddSystem(&input);
    VehicleController& mine = Car("Mine", {0, 0.6f, 0});
    VehicleController& other = Car("Other", {10, 0.6f, 0});
    other.StartEngine();
    mine.gameObject().GetComponent<VehicleEnterExit>()->EnterVehicle();
    world.RunFor(0.5);
    input.Push(InputEvent::KeyDown(Key::W));
    world.RunFor(3.0);
    EXPECT_GT(mine.forwardSpeed(), 20.0f);
    EXPECT_LT(std::fabs(other.transform().position().z), 0.2f);
    input.Push(InputEvent::KeyUp(Key::W));
    input.Push(InputEvent::KeyDown(Key::Space));
    world.Step();
    EXPECT_FLOAT_EQ(mine.brakeInput(), 1);
    EXPECT_TRUE(mine.braking());
    world.RunFor(6.0);
    EXPECT_EQ(mine.gear(), -1);
    EXPECT_LT(mine.forwardSpeed(), -3.0f);
    input.Push(InputEvent::KeyUp(Key::Space));
    world.Step();
    world.engine().RemoveSystem(&input);
}

// Held by the game (a pop-up over the road), a vehicle at speed slows evenly to a stop, stands there with the
// throttle held, never backs up under the brake, and drives again once let go.
TEST_F(Road, DriverHoldStopsGentlyAndKeepsThePedalsOut) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    car.StartEngine();
    car.SetInputs(1, 0, 0);
    world.RunFor(4.0);
    const float cruising = car.forwardSpeed();
    ASSERT_GT(cruising, 30.0f);
    car.SetDriverHold(true);
    world.RunFor(0.5);
    // About holdDeceleration: 3.5 m/s^2 takes some 6 km/h off in half a second, a full brake four times that.
    EXPECT_LT(car.forwardSpeed(), cruising - 3.0f);
    EXPECT_GT(car.forwardSpeed(), cruising - 12.0f);
    world.RunFor(4.0);
    EXPECT_LT(car.speed(), 0.5f);
    const Vec3 stood = car.transform().position();
    car.SetInputs(0, 1, 1);
    world.RunFor(2.0);
    EXPECT_LT(Distance(car.transform().position(), stood), 0.05f);
    EXPECT_EQ(car.gear(), 1);
    EXPECT_EQ(car.steerAngle(), 0);
    car.SetDriverHold(false);
    car.SetInputs(1, 0, 0);
    world.RunFor(1.0);
    EXPECT_GT(car.forwardSpeed(), 5.0f);
}

TEST_F(Road, WheelVisualsFollowTheWheels) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    GameObject& model = world.Create("WheelFL", &car.transform());
    // The front pair steers, and the rear pair drives and takes the handbrake. The model is a
    // child of the car, so its local position and angles can be compared with the wheel's. The
    // list is filled before the first step.
    car.wheels.push_back({{-0.8f, 0, 1.3f}, 0.4f, true, false, false, &model.transform()});
    car.wheels.push_back({{0.8f, 0, 1.3f}, 0.4f, true, false, false, nullptr});
    car.wheels.push_back({{-0.8f, 0, -1.3f}, 0.4f, false, true, true, nullptr});
    car.wheels.push_back({{0.8f, 0, -1.3f}, 0.4f, false, true, true, nullptr});
    car.StartEngine();
    world.RunFor(1.0);
    EXPECT_GT(model.transform().localPosition().y, 0.05f);  // pushed up by the load
    car.SetInputs(0.5f, 0, -1);
    world.RunFor(0.5);
    // Full left steering is a negative angle, which reads as 360 minus its size: -30 would read as
    // 330.
    EXPECT_NEAR(model.transform().localEulerAngles().y, 360 - car.maxSteerAngle, 6.0f);
}

TEST_F(Road, CameraHooksAndModes) {
    VehicleController& a = Car("A", {0, 0.6f, 0});
    VehicleController& b = Car("B", {20, 0.6f, 0});
    auto& cam = world.Add<VehicleCamera>("Camera");
    // Filled by the hook once per camera frame, so its last entry is the mode the camera used in
    // the latest step.
    std::vector<CameraMode> seen;
    cam.onModeFrame.push_back([&](CameraMode m) { seen.push_back(m); });
    // A rule that always redirects the camera to B, as the game does with its vehicle list.
    cam.beforeSetTarget.push_back([&](Transform*& t) { t = &b.transform(); });
    int starts = 0;
    // The start hook must run before a target is set, which lets a rule choose the first one.
    cam.onStart.push_back([&](VehicleCamera& c) {
        ++starts;
        EXPECT_EQ(c.target.get(), nullptr);
    });
    world.Step();
    EXPECT_EQ(starts, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), CameraMode::ThirdPerson);

    // Car A is entered, but the rule receives the pointer by reference and swaps in B before the
    // camera stores it.
    a.gameObject().GetComponent<VehicleEnterExit>()->EnterVehicle();
    EXPECT_EQ(cam.target.get(), &b.transform());
    EXPECT_EQ(cam.targetVehicle(), &b);
    // Third person sits behind and above the target.
    Vec3 c = cam.transform().position();
    // B stands at x 20 facing +z, so behind it means a negative z. No step runs between entering
    // and this reading, so the camera has to jump to its place at once.
    EXPECT_NEAR(c.x, 20, 0.5f);
    EXPECT_LT(c.z, -3.0f);
    EXPECT_GT(c.y, 1.5f);

    std::vector<CameraMode> order;
    for (int i = 0; i < 5; ++i) {
        cam.ChangeCamera();
        // The hook reports a mode during a frame, so the change must be followed by a step before
        // seen.back() shows it. Five changes lead once round the cycle and back to third person.
        world.Step();
        order.push_back(seen.back());
    }
    EXPECT_EQ(order, (std::vector<CameraMode>{CameraMode::FirstPerson, CameraMode::Fixed, CameraMode::Orbit,
                                              CameraMode::Wheel, CameraMode::ThirdPerson}));
    // A failing rule is logged and the others still run.
    cam.onModeFrame.insert(cam.onModeFrame.begin(),
                           [](CameraMode) { throw std::runtime_error("rule broke"); });
    size_t before = seen.size();
    world.Step();
    // The throwing hook was put first, so the one new entry proves that the recording hook behind
    // it still ran.
    EXPECT_EQ(seen.size(), before + 1);
    EXPECT_TRUE(world.log().ContainsPart("rule broke"));
}

TEST_F(Road, CameraHandsOrbitModeToTheOrbitComponent) {
    VehicleController& a = Car("A", {0, 0.6f, 0});
    auto& cam = world.Add<VehicleCamera>("Camera");
    auto& orbit = cam.gameObject().AddComponent<OrbitStandIn>();
    cam.orbitComponent = "OrbitStandIn";
    world.Step();
    // The camera starts in third person, so its first step must switch the orbit component off, or
    // both would move the same camera.
    EXPECT_FALSE(orbit.enabled());
    cam.SetTarget(&a.transform());
    // The target is handed over while the orbit component is disabled, so it already has one when
    // its mode begins.
    EXPECT_EQ(orbit.target, &a.gameObject());
    cam.SetMode(CameraMode::Orbit);
    EXPECT_TRUE(orbit.enabled());
    cam.SetMode(CameraMode::Wheel);
    EXPECT_FALSE(orbit.enabled());
}

TEST_F(Road, DashboardButtonsRunRulesThenAct) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    GameObject& lamp = world.Create("Headlamp", &car.transform());
    lamp.Hide();
    car.headlights.push_back(&lamp);
    GameObject& blinker = world.Create("Blinker", &car.transform());
    car.indicatorLeftLights.push_back(&blinker);
    car.gameObject().GetComponent<VehicleEnterExit>()->EnterVehicle();

    std::vector<std::string> order;
    // This rule belongs to the class and not to a button, and it captures this test's locals. The
    // handle is kept so that it can be removed before they go out of scope.
    int handle = DashboardButton::AddBeforeAnyPress(
        [&](DashboardButton& b) { order.push_back("rule:" + std::string(b.active() ? "on" : "off")); });
    struct Case {
        DashboardButtonType type;
        bool (*check)(const VehicleController&);
    };
    // All presses act on the same car, so the order matters. Entering left the engine running, and
    // the first press stops it. The left indicator is already on when the hazard lights are
    // pressed, and the gear goes from forward to -1.
    const Case cases[] = {
        {DashboardButtonType::StartEngine, [](const VehicleController& v) { return !v.engineRunning; }},
        {DashboardButtonType::ABS, [](const VehicleController& v) { return !v.ABS; }},
        {DashboardButtonType::ESP, [](const VehicleController& v) { return !v.ESP; }},
        {DashboardButtonType::TCS, [](const VehicleController& v) { return !v.TCS; }},
        {DashboardButtonType::Headlights, [](const VehicleController& v) { return v.headlightsOn; }},
        {DashboardButtonType::IndicatorLeft, [](const VehicleController& v) { return v.indicatorLeft; }},
        {DashboardButtonType::HazardLights,
         [](const VehicleController& v) { return v.indicatorLeft && v.indicatorRight; }},
        {DashboardButtonType::Gear, [](const VehicleController& v) { return v.gear() == -1; }},
    };
    for (const Case& c : cases) {
        auto& button = world.Add<DashboardButton>("Button");
        button.type = c.type;
        button.beforePress.push_back([&](DashboardButton&) { order.push_back("own"); });
        button.Press();
        EXPECT_TRUE(c.check(car)) << static_cast<int>(c.type);
    }
    // Eight buttons with two entries each give 16: the shared rule runs first, then the button's
    // own.
    EXPECT_EQ(order.size(), 16u);
    EXPECT_EQ(order.at(0), "rule:on");  // the engine was running before the press
    EXPECT_EQ(order.at(1), "own");
    world.Step();
    EXPECT_TRUE(lamp.shown());
    // Hazard lights blink: shown and hidden within a second.
    bool on = false, off = false;
    // 50 steps of 0.02 s cover one second, in which the lamp must have been seen both shown and
    // hidden.
    for (int i = 0; i < 50; ++i) {
        world.Step();
        (blinker.shown() ? on : off) = true;
    }
    EXPECT_TRUE(on && off);
    DashboardButton::RemoveBeforeAnyPress(handle);
    // This button has no rule of its own, so the count stays at 16 only if the shared rule is
    // really gone.
    world.Add<DashboardButton>("Late").Press();
    EXPECT_EQ(order.size(), 16u);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// The chase view zooms with the mouse wheel and a pinch of two fingers, within its limits.
// The lock holds up to town speeds and narrows towards maxSpeed; the wheels turn more slowly the faster the
// vehicle goes.
TEST_F(Road, SteeringLockAndRateFollowSpeed) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    car.maxSpeed = 80;
    struct Case {
        float kmh, lock, rate;
    };
    for (const Case& c : {Case{0, 35, 160}, Case{20, 35, 135}, Case{30, 35, 122.5f}, Case{55, 23.5f, 91.25f},
                          Case{80, 12, 60}, Case{120, 12, 60}, Case{-25, 35, 128.75f}}) {
        SCOPED_TRACE(c.kmh);
        EXPECT_NEAR(car.SteerLockAt(c.kmh), c.lock, 1e-3);
        EXPECT_NEAR(car.SteerRateAt(c.kmh), c.rate, 1e-3);
    }
    world.RunFor(0.5);
    car.SetInputs(0, 0, 1);
    world.RunFor(0.1);
    EXPECT_NEAR(car.steerAngle(), 16, 1.0f);  // 160 degrees a second at a standstill
}

// Driving round a bend the chase camera aims into it; on the straight it looks straight ahead.
TEST_F(Road, ChaseCameraLooksIntoTheTurn) {
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    auto& cam = world.Add<VehicleCamera>("Camera");
    cam.target = &car.transform();
    car.StartEngine();
    car.SetInputs(0.5f, 0, 0);
    world.RunFor(3);
    auto aim = [&](const Transform& t) {
        Vec3 f = cam.transform().forward();
        return Dot(Vec3{f.x, 0, f.z}.normalized(), t.right());
    };
    EXPECT_NEAR(aim(car.transform()), 0, 0.03f);
    for (float steer : {1.0f, -1.0f}) {
        car.SetInputs(0.3f, 0, steer);
        world.RunFor(1.5);
        EXPECT_GT(aim(car.transform()) * steer, 0.1f) << steer;
    }
}

// The chase view zooms with the mouse wheel and a pinch of two fingers, within its limits.
TEST_F(Road, ChaseCameraZoomsWithTheWheelAndAPinch) {
    InputSystem input;
    world.engine().AddSystem(&input);
    VehicleController& car = Car("Car", {0, 0.6f, 0});
    auto& cam = world.Add<VehicleCamera>("Camera");
    // The target is assigned directly, without SetTarget and its hooks, as this test is about
    // distance alone.
    cam.target = &car.transform();
    cam.followSpeed = 1000;  // follow at once, so the position shows the zoom
    world.Step(3);
    // The car is at the origin facing +z with its engine off, so the camera's negated z is its
    // distance behind the car.
    auto behind = [&] { return -cam.transform().position().z; };
    const float start = behind();

    input.Push(InputEvent::Wheel(3));
    world.Step(2);
    // Each notch multiplies the zoom by 0.9. Three notches from 1 give 0.729, and a smaller zoom
    // is a closer camera.
    EXPECT_NEAR(cam.zoom, std::pow(0.9f, 3), 1e-4);
    EXPECT_LT(behind(), start - 0.5f);
    for (int i = 0; i < 20; ++i) {
        // 100 notches outward in total are far more than the range holds, so the zoom must stop at
        // exactly zoomMax.
        input.Push(InputEvent::Wheel(-5));
        world.Step();
    }
    EXPECT_FLOAT_EQ(cam.zoom, cam.zoomMax);

    // Fingers spreading apart bring the camera in.
    input.Push(InputEvent::PointerDown(0, {500, 300}));
    input.Push(InputEvent::PointerDown(1, {600, 300}));
    // This step records the first gap of 100 between the fingers. Without it the moves below would
    // have nothing to be measured against.
    world.Step();
    input.Push(InputEvent::PointerMove(0, {400, 300}));
    input.Push(InputEvent::PointerMove(1, {700, 300}));
    world.Step();
    // The gap grows from 100 to 300, so the zoom is divided by 3.
    EXPECT_NEAR(cam.zoom, cam.zoomMax / 3, 1e-3);
    input.Push(InputEvent::PointerUp(0, {400, 300}));
    input.Push(InputEvent::PointerUp(1, {700, 300}));
    world.Step();
    world.engine().RemoveSystem(&input);
}

}  // namespace
}  // namespace gw
