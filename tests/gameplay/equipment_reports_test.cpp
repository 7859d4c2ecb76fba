// The bucket and the crane's hook probe report the digging, pipe and loading tasks to the mission.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "equipment/vehicle_equipments.h"
#include "gameplay/bucket_soil.h"
#include "gameplay/crane_ray_cast.h"
#include "gameplay/excavator_bucket.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/practice_level_script.h"
#include "platform/core/height_field.h"
#include "platform/haptics/haptics.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/test_world.h"

namespace gw {
namespace {

// The controller is the detached stand-in; the mission script sits on a hidden object so only its flags
// matter. One frame is one physics step.
struct ReportsFixture : ::testing::Test {
    test::TestWorld world{0.02};
    // Built on the world's engine, so it must be declared after the world; it is then also
    // destroyed before it.
    PhysicsWorld physics{world.engine()};
    GamePlayController& g = GamePlayController::instance();
    PracticeLevelScript& mission = Hidden("Level").AddComponent<PracticeLevelScript>();

    ReportsFixture() {
        g.levelNo = 0;
        g.trainingLevel = {&mission};
        // A phone that vibrates, with vibration on (the default): the moments rumble.
        Haptics::UseTestDevice(true);
    }
    ~ReportsFixture() override {
        Haptics::Reset();
        // The controller comes from a static accessor and does not belong to this world. Emptying
        // its lists keeps the next test from finding pointers to destroyed objects.
        g.trainingLevel = {};
        g.planers = {};
        g.pipeObj = {};
        g.vehicle = {};
    }
    GameObject& Hidden(const char* name, Transform* parent = nullptr) {
        GameObject& o = world.Create(name, parent);
        o.Hide();
        return o;
    }
    // Cue names in the order played, so a comparison checks order and number as well as kind.
    static std::vector<std::string> Rumbles() {
        std::vector<std::string> cues;
        for (const Rumble& r : Haptics::state().played) cues.push_back(r.cue);
        return cues;
    }
    // The box is centred on the given point: a height of 1 at y 0.5 stands on the ground plane.
    GameObject& Volume(const char* name, const char* tag, Vec3 at, Vec3 size, int layer = 0,
                       bool trigger = true) {
        GameObject& o = world.Create(name);
        o.SetTag(tag);
        o.SetLayer(layer);
        o.transform().SetPosition(at);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }
};

struct BucketFixture : ReportsFixture {
    GameObject& bucketObj = world.Create("Bucket");
    GameObject& probe = world.Create("RayCastPoint", &bucketObj.transform());
    GameObject& marker = Hidden("Marker");
    GameObject& fillGroup = Hidden("BucketFill");
    Image& fill = world.Create("Fill", &fillGroup.transform()).AddComponent<Image>();
    GameObject& earth = Hidden("Earth", &bucketObj.transform());
    GameObject& dust = Hidden("Dust");
    GameObject& carried = Hidden("CarriedPipe", &bucketObj.transform());
    MeshRenderer* planes[3] = {};
    // Slots 0 to 3 are the heaps, shown one per dump, 4 is the drain pipe waiting to be hooked and
    // 5 the pipe once laid.
    GameObject* ground[6] = {};
    ExcavatorBucket* bucket = nullptr;

