// The work view: beside the boom, the tool and its work in frame at both phone orientations, CAM steps
// round it, a pinch zooms it.
#include "gameplay/work_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/vehicle/vehicle_camera.h"
#include "support/test_world.h"

namespace gw {
namespace {

struct WorkCameraFixture : ::testing::Test {
    test::TestWorld world{0.02};
    PhysicsWorld physics{world.engine()};
    InputSystem input;
    GameObject& machine = world.Create("Backhoe");
    GameObject& base = world.Create("Upper", &machine.transform());
    GameObject& cab = world.Create("Cab", &base.transform());
    GameObject& bucket = world.Create("Bucket", &base.transform());
    GameObject& pit = world.Create("DigArea");
    GameObject& dump = world.Create("DumpArea");
    GameObject& sticks = world.Create("ExcavatorControls");
    GameObject& camObj = world.Create("FollowCamera");
    Camera& lens = camObj.AddComponent<Camera>();
    VehicleCamera& follow = camObj.AddComponent<VehicleCamera>();
    WorkCamera& work = camObj.AddComponent<WorkCamera>();

    WorkCameraFixture() {
        world.engine().AddSystem(&input);
        Screen::SetSize(1280, 720);
        base.transform().SetLocalPosition({0, 1.5f, 0});
        cab.transform().SetLocalPosition({-0.9f, 0.8f, -0.6f});  // the cab beside the boom's root
        cab.AddComponent<BoxCollider>().size = {2.2f, 2.2f, 2.2f};
        bucket.transform().SetLocalPosition({0, -1.0f, 5.5f});  // the boom reaches out along +z
        pit.transform().SetPosition({0, 0, 6});
        dump.transform().SetPosition({4, 0, 2});
        sticks.Hide();
        follow.target = &machine.transform();
        follow.orbitComponent.clear();
        work.followSpeed = 1000;
        WorkFocus f;
        f.controls = &sticks;
        f.pivot = &base.transform();
        f.tool = &bucket.transform();
        f.cab = &cab.transform();
        f.targets = {&pit.transform(), &dump.transform()};
        work.machines = {f};
        world.Step(2);
    }
    ~WorkCameraFixture() override { world.engine().RemoveSystem(&input); }
    // On screen with a little room to the edges, in front of the camera.
    bool InView(Vec3 p) const {
        const Vec3 s = lens.WorldToScreenPoint(p);
        return s.z > 0 && s.x > 0.02f * Screen::width() && s.x < 0.98f * Screen::width() &&
               s.y > 0.02f * Screen::height() && s.y < 0.98f * Screen::height();
    }
    // Nothing of the machine between the camera and the bucket.
    bool BucketInSight() const {
        const Vec3 from = camObj.transform().position();
        const Vec3 to = bucket.transform().position();
        RaycastHit hit;
        return !Physics::Raycast(from, to - from, Distance(from, to), hit);
    }
};

TEST_F(WorkCameraFixture, StandsBesideTheBoomWithTheBucketAndItsWorkInView) {
    EXPECT_FALSE(work.viewing());
    sticks.Show();
    world.Step(2);
    ASSERT_TRUE(work.viewing());
    EXPECT_GT(camObj.transform().position().x, 1.0f);  // the boom's side, not the cab's
    for (Vec3 size : {Vec3{1280, 720, 0}, Vec3{720, 1280, 0}}) {
        Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        world.Step(2);
        SCOPED_TRACE(size.x);
        EXPECT_TRUE(InView(bucket.transform().position()));
        EXPECT_TRUE(InView(pit.transform().position()));
        EXPECT_TRUE(InView(dump.transform().position()));
        EXPECT_TRUE(BucketInSight());
        // Across the boom (along x), not behind the cab (along -z).
        const Vec3 off = camObj.transform().position() - bucket.transform().position();
        EXPECT_GT(std::fabs(off.x), std::fabs(off.z));
    }
    // The machine swings the bucket round to the dump: the camera comes round with the boom, on its side.
    const float side = camObj.transform().position().x > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 60; ++i) {
        base.transform().SetLocalEulerAngles({0, 1.5f * static_cast<float>(i), 0});
        world.Step();
        ASSERT_TRUE(InView(bucket.transform().position())) << i;
        ASSERT_TRUE(BucketInSight()) << i;
    }
    const Vec3 boom = bucket.transform().position() - base.transform().position();
    const Vec3 off = camObj.transform().position() - bucket.transform().position();
    EXPECT_LT(std::fabs(Dot(Vec3{boom.x, 0, boom.z}.normalized(), Vec3{off.x, 0, off.z}.normalized())), 0.3f);
    EXPECT_GT(Dot(Cross(Vec3::Up(), Vec3{boom.x, 0, boom.z}), off) * side, 0);
    // Driving again: the follow camera has the view back.
    sticks.Hide();
    world.Step(2);
    EXPECT_FALSE(work.viewing());
}

// An empty bucket is framed with the pit, a loaded one with the dump.
TEST_F(WorkCameraFixture, FramesThePitWhileEmptyAndTheDumpWhileLoaded) {
    GameObject& earth = world.Create("Earth", &bucket.transform());
    earth.Hide();
    pit.transform().SetPosition({0, 0, 12});
    dump.transform().SetPosition({9, 0, -6});
    work.machines[0].targets = {&pit.transform()};
    work.machines[0].loaded = &earth;
    work.machines[0].loadedTargets = {&dump.transform()};
    sticks.Show();
    world.Step(2);
    EXPECT_TRUE(InView(pit.transform().position()));
    EXPECT_FALSE(InView(dump.transform().position()));
    earth.Show();
    world.Step(2);
    EXPECT_TRUE(InView(dump.transform().position()));
    EXPECT_TRUE(InView(bucket.transform().position()));
}

TEST_F(WorkCameraFixture, CamStepsRoundTheFollowViewsAndAPinchZooms) {
    sticks.Show();
    world.Step(2);
    ASSERT_TRUE(work.viewing());
    const CameraMode home = follow.mode;
    follow.ChangeCamera();
    world.Step();
    EXPECT_FALSE(work.viewing());
    for (int i = 0; i < 3; ++i) {
        follow.ChangeCamera();
        world.Step();
        EXPECT_FALSE(work.viewing()) << i;
    }
    follow.ChangeCamera();
    world.Step();
    EXPECT_EQ(follow.mode, home);
    EXPECT_TRUE(work.viewing());

    const float before = Distance(camObj.transform().position(), bucket.transform().position());
    input.Push(InputEvent::PointerDown(0, {500, 300}));
    input.Push(InputEvent::PointerDown(1, {600, 300}));
    world.Step();
    input.Push(InputEvent::PointerMove(0, {450, 300}));
    input.Push(InputEvent::PointerMove(1, {650, 300}));
    world.Step(2);
    EXPECT_NEAR(work.zoom, 0.55f, 1e-3);  // twice the spread, as far in as it goes
    EXPECT_LT(Distance(camObj.transform().position(), bucket.transform().position()), before * 0.75f);
    input.Push(InputEvent::PointerUp(0, {450, 300}));
    input.Push(InputEvent::PointerUp(1, {650, 300}));
    world.Step();
}

}  // namespace
}  // namespace gw
