// The machines' work steps in the real gameplay scene, driven only through the on-screen sticks (fingers
// on the sticks' screen rects): four loads dug and dumped in level 3, the drain pipe hooked and laid in
// level 4, the pipe load lifted onto the flatbed in level 5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "equipment/vehicle_equipments.h"
#include "gameplay/bucket_soil.h"
#include "gameplay/excavator_bucket.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/guidance_marker.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/height_field.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/gameplay_fixture.h"
#include "support/test_world.h"

namespace gw {
namespace {

// Signed difference a - b in degrees, the short way round.
float AngleDiff(float a, float b) {
    return std::remainder(a - b, 360.0f);
}

// One joint target: which stick axis moves it, and which way the angle goes with a positive value.
struct Target {
    Transform* joint;
    int axis;       // 0: x angle, 1: y angle of the joint
    int stick;      // 0 left, 1 right
    int stickAxis;  // 0 horizontal, 1 vertical
    float angle;
};

struct EquipmentScene : test::GameplayScene {
    PracticeLevelScript* m = nullptr;
    std::string sticks[2];
    bool held[2] = {false, false};

    void Load(int level) {
        ASSERT_NO_FATAL_FAILURE(
            LoadGameplay({{"SelectedLevel", level}, {"TotalLevels", 6}, {"UnlockedLevelsCount", 6}}));
        m = &g->currentMission();
        Path("Canvas/LevelStartPanel/StartButton").GetComponent<Button>()->Press();
        world.RunFor(0.5);
    }
    Transform& Joint(const std::string& p) { return Path(p).transform(); }

    // A finger on stick i held at this axis value; {0, 0} lifts it.
    void Finger(int i, Vec2 axis) {
        GameObject& stick = Path(sticks[i]);
        ASSERT_TRUE(stick.shownInHierarchy()) << sticks[i];
        Rect r = ScreenRectOf(stick);
        Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        float unit = std::min(r.width, r.height) / 2;
        if (axis == Vec2{}) {
            if (held[i]) input.Push(InputEvent::PointerUp(i, centre));
            held[i] = false;
            return;
        }
        if (!held[i]) input.Push(InputEvent::PointerDown(i, centre));
        input.Push(InputEvent::PointerMove(i, centre + axis * unit));
        held[i] = true;
    }
    // Works the sticks until every joint is within half a degree of its target, or the time runs out;
    // while `until` is given, stops as soon as it holds.
    bool Reach(const std::vector<Target>& targets, double seconds, const std::function<bool()>& until = {}) {
        int frames = static_cast<int>(seconds * 60);
        for (int f = 0; f < frames; ++f) {
            if (until && until()) break;
            Vec2 axes[2] = {};
            bool done = true;
            for (const Target& t : targets) {
                float now = t.axis == 0 ? t.joint->localEulerAngles().x : t.joint->localEulerAngles().y;
                float err = AngleDiff(t.angle, now);
                if (std::fabs(err) > 0.5f) done = false;
                float v = std::clamp(err / 6.0f, -1.0f, 1.0f);
                if (std::fabs(err) <= 0.3f) v = 0;
                (t.stickAxis == 0 ? axes[t.stick].x : axes[t.stick].y) = v;
            }
            if (done && !until) break;
            for (int i = 0; i < 2; ++i) {
                // Past the rim the stick reads a direction of length 1: keep each axis as asked.
                Vec2 a = axes[i];
                float len = a.length();
                if (len > 1) a = a / len;
                Finger(i, a);
            }
            world.Step();
        }
        Finger(0, {});
        Finger(1, {});
        world.Step(2);
        return until ? until() : true;
    }
};

// ---- level 3: four loads ---------------------------------------------------------------------------------

struct DiggingScene : EquipmentScene {
    Transform* base = nullptr;
    Transform* boom = nullptr;
    Transform* arm = nullptr;
    Transform* bucket = nullptr;
    ExcavatorBucket* digger = nullptr;