    // Dig volume round x = 0, dump volume round x = 20, the pipe at x = 40, the trench at x = 60; the
    // bucket waits at x = -20.
    BucketFixture() {
        // The pit needs two volumes. This one, on layer 11, is what the probe finds below the
        // bucket, while DigVolume is what the bucket itself touches to start filling.
        Volume("DigGround", "DigArea", {0, -0.1f, 0}, {8, 0.2f, 8}, 11);
        Volume("DigVolume", "Dig", {0, 0.5f, 0}, {6, 1, 6});
        Volume("DumpVolume", "DumpArea", {20, 1, 0}, {4, 2, 4});
        Volume("Trench", "UnhookDrainPipeArea", {60, 0.5f, 0}, {2, 1, 8});
        const char* names[6] = {"Heap0", "Heap1", "Heap2", "Heap3", "DrainPipe", "LaidPipe"};
        for (int i = 0; i < 6; ++i) ground[i] = &Hidden(names[i]);
        ground[4]->transform().SetPosition({40, 0.5f, 0});
        ground[4]->SetTag("Pipe");
        ground[4]->AddComponent<BoxCollider>().isTrigger = true;
        for (int i = 0; i < 3; ++i) {
            planes[i] = &world.Create("Planer" + std::to_string(i)).AddComponent<MeshRenderer>();
            planes[i]->transform().SetLocalScale({8, 0.1f, 8});
            // Only the first plane is visible at the start. The first full load swaps it for the
            // other two, which then grow with every load.
            if (i > 0) planes[i]->SetEnabled(false);
        }
        g.planers = {planes[0], planes[1], planes[2]};
        // The carried pipe is expected at index 2.
        mission.parkingObj = {nullptr, nullptr, &carried};
        fill.fillAmount = 0;
        probe.transform().SetLocalPosition({0, -0.2f, 0});
        bucketObj.transform().SetPosition({-20, 1, 0});
        auto& box = bucketObj.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {1, 0.6f, 0.8f};
        bucket = &bucketObj.AddComponent<ExcavatorBucket>();
        bucket->rayCastPoint = &probe;
        bucket->point = &marker;
        bucket->imageBucket = &fillGroup;
        bucket->processImage = &fill;
        bucket->dumpObj = &earth;
        bucket->dumpObjOnGround = {ground[0], ground[1], ground[2], ground[3], ground[4], ground[5]};
        bucket->particleEffectDust = &dust;
        // Lets the bucket start while it is outside every volume, so no contact precedes a test's
        // first move.
        world.Step();
    }
    // Puts the bucket there and steps until the contact has been delivered.
    void MoveTo(Vec3 at) {
        bucketObj.transform().SetPosition(at);
        world.Step();
    }
    void EnterDig() { MoveTo({0, 0.5f, 0}); }
    void LeaveDig() { MoveTo({-20, 1, 0}); }
    // A full bucket from empty, then out of the dig volume.
    void DigOneLoad() {
        EnterDig();
        // 142 steps reach 0.994, which is 0.007 a step, so the 143rd passes 1. The step inside
        // EnterDig() only delivers the contact and fills nothing.
        world.Step(ExcavatorBucket::kFillPerStep > 0 ? 143 : 0);
        LeaveDig();
    }
    void Dump() {
        MoveTo({20, 1, 0});
        // Must outlast the throw, which takes about two seconds, so that the dump is finished
        // before the bucket leaves.
        world.RunFor(2.1);
        LeaveDig();
    }
};

TEST_F(BucketFixture, FillsIn143StepsAndIsFullOnceWhileItStaysInside) {
    EnterDig();
    ASSERT_TRUE(bucket->startProcess);
    EXPECT_TRUE(world.log().Contains("dig area"));
    EXPECT_TRUE(world.log().Contains("tag on trigger: Dig"));
    world.Step(142);
    EXPECT_NEAR(fill.fillAmount, 0.994f, 1e-4);
    EXPECT_TRUE(fillGroup.shown());
    EXPECT_FALSE(earth.shown());
    world.Step();
    // Full means that the earth appears in the bucket while the gauge is hidden and set back to 0,
    // ready for the next load.
    EXPECT_TRUE(earth.shown());
    EXPECT_EQ(world.log().Count("bucket is full"), 1);
    EXPECT_FALSE(fillGroup.shown());
    EXPECT_FLOAT_EQ(fill.fillAmount, 0);
    EXPECT_FALSE(planes[0]->enabled());
    EXPECT_TRUE(planes[1]->enabled() && planes[2]->enabled());
    // The scale is set per load, 0.233 and 0.234, and replaces the initial 0.1 instead of adding
    // to it.
    EXPECT_FLOAT_EQ(planes[1]->transform().localScale().y, 0.233f);
    EXPECT_FLOAT_EQ(planes[2]->transform().localScale().y, 0.234f);
    // Still inside: no new fill until the bucket leaves and comes back.
    world.Step(200);
    EXPECT_EQ(world.log().Count("bucket is full"), 1);
    EXPECT_FLOAT_EQ(fill.fillAmount, 0);
}

TEST_F(BucketFixture, LeavingKeepsThePartialFillAndReentryFinishesIt) {
    EnterDig();
    world.Step(99);
    // 99 steps give 0.693 and this last one 0.7.
    LeaveDig();  // its step still fills once before the exit arrives
    EXPECT_FALSE(bucket->startProcess);
    EXPECT_NEAR(fill.fillAmount, 0.7f, 1e-4);
    EXPECT_TRUE(fillGroup.shown());
    world.Step(50);
    EXPECT_NEAR(fill.fillAmount, 0.7f, 1e-4);
    EnterDig();
    // From 0.7, 42 steps reach 0.994, still short of full; the 43rd completes it.
    world.Step(42);
    EXPECT_FALSE(earth.shown());
    world.Step();
    EXPECT_TRUE(earth.shown());
}

TEST_F(BucketFixture, OnlyALoadedBucketDumpsAndFourDumpsCompleteOnce) {
    // An empty bucket resting in the dump area for longer than a throw must start nothing and
    // count nothing.
    MoveTo({20, 1, 0});
    world.RunFor(3);
    EXPECT_FALSE(dust.shown());
    EXPECT_EQ(bucket->countDig, 0);
    LeaveDig();
    for (int load = 0; load < 4; ++load) {
        SCOPED_TRACE(load);
        DigOneLoad();
        MoveTo({20, 1, 0});
        // MoveTo() delivers the contact; the dust is checked one step later.
        world.Step();
        EXPECT_TRUE(dust.shown());
        EXPECT_TRUE(earth.shown());  // the earth stays in the bucket while it is thrown
        world.RunFor(2.05);
        EXPECT_FALSE(dust.shown());
        EXPECT_FALSE(earth.shown());
        EXPECT_TRUE(ground[load]->shown());
        // The count reads 1, 2 and 3 after the first three dumps. The fourth completes the mission
        // and returns it to 0, so that is checked after the loop.
        if (load < 3) {
            EXPECT_EQ(bucket->countDig, load + 1);
            EXPECT_FALSE(mission.completed);
        }
        LeaveDig();
    }
    EXPECT_TRUE(mission.completed);
    EXPECT_TRUE(ground[4]->shown());  // the drain pipe waits beside the pit
    EXPECT_EQ(bucket->countDig, 0);
    // With its box off the bucket gets no more contacts, so it cannot dig or dump again after
    // completion.
    EXPECT_FALSE(bucketObj.GetComponent<BoxCollider>()->enabled());
    EXPECT_EQ(world.log().Count("level completed"), 1);
    // Four loads of 0.233.
    EXPECT_FLOAT_EQ(planes[1]->transform().localScale().y, 0.932f);
}

// The pit deepens by the load but progress counts by the dump: a bucket that is already full may
// dig again, which doubles the depth, yet one dump then adds one heap. Filling rumbles each time,
// dumping does not.
TEST_F(BucketFixture, TwoLoadsBeforeADumpDeepenTwiceAndCountOnce) {
    DigOneLoad();
    DigOneLoad();
    EXPECT_NEAR(planes[1]->transform().localScale().y, 0.466f, 1e-5);
    EXPECT_NEAR(planes[2]->transform().localScale().y, 0.468f, 1e-5);
    Dump();
    EXPECT_EQ(bucket->countDig, 1);
    EXPECT_TRUE(ground[0]->shown());
    EXPECT_FALSE(ground[1]->shown());
    EXPECT_EQ(Rumbles(), (std::vector<std::string>{"bucket_full", "bucket_full"}));
}

// The earth shows for the whole two-second throw; going out of the dump volume and back in meanwhile
// is still the one load.
TEST_F(BucketFixture, ReenteringTheDumpDuringTheThrowIsStillOneDump) {
    DigOneLoad();
    MoveTo({20, 1, 0});
    world.RunFor(0.5);
    LeaveDig();
    MoveTo({20, 1, 0});
    world.RunFor(0.5);
    EXPECT_TRUE(earth.shown());
    world.RunFor(3);
    EXPECT_EQ(bucket->countDig, 1);
    EXPECT_TRUE(ground[0]->shown());
    EXPECT_FALSE(ground[1]->shown());
    EXPECT_FALSE(earth.shown());
    // Once thrown, the bucket is empty: another contact throws nothing.
    LeaveDig();
    MoveTo({20, 1, 0});
    world.RunFor(3);
    EXPECT_EQ(bucket->countDig, 1);
}

TEST_F(BucketFixture, PipeIsHookedThenLaidAndOnlyInThatOrder) {
    MoveTo({60, 0.5f, 0});  // the trench with an empty bucket lays nothing
    EXPECT_FALSE(mission.unHooked);
    EXPECT_FALSE(ground[5]->shown());
    LeaveDig();
    // The fourth dump normally reveals the pipe. Showing it by hand skips the digging; while
    // hidden it cannot be touched.
    ground[4]->Show();
    MoveTo({40, 0.5f, 0});
    EXPECT_TRUE(mission.hooked);
    EXPECT_TRUE(world.log().Contains("Pipe"));
    EXPECT_FALSE(ground[4]->shown());
    EXPECT_TRUE(carried.shown());
    EXPECT_FALSE(mission.unHooked);
    MoveTo({60, 0.5f, 0});
    EXPECT_TRUE(mission.unHooked);
    EXPECT_FALSE(carried.shown());
    EXPECT_TRUE(ground[5]->shown());
    // Cleared by hand so that a second report would be noticed.
    mission.unHooked = false;
    LeaveDig();
    MoveTo({60, 0.5f, 0});
    EXPECT_FALSE(mission.unHooked);  // laid once
    EXPECT_EQ(Rumbles(), (std::vector<std::string>{"pipe_hooked", "pipe_laid"}));
}

TEST_F(BucketFixture, ProbeMarkerFollowsTheDiggableGround) {
    // On the probed layer but without the DigArea tag: the probe hits it and hides the marker,
    // unlike open space, where nothing is hit.
    Volume("Kerb", "Untagged", {30, -0.1f, 0}, {4, 0.2f, 4}, 11);
    // At height 3 the bucket's box is clear of the dig volume, whose top is at 1, so only the
    // probe is at work.
    MoveTo({2, 3, 1});
    EXPECT_TRUE(marker.shown());
    EXPECT_NEAR(marker.transform().position().x, 2, 1e-4);
    EXPECT_TRUE(world.log().Contains("Found an object tag: DigArea"));
    MoveTo({30, 3, 0});
    EXPECT_FALSE(marker.shown());
    EXPECT_TRUE(world.log().Contains("Found an object: Untagged"));
    MoveTo({2, 3, 1});
    MoveTo({-50, 3, 0});  // nothing on layer 11 below: the marker keeps its state
    EXPECT_TRUE(marker.shown());
}

// The same bucket moving real soil: the dig area's ground round x = 0 and the dump area's round x = 20.
struct SoilFixture : BucketFixture {
    HeightField& pit = Ground("DigGroundField", {-4, 0, -4}, 1.4f);  // a bank of soil to dig into
    HeightField& dump = Ground("DumpGroundField", {16, 0, -4});
    GameObject& teeth = world.Create("Teeth", &bucketObj.transform());
    GameObject& held = Hidden("SoilInBucket", &bucketObj.transform());
    BucketSoil& soil = bucketObj.AddComponent<BucketSoil>();

