/*
 * Steps a small world frame by frame and checks how pointer drags move the orbit camera. A drag
 * feeds the velocity, each frame adds the velocity to the angles and then lets it decay, and the
 * angles and the distance give the camera's place around its target. Enabling is a step of its own
 * that reads the target's settings and the camera's starting angles, so the tests prepare the
 * objects first. A second fixture adds a HUD control to check which presses count.
 */
#include "cameras/drag_mouse_orbit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cameras/drag_mouse_config.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"

namespace gw {
namespace {

struct OrbitFixture : ::testing::Test {
    test::TestWorld world{0.02};
    InputSystem input;
    PhysicsWorld physics{world.engine()};
    GameObject& vehicle = world.Create("Vehicle");
    GameObject& cameraObj = world.Create("Camera");
    DragMouseOrbit* orbit = nullptr;

    OrbitFixture() { world.engine().AddSystem(&input); }
    // The engine was given the address of a member, and input is destroyed before world, so it has
    // to be unregistered here.
    ~OrbitFixture() override { world.engine().RemoveSystem(&input); }

    // The follow camera sets the target before it enables the orbit, as the vehicle package does.
    DragMouseOrbit& MakeOrbit() {
        cameraObj.Hide();
        orbit = &cameraObj.AddComponent<DragMouseOrbit>();
        orbit->target = &vehicle.transform();
        cameraObj.Show();
        return *orbit;
    }
    // Sends one event per frame and no release, so the button is still down on return. The moves
    // are even and the last one lands on the end point: 100 to 700 in 6 moves gives 200, 300 and
    // so on up to 700.
    void Drag(Vec2 from, Vec2 to, int moves) {
        input.Push(InputEvent::PointerDown(kMousePointer, from));
        world.Step();
        for (int i = 1; i <= moves; ++i) {
            input.Push(
                InputEvent::PointerMove(kMousePointer, from + (to - from) * (float(i) / float(moves))));
            world.Step();
        }
    }
};

TEST_F(OrbitFixture, PitchStaysWithinLimitsWhateverTheSpeed) {
    auto& o = MakeOrbit();
    for (float speed : {1.0f, 50.0f, 5000.0f, -1.0f, -50.0f, -5000.0f}) {
        o.velocityY = speed;
        for (int i = 0; i < 30; ++i) {
            world.Step();
            ASSERT_GE(o.rotationXAxis, -20.0f) << speed;
            ASSERT_LE(o.rotationXAxis, 80.0f) << speed;
        }
    }
    // Dragging upwards hard lowers the pitch to the lowest limit.
    o.velocityY = 0;
    o.rotationXAxis = 30;
    Drag({400, 0}, {400, 10000}, 10);
    world.Step(20);
    EXPECT_FLOAT_EQ(o.rotationXAxis, -20.0f);
}

TEST_F(OrbitFixture, DragTurnsOnlyThroughVelocityAndScalesYawByDistance) {
    auto& o = MakeOrbit();
    o.distance = 10;
    input.Push(InputEvent::PointerDown(kMousePointer, {100, 300}));
    world.Step();
    EXPECT_TRUE(o.dragging);
    input.Push(InputEvent::PointerMove(kMousePointer, {110, 300}));  // 10 px: "Mouse X" 1
    world.Step();
    // 2 × 1 × 10 × 0.02 added, then turned and decayed by 4 %.
    EXPECT_NEAR(o.rotationYAxis, 0.4f, 1e-4f);
    EXPECT_NEAR(o.velocityX, 0.4f * 0.96f, 1e-4f);
    input.Push(InputEvent::PointerUp(kMousePointer, {110, 300}));
    world.Step();
    EXPECT_FALSE(o.dragging);
}

// A HUD control over the left half of an 800 × 600 screen.
struct OrbitWithHudFixture : OrbitFixture {
    EventSystem events;
    OrbitWithHudFixture() {
        UiScreen::SetSize({800, 600});
        world.engine().AddSystem(&events);
        auto& canvas = world.Create("Canvas");
        canvas.AddComponent<Canvas>().referenceResolution = {800, 600};
        auto& pad = world.Create("Pad", &canvas.transform());
        auto& rect = pad.AddComponent<RectTransform>();
        // Anchors from 0 to 0.5 across and 0 to 1 up, with no extra size, make the pad 400 × 600:
        // x = 100 lies on it, 600 and 700 do not.
        rect.anchorMin = {0, 0};
        rect.anchorMax = {0.5f, 1};
        rect.sizeDelta = {0, 0};
        pad.AddComponent<Image>();
    }
    ~OrbitWithHudFixture() override {
        world.engine().RemoveSystem(&events);
        // The screen size is shared by the whole program, so it must not stay at 800 × 600 for
        // later tests.
        UiScreen::Reset();
    }
};

TEST_F(OrbitWithHudFixture, PressOnTheHudDoesNotStartADrag) {
    auto& o = MakeOrbit();
    // The moves to 500, 600 and 700 are off the pad and still add no speed: where the press began
    // decides.
    Drag({100, 300}, {700, 300}, 6);  // starts on the pad, slides off it
    EXPECT_FALSE(o.dragging);
    EXPECT_FLOAT_EQ(o.velocityX, 0.0f);
    EXPECT_FLOAT_EQ(o.rotationYAxis, 0.0f);
}

TEST_F(OrbitWithHudFixture, ReleaseOverTheHudKeepsAnEarlierDragFlagged) {
    auto& o = MakeOrbit();
    Drag({600, 300}, {100, 300}, 4);  // starts outside, released over the pad
    input.Push(InputEvent::PointerUp(kMousePointer, {100, 300}));
    world.Step();
    EXPECT_TRUE(o.dragging);
    // The next press on the pad, slid off it, still turns the camera.
    o.velocityX = 0;
    // The speed was just cleared, so whatever is there afterwards comes from this drag. The same
    // drag does nothing in the test above, where the flag was never set.
    Drag({100, 300}, {700, 300}, 6);
    EXPECT_NE(o.velocityX, 0.0f);
}

TEST_F(OrbitFixture, ReleasedTurnDecaysFourPercentPerFrame) {
    auto& o = MakeOrbit();
    o.velocityX = 10;
    o.velocityY = -5;
    float expectX = 10, expectY = -5, yaw = o.rotationYAxis;
    for (int i = 0; i < 5; ++i) {
        world.Step();
        // The turn takes the speed before its decay: 10 in the first frame, then 9.6, then 9.216,
        // about 46.2 degrees in five frames.
        yaw += expectX;
        expectX *= 0.96f;
        expectY *= 0.96f;
        EXPECT_NEAR(o.velocityX, expectX, 1e-4f);
        EXPECT_NEAR(o.velocityY, expectY, 1e-4f);
    }
    EXPECT_NEAR(o.rotationYAxis, yaw, 1e-3f);
}

TEST_F(OrbitFixture, CameraCirclesTheTargetAtTheDistance) {
    vehicle.transform().SetPosition({3, 1, -2});
    auto& o = MakeOrbit();
    o.rotationXAxis = 30;
    o.rotationYAxis = 90;
    o.distance = 6;
    world.Step();
    Quat q = Quat::Euler({30, 90, 0});
    Vec3 expected = q * Vec3{0, 0, -6} + Vec3{3, 1, -2};
    EXPECT_NEAR(Distance(cameraObj.transform().position(), expected), 0.0f, 1e-4f);
    EXPECT_NEAR(Distance(cameraObj.transform().position(), vehicle.transform().position()), 6.0f, 1e-4f);
}

TEST_F(OrbitFixture, WallPullsTheCameraInAndClearingItDoesNotRestoreTheRadius) {
    auto& wall = world.Create("Wall");
    wall.SetLayer(9);
    // The wall is 0.2 thick, so its face towards the vehicle at the origin is at z = -2.9, between
    // the vehicle and the camera at -5.
    wall.transform().SetPosition({0, 0, -3});
    wall.AddComponent<BoxCollider>().size = {10, 10, 0.2f};
    cameraObj.transform().SetPosition({0, 0, -5});
    auto& o = MakeOrbit();
    o.Layermask = LayerBit(9);
    o.distance = 5;
    world.Step();
    ASSERT_LT(o.distance, 5.0f);
    float pulled = o.distance;
    EXPECT_NEAR(pulled, 5.0f - 2.9f, 1e-2f);  // the hit's distance from the target is subtracted
    // The pull is written into distance itself, so ten frames without the wall leave it at about
    // 2.1.
    wall.Hide();
    world.Step(10);
    EXPECT_FLOAT_EQ(o.distance, pulled);
}

TEST_F(OrbitFixture, LayersOutsideTheMaskDoNotBlock) {
    auto& wall = world.Create("Wall");
    wall.SetLayer(4);
    wall.transform().SetPosition({0, 0, -3});
    wall.AddComponent<BoxCollider>().size = {10, 10, 0.2f};
    cameraObj.transform().SetPosition({0, 0, -5});
    auto& o = MakeOrbit();
    o.Layermask = LayerBit(9);
    world.Step(3);
    EXPECT_FLOAT_EQ(o.distance, 5.0f);
}

TEST_F(OrbitFixture, VehicleConfigSetsTheRadiusAndItsAbsenceKeepsIt) {
    cameraObj.Hide();
    auto& o = cameraObj.AddComponent<DragMouseOrbit>();
    o.distance = 7;
    o.target = &vehicle.transform();
    cameraObj.Show();
    EXPECT_FLOAT_EQ(o.distance, 7.0f);

    auto& other = world.Create("Crane");
    other.AddComponent<DragMouseConfig>().Distance = 11;
    // Switching off and on runs the enabling step again, now with a target that carries a radius,
    // and 7 gives way to 11.
    o.SetEnabled(false);
    o.target = &other.transform();
    o.SetEnabled(true);
    EXPECT_FLOAT_EQ(o.distance, 11.0f);
}

TEST_F(OrbitFixture, EnablingFreezesTheRotationOfABodyOnTheCamera) {
    auto& body = cameraObj.AddComponent<Rigidbody>();
    body.useGravity = false;
    ASSERT_FALSE(body.freezeRotation);
    MakeOrbit();
    EXPECT_TRUE(body.freezeRotation);
}

TEST_F(OrbitFixture, StartsFromWhereTheCameraLooks) {
    cameraObj.transform().SetEulerAngles({-10, 45, 0});
    auto& o = MakeOrbit();
    // The pitch must not arrive as the equal angle 350, which lies far above the upper limit of
    // 80.
    EXPECT_NEAR(o.rotationXAxis, -10.0f, 1e-3f);
    EXPECT_NEAR(o.rotationYAxis, 45.0f, 1e-3f);
}

TEST_F(OrbitFixture, WithoutTargetLogsAndStays) {
    cameraObj.transform().SetPosition({1, 2, 3});
    // MakeOrbit would set a target, so it is not used here. Three frames then give three messages.
    cameraObj.AddComponent<DragMouseOrbit>();
    world.Step(3);
    EXPECT_EQ(world.log().Count("Assign Transform"), 3);
    EXPECT_EQ(cameraObj.transform().position(), (Vec3{1, 2, 3}));
}

TEST(DragMouseOrbitClampAngle, WrapsOnceThenClamps) {
    struct Case {
        float angle, expected;
    };
    // One turn at most is added or taken away: -725 becomes -365, still below -20, and is clamped
    // to it, where full wrapping would give -5.
    for (Case c :
         {Case{-370, -10}, Case{370, 10}, Case{-20, -20}, Case{100, 80}, Case{-725, -20}, Case{40, 40}}) {
        EXPECT_FLOAT_EQ(DragMouseOrbit::ClampAngle(c.angle, -20, 80), c.expected) << c.angle;
    }
}

}  // namespace
}  // namespace gw