    void SetUpMachine() {
        sticks[0] = "Canvas/ExcavatorControls/BoomSwingStick";
        sticks[1] = "Canvas/ExcavatorControls/ArmBucketStick";
        const std::string b = "Vehicles/Backhoe/Upper";
        base = &Joint(b);
        boom = &Joint(b + "/Boom");
        arm = &Joint(b + "/Boom/Arm");
        bucket = &Joint(b + "/Boom/Arm/Bucket");
        digger = Path(b + "/Boom/Arm/Bucket").GetComponent<ExcavatorBucket>();
        ASSERT_NE(digger, nullptr);
    }
    std::vector<Target> Pose(float swing, float boomX, float armX, float handX) {
        return {
            {base, 1, 0, 0, swing}, {boom, 0, 0, 1, boomX}, {arm, 0, 1, 1, armX}, {bucket, 0, 1, 0, handX}};
    }
};

TEST_F(DiggingScene, LevelThreeFourLoadsDugAndDumpedWithTheSticks) {
    Load(3);
    SetUpMachine();
    // Where the reverse parking leaves the machine: on its site place, held; then the work controls
    // through the HUD's mode buttons.
    VehicleController& backhoe = *g->vehicle[1];
    Transform& site = Path("Levels/Level3/BackhoeOnSite").transform();
    backhoe.transform().SetPosition(site.position());
    backhoe.transform().SetRotation(site.rotation());
    backhoe.body()->SetKinematic(true);
    g->ui->vehicleSwitchControlButton[2]->gameObject().Show();
    g->ui->vehicleSwitchControlButton[2]->Press();
    world.Step();
    g->ui->vehicleSwitchControlButton[0]->Press();
    world.Step();
    ASSERT_TRUE(Path("Canvas/ExcavatorControls").shownInHierarchy());
    ASSERT_FALSE(Path("Canvas/DrivingControls").shownInHierarchy());
    // The mode button also put the machine's supports down.
    for (int i = 0; i < 2; ++i) {
        Animator& support = *g->EquipmentsOf(1).hydraulicSupportAnimatorController[i];
        EXPECT_TRUE(support.enabled() && support.GetBool("ActiveHydraulicSupport")) << support.name();
    }

    GameObject& drainPipe = Path("ConstructionSite/Trench/DrainPipe");
    EXPECT_FALSE(drainPipe.shown());  // it comes with the finished digging
    GameObject& earth = Path("Vehicles/Backhoe/Upper/Boom/Arm/Bucket/Earth");
    GameObject& marker = Path("ConstructionSite/PitArea/DigMarker");
    for (int load = 0; load < 4; ++load) {
        SCOPED_TRACE(load);
        // Reach out over the pit, then down into it: the marker shows the spot, the fill bar runs.
        Reach(Pose(0, 0, 40, 20), 6);
        EXPECT_TRUE(marker.shown());
        ASSERT_TRUE(Reach(Pose(0, 18, 55, 20), 8, [&] { return digger->startProcess; }));
        EXPECT_TRUE(Path("Canvas/ExcavatorControls/BucketFill").shownInHierarchy());
        ASSERT_TRUE(world.StepUntil([&] { return earth.shown(); }, 200));
        // Curl, lift and swing left to the dump area; the earth is thrown out there.
        Reach(Pose(0, 330, 60, 70), 6);
        int before = digger->countDig;
        ASSERT_TRUE(Reach(Pose(270, 330, 60, 70), 8, [&] { return !earth.shown(); }))
            << "bucket at " << bucket->position().x << ", " << bucket->position().y << ", "
            << bucket->position().z;
        EXPECT_TRUE(Path("ConstructionSite/DumpArea/Heaps/Heap" + std::to_string(load)).shown() ||
                    digger->countDig == before + 1 || m->completed);
        Reach(Pose(0, 330, 60, 70), 8);
    }
    EXPECT_TRUE(m->completed);
    EXPECT_TRUE(drainPipe.shown());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Path("ConstructionSite/DumpArea/Heaps/Heap" + std::to_string(i)).shown());
    EXPECT_FALSE(g->planers[0]->enabled());
    EXPECT_NEAR(g->planers[1]->transform().localScale().y, 0.932f, 1e-4);
    EXPECT_EQ(world.log().Count("level completed"), 1);
    EXPECT_EQ(world.log().Count("bucket is full"), 4);
    // The soil went from the bank into the bucket and onto the dump's ground: a pit and a heap of the
    // same volume (what the bucket still holds counts too).
    auto& bank = *Path("ConstructionSite/PitArea/Ground").GetComponent<HeightField>();
    auto& pad = *Path("ConstructionSite/DumpArea/Ground").GetComponent<HeightField>();
    auto& soil = *Path("Vehicles/Backhoe/Upper/Boom/Arm/Bucket").GetComponent<BucketSoil>();
    const double pit = -bank.VolumeAdded(), heaps = pad.VolumeAdded();
    EXPECT_GT(pit, 4 * soil.capacity * 0.97);
    EXPECT_NEAR(pit, heaps + soil.held(), pit * 0.03);
    EXPECT_GT(Time::time(), 30.0);  // worked, not teleported: about ten seconds a load
    EXPECT_EQ(Exceptions(), 0);
}

// A first-time player's first move: BOOM DOWN alone, from the pose the machine drives in.
TEST_F(DiggingScene, LevelThreeBoomDownAloneBitesIntoThePit) {
    Load(3);
    SetUpMachine();
    // On its site place and released, as the instruction pop-up's OK leaves it: it settles on its wheels.
    VehicleController& backhoe = *g->vehicle[1];
    Transform& site = Path("Levels/Level3/BackhoeOnSite").transform();
    backhoe.transform().SetPosition(site.position());
    backhoe.transform().SetRotation(site.rotation());
    backhoe.body()->SetKinematic(false);
    world.RunFor(2);
    g->ui->vehicleSwitchControlButton[2]->gameObject().Show();
    g->ui->vehicleSwitchControlButton[2]->Press();
    world.Step();
    g->ui->vehicleSwitchControlButton[0]->Press();
    world.RunFor(1);
    EXPECT_FALSE(digger->startProcess) << "the bucket is in the pit before the player did anything";
    EXPECT_FALSE(world.log().Contains("tag on trigger: Dig"));
    input.Push(InputEvent::KeyDown(Key::I));
    EXPECT_TRUE(world.StepUntil([&] { return digger->startProcess; }, 240));
    input.Push(InputEvent::KeyUp(Key::I));
    EXPECT_EQ(Exceptions(), 0);
}

TEST_F(DiggingScene, LevelFourBoomDownAloneTouchesTheDrainPipe) {
    Load(4);
    SetUpMachine();
    world.RunFor(1);
    EXPECT_FALSE(m->hooked) << "the pipe is hooked before the player did anything";
    input.Push(InputEvent::KeyDown(Key::I));
    EXPECT_TRUE(world.StepUntil([&] { return m->hooked || !Path("ConstructionSite/Trench/DrainPipe").shown(); },
                                240));
    input.Push(InputEvent::KeyUp(Key::I));
    EXPECT_EQ(Exceptions(), 0);
}

// ---- level 4: the drain pipe
// -------------------------------------------------------------------------------

TEST_F(DiggingScene, LevelFourPipeHookedAndLaidInTheTrenchWithTheSticks) {
    Load(4);
    SetUpMachine();
    ASSERT_TRUE(Path("Canvas/ExcavatorControls").shownInHierarchy());  // from the level's start
    ASSERT_TRUE(Path("ConstructionSite/Trench/DrainPipe").shown());
    // The pipe lies on the ground beside the trench, clear of the laying volume down in the cut.
    {
        Transform& pipe = Path("ConstructionSite/Trench/DrainPipe").transform();
        GameObject& volume = Path("ConstructionSite/Trench/Volume");
        ASSERT_EQ(volume.tag(), "UnhookDrainPipeArea");
        Vec3 c = volume.transform().position(), half = volume.GetComponent<BoxCollider>()->size * 0.5f;
        Vec3 p = pipe.position();
        float radius = pipe.localScale().x / 2, length = pipe.localScale().y;
        EXPECT_NEAR(p.y, radius, 0.05f) << "the pipe does not lie on the ground";
        EXPECT_LT(c.y + half.y, 0.75f) << "the laying volume is not down in the cut";
        // Lying across the bucket (along x); its west end still 2 m clear of the volume.
        EXPECT_GT(p.x - length / 2 - (c.x + half.x), 2.0f) << "the pipe lies in or at the trench";
        EXPECT_LT(std::fabs(p.z - c.z), half.z) << "the pipe is not beside the trench";
    }
    // The guidance points at the lying pipe, then (the pipe in the bucket) at the trench, then nowhere.
    auto target = [&] { return GuidanceMarker::CurrentTarget(*m, g->vehicle[1]->transform().position()); };
    ASSERT_NE(target(), nullptr);
    {
        Vec3 arrow = target()->transform().position(),
             pipe = Path("ConstructionSite/Trench/DrainPipe").transform().position();
        EXPECT_LT(std::hypot(arrow.x - pipe.x, arrow.z - pipe.z), 1.0f)
            << "the pipe arrow is not over the pipe";
    }
    // Straight ahead and down onto the pipe.
    Reach(Pose(0, 0, 60, 20), 6);
    ASSERT_TRUE(Reach(Pose(0, 12, 70, 20), 8, [&] { return m->hooked || world.log().Contains("Pipe"); }))
        << "bucket at " << bucket->position().x << ", " << bucket->position().y << ", "
        << bucket->position().z;
    EXPECT_FALSE(Path("ConstructionSite/Trench/DrainPipe").shown());
    EXPECT_FALSE(m->unHooked);
    world.Step();
    EXPECT_TRUE(Path("Vehicles/Backhoe/Upper/Boom/Arm/Bucket/CarriedPipe").shown())
        << "no pipe in the bucket";
    EXPECT_FALSE(Path("Levels/Level4/PipeArrow").shown());
    EXPECT_EQ(target(), &Path("Levels/Level4/TrenchArrow"));
    // Lift and a quarter turn left: over the trench, but held above it the pipe is not laid.
    Reach(Pose(0, 340, 60, 70), 6);
    Reach(Pose(270, 340, 50, 70), 10);
    world.Step(30);
    EXPECT_FALSE(m->unHooked) << "laid from above the trench, bucket at " << bucket->position().y;
    EXPECT_FALSE(Path("ConstructionSite/Trench/LaidPipe").shown());
    // Lowered into the cut, it is.
    ASSERT_TRUE(Reach(Pose(270, 10, 45, 70), 8,
                      [&] { return world.log().Contains("tag on trigger: UnhookDrainPipeArea"); }))
        << "bucket at " << bucket->position().x << ", " << bucket->position().y << ", "
        << bucket->position().z;
    EXPECT_TRUE(Path("ConstructionSite/Trench/LaidPipe").shown());
    world.Step();
    EXPECT_FALSE(Path("Vehicles/Backhoe/Upper/Boom/Arm/Bucket/CarriedPipe").shown());
    EXPECT_EQ(target(), nullptr);
    EXPECT_TRUE(
        world.StepUntil([&] { return m->switchVehicle || Path("Canvas/SwitchVehicleButton").shown(); }, 120));
    EXPECT_EQ(Exceptions(), 0);
}

TEST_F(DiggingScene, KeysWorkTheSticksOnTheDesktop) {
    Load(4);
    SetUpMachine();
    struct Case {
        Key key;
        Transform* joint;
        int axis;
        float sign;  // which way the angle goes
    };
    for (Case c : {Case{Key::K, boom, 0, -1}, Case{Key::I, boom, 0, 1}, Case{Key::L, base, 1, 1},
                   Case{Key::J, base, 1, -1}, Case{Key::T, arm, 0, 1}, Case{Key::G, arm, 0, -1},
                   Case{Key::H, bucket, 0, 1}, Case{Key::F, bucket, 0, -1}}) {
        SCOPED_TRACE(KeyName(c.key));
        auto angle = [&] {
            return c.axis == 0 ? c.joint->localEulerAngles().x : c.joint->localEulerAngles().y;
        };
        float before = angle();
        input.Push(InputEvent::KeyDown(c.key));
        world.Step(15);
        input.Push(InputEvent::KeyUp(c.key));
        world.Step(2);
        float moved = AngleDiff(angle(), before);
        EXPECT_GT(moved * c.sign, 5.0f);
        float rest = angle();
        world.Step(10);
        EXPECT_FLOAT_EQ(angle(), rest);
    }
}

// ---- level 5: the crane
// --------------------------------------------------------------------------------------

// The level's hint has the player tap CRANE first (the column rises, the outriggers go out); the load is
// hooked and laid the same either way.
struct CraneScene : EquipmentScene, testing::WithParamInterface<bool> {};

TEST_P(CraneScene, LevelFivePipeLoadLiftedOntoTheFlatbedWithTheSticks) {
    Load(5);
    sticks[0] = "Canvas/CraneControls/CraneStick";
    sticks[1] = "Canvas/CraneControls/CraneSecondStick";
    // Where the store bay leaves the truck, with the crane controls the pipe purchase brings up.
    VehicleController& truck = *g->vehicle[0];
    Transform& site = Path("Levels/Level5/TruckOnSite").transform();
    truck.transform().SetPosition(site.position());
    truck.transform().SetRotation(site.rotation());
    truck.body()->SetKinematic(true);
    g->ui->gameControls[0]->Hide();
    g->ui->gameControls[2]->Show();
    world.Step();
    if (GetParam()) {
        Path("Canvas/CraneButton").GetComponent<Button>()->Press();
        world.RunFor(3);
    }
    Transform& first = Joint("Vehicles/CraneTruck/Crane/FirstPart");
    Transform& second = Joint("Vehicles/CraneTruck/Crane/FirstPart/SecondPart");
    GameObject& cargo = Path("ConstructionSite/PipeCargo");
    GameObject& hanging = Path("Vehicles/CraneTruck/Crane/FirstPart/SecondPart/Hook/HangingPipe");
    // Raise the boom, fold the jib down, slew right over the pipe cargo: it is hooked.
    Reach({{&first, 0, 0, 1, 330}, {&second, 0, 1, 1, 60}}, 8);
    EXPECT_FALSE(m->loaded);  // an empty hook over the bed loads nothing
    ASSERT_TRUE(Reach({{&first, 1, 0, 0, 90}}, 10, [&] { return !cargo.shown(); }));
    EXPECT_TRUE(hanging.shown());
    // Slew back over the bed: the load is laid there and reported.
    ASSERT_TRUE(Reach({{&first, 1, 0, 0, 180}}, 10, [&] { return m->loaded || m->completed; }));
    EXPECT_TRUE(Path("Vehicles/CraneTruck/Flatbed/LoadedPipe").shown());
    EXPECT_FALSE(hanging.shown());
    world.Step();
    EXPECT_TRUE(m->completed);
    EXPECT_EQ(Exceptions(), 0);
}

INSTANTIATE_TEST_SUITE_P(CraneButton, CraneScene, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Unfolded" : "AsDelivered"; });

}  // namespace
}  // namespace gw