    SoilFixture() {
        teeth.transform().SetLocalPosition({0.3f, -0.4f, 0});
        soil.digGround = &pit;
        soil.dumpGround = &dump;
        soil.teeth = &teeth;
        soil.soil = &held;
        soil.soilFullScale = {0.9f, 0.4f, 0.7f};
        world.Step();
    }
    HeightField& Ground(const char* name, Vec3 at, float bank = 0) {
        GameObject& o = world.Create(name);
        o.transform().SetPosition(at);
        auto& f = o.AddComponent<HeightField>();
        f.baseHeight = bank;
        f.skirt = 1.5f;
        f.Reset();
        return f;
    }
    double PitVolume() const { return -pit.VolumeAdded(); }
    double HeapVolume() const { return dump.VolumeAdded(); }
};

TEST_F(SoilFixture, WhatLeavesThePitIsInTheBucketOrOnTheHeapsOverAWholeLevel) {
    EnterDig();
    world.Step(70);
    // Half a bucket: half its soil has left the ground under the teeth, and shows in the bucket.
    EXPECT_NEAR(soil.held(), 0.49 * soil.capacity, 0.01);
    EXPECT_NEAR(PitVolume(), soil.held(), 1e-4);
    EXPECT_LT(*pit.SurfaceAt(4.3f, 4.0f), 1.4f - 0.05f);
    EXPECT_TRUE(held.shown());
    EXPECT_NEAR(held.transform().localScale().y, 0.4f * 0.49f, 0.01f);
    world.Step(73);
    EXPECT_TRUE(earth.shown());
    EXPECT_NEAR(soil.held(), soil.capacity, 1e-4);
    LeaveDig();
    double dumped = 0;
    for (int load = 0; load < 4; ++load) {
        SCOPED_TRACE(load);
        if (load > 0) DigOneLoad();
        MoveTo({20, 1, 0});
        world.RunFor(1.0);
        EXPECT_NEAR(HeapVolume(), dumped, 1e-4);  // still in the bucket while it is thrown
        world.RunFor(1.1);
        dumped += soil.capacity;
        EXPECT_NEAR(soil.held(), 0, 1e-9);
        EXPECT_FALSE(held.shown());
        EXPECT_NEAR(HeapVolume(), dumped, dumped * 0.01);
        EXPECT_NEAR(PitVolume(), soil.held() + HeapVolume(), PitVolume() * 0.01);
        LeaveDig();
    }
    EXPECT_TRUE(mission.completed);
    EXPECT_NEAR(soil.dug(), 4 * soil.capacity, 1e-3);
    // Given time, the heap slides to its natural slope and the pit walls to theirs, keeping the soil.
    world.RunFor(10);
    EXPECT_TRUE(dump.settled());
    EXPECT_TRUE(pit.settled());
    EXPECT_NEAR(HeapVolume(), 4 * soil.capacity, 1e-3);
    EXPECT_NEAR(PitVolume(), 4 * soil.capacity, 1e-3);
    const float top = *dump.SurfaceAt(4, 4);
    EXPECT_GT(top, 0.5f);
    EXPECT_LT(top, 1.6f);
    // The heap's foot: the cone of a 35-degree slope through the top reaches the ground about
    // top / tan 35 from the middle; beyond it the dump area is untouched.
    const float foot = top / std::tan(35 * kDeg2Rad);
    EXPECT_FLOAT_EQ(*dump.SurfaceAt(4 + foot * 1.6f, 4), 0.0f);
    EXPECT_GT(*dump.SurfaceAt(4 + foot * 0.5f, 4), 0.05f);
}

TEST_F(SoilFixture, TwoLoadsBeforeADumpAllLandOnTheHeap) {
    DigOneLoad();
    DigOneLoad();
    EXPECT_NEAR(soil.held(), 2 * soil.capacity, 1e-4);
    EXPECT_NEAR(held.transform().localScale().y, 0.4f * 1.5f, 1e-4);  // heaped over the rim, at most
    Dump();
    EXPECT_EQ(bucket->countDig, 1);
    EXPECT_NEAR(HeapVolume(), 2 * soil.capacity, 1e-3);
    EXPECT_NEAR(PitVolume(), HeapVolume(), 1e-3);
}

struct CraneProbeFixture : ReportsFixture {
    GameObject& truck = Hidden("Truck");
    VehicleEquipments& equipments = truck.AddComponent<VehicleEquipments>();
    // Solid, not a trigger, unlike the bed; the probe must find both kinds.
    GameObject& lying = Volume("PipeCargo", "PipeCargo", {10, 0.5f, 0}, {4, 1, 1}, 0, false);
    GameObject& bed = Volume("Flatbed", "FlatBed", {-10, 1, 0}, {2, 0.5f, 4});
    GameObject& point = world.Create("RayCastPoint");
    // By index: 1 is the pipe on the hook, 2 the pipe on the bed, 3 the marker for where to load
    // and 4 the straps. Body and marker alone start visible.
    GameObject* objs[5] = {};
    CraneRayCast& probe = world.Create("Crane").AddComponent<CraneRayCast>();

