/*
 * Checks the loaded gameplay scene: its starting state, the parts every vehicle must carry,
 * driving, idling, the camera modes, the supports and crane, and switching vehicles. SetUp loads a
 * fresh scene for each test, so no test depends on what another one moved or switched. The tests
 * reach objects by scene path or through the controller g, act on them, advance the world by
 * frames (Step) or by seconds (RunFor), and then compare positions, flags and visibility.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "equipment/vehicle_equipments.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/ui_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/player_state.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/gameplay_fixture.h"
#include "support/test_world.h"

namespace gw {
namespace {

struct GameplaySceneFixture : test::GameplayScene {
    // A fatal assertion inside LoadGameplay returns only from that function; the wrapper passes
    // the failure on, so the test body does not run on a half-loaded scene.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadGameplay()); }
    // Matches by prefix: an Error line counts only if its text starts with "Exception". Other
    // errors, or the word further along the line, do not fail a test.
    bool AnyErrors() {
        for (auto& l : world.log().lines())
            if (l.level == LogLevel::Error && l.text.rfind("Exception", 0) == 0) return true;
        return false;
    }
};

TEST_F(GameplaySceneFixture, StartsLevelZeroInTheCraneTruck) {
    EXPECT_EQ(g->levelNo, 0);
    EXPECT_TRUE(Path("Levels/Level0").shown());
    EXPECT_FALSE(Path("Levels/Level1").shown());
    EXPECT_EQ(g->activeCarIndex, 0);
    EXPECT_TRUE(world.log().Contains("vehicle index': 0"));
    EXPECT_EQ(g->followCamera->target.get(), &Path("Vehicles/CraneTruck").transform());
    EXPECT_TRUE(g->ui->gameControls[0]->shown());
    EXPECT_FALSE(g->ui->gameControls[1]->shown());
    EXPECT_FALSE(g->ui->gameControls[2]->shown());
    EXPECT_EQ(g->pipeObj.count(), 9);
    // Half a minute is not needed here: thirty frames let the per-frame updates run, so exceptions
    // after loading are caught as well as those during it.
    world.Step(30);
    EXPECT_FALSE(AnyErrors());
}

TEST_F(GameplaySceneFixture, EveryVehicleCarriesItsVolumesAndEquipment) {
    // Keeps the loop below from passing on a short or empty list, and covers the fixed indices 0
    // and 1 used after it.
    ASSERT_GE(g->vehicle.count(), 5);
    for (int i = 0; i < g->vehicle.count(); ++i) {
        GameObject& v = g->vehicle[i]->gameObject();
        SCOPED_TRACE(v.name());
        EXPECT_EQ(v.tag(), "Vehicle");
        EXPECT_NE(v.GetComponent<Rigidbody>(), nullptr);
        auto* eq = v.GetComponent<VehicleEquipments>();
        ASSERT_NE(eq, nullptr);
        // Fatal, because the next lines index both elements. The order is part of the rule: 0 is
        // the front volume and 1 the back, and the mission tests pick nose or tail by that index.
        ASSERT_EQ(eq->hydraulicSupportAnimatorController.count(), 2);
        ASSERT_EQ(eq->vehicleCollider.count(), 2);
        EXPECT_EQ(eq->vehicleCollider[0]->gameObject().tag(), "VehicleFront");
        EXPECT_EQ(eq->vehicleCollider[1]->gameObject().tag(), "VehicleBack");
        EXPECT_TRUE(eq->vehicleCollider[0]->isTrigger && eq->vehicleCollider[1]->isTrigger);
        EXPECT_GE(eq->vehicleObj.count(), 2);
    }
    EXPECT_EQ(g->vehicle[0]->gameObject().GetComponent<VehicleEquipments>()->vehicleObj.count(), 5);
    // Each path is resolved from the vehicle's root, so renaming or reparenting one joint also
    // breaks every longer path through it.
    for (const char* joint : {"Upper", "Upper/Boom", "Upper/Boom/Arm", "Upper/Boom/Arm/Bucket",
                              "Upper/Boom/Arm/Bucket/RayCastPoint", "Upper/Boom/Arm/Bucket/Earth"})
        EXPECT_NE(g->vehicle[1]->transform().Find(joint), nullptr) << joint;
    for (const char* joint :
         {"Crane/FirstPart", "Crane/FirstPart/SecondPart", "Crane/FirstPart/SecondPart/Hook/RayCastPoint"})
        EXPECT_NE(g->vehicle[0]->transform().Find(joint), nullptr) << joint;
}

TEST_F(GameplaySceneFixture, ThrottleDrivesTheTruckForward) {
    Path("Canvas/LevelStartPanel").Hide();  // no dialog holds the truck
    world.RunFor(1);  // settle on the suspension
    Transform& truck = Path("Vehicles/CraneTruck").transform();
    Vec3 start = truck.position();
    auto& throttle = *Path("Canvas/DrivingControls/Throttle").GetComponent<DrivingPedal>();
    throttle.Press();
    world.RunFor(3);
    throttle.Release();
    Vec3 moved = truck.position() - start;
    // Only travel along the truck's final heading counts: 4 units straight ahead give 4, while
    // sliding sideways gives 0 and rolling back gives a negative number.
    EXPECT_GT(Dot(moved, truck.forward()), 3.0f);
    EXPECT_GT(truck.position().y, -0.5f);  // still on the ground
}

// Idle with the engine running, the truck stays at its start, with its supports up and down.
TEST_F(GameplaySceneFixture, IdleTruckDoesNotCreep) {
    world.RunFor(1);  // settle on the suspension
    Transform& truck = Path("Vehicles/CraneTruck").transform();
    // With the engine off the truck could stand still for the wrong reason, and the test would
    // prove nothing about idling.
    ASSERT_TRUE(g->vehicle[0]->engineRunning);
    Vec3 start = truck.position();
    world.RunFor(60);
    EXPECT_LT(Distance(start, truck.position()), 0.1f) << "supports up";
    g->VehicleFunctionMode();
    world.RunFor(3);
    // A new reference point, taken after the supports have had three seconds to move, so that any
    // shift they cause is not counted as creep.
    Vec3 down = truck.position();
    world.RunFor(60);
    EXPECT_LT(Distance(down, truck.position()), 0.1f) << "supports down";
}

// Every camera mode looks at the world from outside the vehicle: a camera inside one of its solid boxes sees
// only the box's faces.
TEST_F(GameplaySceneFixture, EveryCameraModeSeesOutOfEveryVehicle) {
    VehicleCamera& cam = *g->followCamera;
    for (int i = 0; i < g->vehicle.count(); ++i) {
        Transform& v = g->vehicle[i]->transform();
        SCOPED_TRACE(v.gameObject().name());
        cam.SetTarget(&v);
        for (CameraMode m : {CameraMode::ThirdPerson, CameraMode::FirstPerson, CameraMode::Fixed, CameraMode::Orbit,
                             CameraMode::Wheel}) {
            SCOPED_TRACE(static_cast<int>(m));
            cam.SetMode(m);
            world.Step(2);
            Vec3 at = cam.transform().position();
            for (BoxCollider* b : v.gameObject().GetComponentsInChildren<BoxCollider>()) {
                // Trigger volumes, such as the front and back parking volumes, are not solid, so
                // the camera may stand in them.
                if (b->isTrigger) continue;
                // Working in the box's own space keeps the test a plain comparison per axis,
                // however the vehicle or the part is turned.
                Vec3 p = b->transform().InverseTransformPoint(at) - b->center;
                // The camera counts as inside only if all three axes are within half the size plus
                // a 0.2 margin: for a box 2 wide, x must lie within 1.2 of the centre.
                bool inside = std::fabs(p.x) < b->size.x * 0.5f + 0.2f && std::fabs(p.y) < b->size.y * 0.5f + 0.2f &&
                              std::fabs(p.z) < b->size.z * 0.5f + 0.2f;
                EXPECT_FALSE(inside) << b->gameObject().path();
            }
            // Level enough to have the road in view.
            float pitch = cam.transform().eulerAngles().x;
            // Euler angles wrap at 360, so a pitch of 350 is really 10 degrees off level: min(350,
            // 10) gives 10. Looking up and looking down are limited alike.
            EXPECT_LT(std::min(pitch, 360 - pitch), 45.0f);
        }
    }
}

TEST_F(GameplaySceneFixture, SupportsExtendAndTheCraneUnfoldsAndFolds) {
    Transform& outrigger = Path("Vehicles/CraneTruck/OutriggerLeft").transform();
    float stowedX = outrigger.localPosition().x;
    // The same call toggles the supports: this one extends them and the next one stows them.
    g->VehicleFunctionMode();
    world.RunFor(2.5);
    // The left outrigger extends towards negative x, so further out means a smaller value: stowed
    // at -1, it would have to pass -1.5.
    EXPECT_LT(outrigger.localPosition().x, stowedX - 0.5f);
    g->VehicleFunctionMode();
    world.RunFor(1.5);
    EXPECT_NEAR(outrigger.localPosition().x, stowedX, 0.01f) << "the supports come back in on screen";
    EXPECT_FALSE(outrigger.gameObject().GetComponent<Animator>()->enabled()) << "and then stop";

    // Unfolding raises the column and the boom's pivot with it; the boom's angles stay the sticks'.
    Transform& boom = Path("Vehicles/CraneTruck/Crane/FirstPart").transform();
    g->CraneActivation();
    world.RunFor(3);
    EXPECT_NEAR(boom.localPosition().y, 1.55f, 0.01f);
    // 357 is three degrees short of a full turn; the same angle written as -3 would fail this
    // comparison.
    EXPECT_NEAR(boom.localEulerAngles().x, 357.0f, 0.01f);
    g->CraneDeactivation();
    world.RunFor(3);
    EXPECT_NEAR(boom.localPosition().y, 0.95f, 0.01f);
    EXPECT_FALSE(AnyErrors());
}

TEST_F(GameplaySceneFixture, SwitchingPutsThePlayerInTheBackhoe) {
    g->SwitchVehicle(1);
    world.Step();
    EXPECT_TRUE(g->vehicle[1]->gameObject().shown());
    EXPECT_TRUE(g->vehicle[1]->playerControl);
    EXPECT_FALSE(g->vehicle[0]->gameObject().shown());
    EXPECT_EQ(g->followCamera->target.get(), &g->vehicle[1]->transform());
    // The flag is still raised a frame later in this level. In level 4 the mission reacts to it
    // and clears it within a frame.
    EXPECT_TRUE(g->vehicleActivated);
}

}  // namespace
}  // namespace gw