    CraneProbeFixture() {
        truck.AddComponent<VehicleController>();
        g.vehicle = {truck.GetComponent<VehicleController>()};
        g.pipeObj = {&lying};
        const char* names[5] = {"Body", "HangingPipe", "LoadedPipe", "LoadMarker", "Straps"};
        for (int i = 0; i < 5; ++i) objs[i] = &world.Create(names[i]);
        objs[1]->Hide();
        objs[2]->Hide();
        objs[4]->Hide();
        equipments.vehicleObj = {objs[0], objs[1], objs[2], objs[3], objs[4]};
        probe.rayCastPoint = &point;
        // Starts 30 units to the side of cargo and bed, so the first step finds neither.
        Over({0, 5, 30});
    }
    void Over(Vec3 at) {
        point.transform().SetPosition(at);
        world.Step();
    }
};

TEST_F(CraneProbeFixture, HooksTheCargoOnceThenLaysItOnTheBedOnce) {
    Over({-10, 5, 0});  // an empty hook over the bed loads nothing
    EXPECT_FALSE(mission.loaded);
    EXPECT_TRUE(objs[3]->shown());
    Over({10, 5, 0});
    EXPECT_TRUE(world.log().Contains("Found an object: PipeCargo"));
    EXPECT_FALSE(lying.shown());
    EXPECT_TRUE(objs[1]->shown());
    EXPECT_TRUE(probe.startProcess);
    // Without its tag the cargo is no longer recognised, which is why showing it again further
    // down does not get it hooked twice.
    EXPECT_EQ(lying.tag(), "Untagged");
    Over({-10, 5, 0});
    EXPECT_TRUE(mission.loaded);
    EXPECT_FALSE(objs[1]->shown());
    EXPECT_TRUE(objs[2]->shown());
    EXPECT_FALSE(objs[3]->shown());
    EXPECT_TRUE(objs[4]->shown());
    // Once each: a second pass changes nothing.
    mission.loaded = false;
    lying.Show();
    Over({10, 5, 0});
    Over({-10, 5, 0});
    EXPECT_FALSE(mission.loaded);
    EXPECT_FALSE(objs[1]->shown());
    // One cue for each action, so the second pass added none.
    EXPECT_EQ(Rumbles(), (std::vector<std::string>{"pipe_hooked", "pipe_laid"}));
}

TEST_F(CraneProbeFixture, HiddenProbePointProbesNothing) {
    // The point is then placed where the test above hooks the cargo, so only its being hidden can
    // explain that nothing happens.
    point.Hide();
    Over({10, 5, 0});
    EXPECT_TRUE(lying.shown());
    EXPECT_FALSE(probe.startProcess);
    EXPECT_FALSE(world.log().ContainsPart("Found an object"));
}

}  // namespace
}  // namespace gw
