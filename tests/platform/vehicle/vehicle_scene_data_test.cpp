// The package's components as designers write them in scene files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/scene_loader.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/dashboard_button.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_enter_exit.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Ground is a box 1 unit tall centred at y -0.5, so its top lies at y 0. Car's fields refer to
// Car/FL and Car/Lamp, children listed further down, so those references can only be resolved once
// the objects exist.
constexpr const char* kScene = R"({"objects": [
  {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},
  {"name": "Car", "tag": "Vehicle", "layer": 8, "transform": {"position": [0, 0.6, 0]},
   "components": [
     {"type": "Rigidbody", "fields": {"mass": 1200}},
     {"type": "BoxCollider", "fields": {"size": [1.8, 0.7, 4.2], "center": [0, 0.75, 0]}},
     {"type": "VehicleController", "fields": {
        "playerControl": true, "engineRunning": true, "maxSpeed": 90,
        "headlights": ["Car/Lamp"],
        "wheels": [
          {"position": [-0.8, 0, 1.3], "steer": true, "visual": "Car/FL"},
          {"position": [0.8, 0, 1.3], "steer": true},
          {"position": [-0.8, 0, -1.3], "drive": true, "handbrake": true},
          {"position": [0.8, 0, -1.3], "drive": true, "handbrake": true}]}},
     {"type": "VehicleEnterExit"}],
   "children": [
     {"name": "FL", "transform": {"position": [-0.8, 0, 1.3]}},
     {"name": "Lamp", "shown": false},
     {"name": "Nose", "tag": "VehicleFront", "transform": {"position": [0, 0.8, 2.2]},
      "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1.6, 0.5, 0.4]}}]}]},
  {"name": "Camera", "components": [{"type": "VehicleCamera", "fields": {"target": "Car", "mode": "Fixed"}}]},
  {"name": "Lights", "components": [{"type": "DashboardButton", "fields": {"type": "Headlights"}}]},
  {"name": "Brake", "components": [{"type": "DrivingPedal", "fields": {"control": "Brake", "amount": 0.5}}]}
]})";

TEST(VehicleSceneData, LoadsAndDrives) {
    test::TempFolder temp;
    const fs::path assets = temp.path();
    // An ofstream does not create missing directories, so the folder has to come first.
    fs::create_directories(assets / "scenes");
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before LoadScene reads it.
    std::ofstream(assets / "scenes" / "Road.json") << kScene;
    {
        test::TestWorld world{0.02};
        // Declared after the world whose engine it uses, so it is destroyed before it.
        PhysicsWorld physics{world.engine()};
        world.engine().ActivateScene(scene_files::LoadScene(assets, "Road"));
        Scene& s = world.scene();
        auto* car = s.Find("Car")->GetComponent<VehicleController>();
        // Stops the test here on null, because the checks below dereference car.
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->wheels.count(), 4);
        // Compares addresses: the path in the file must lead to the child's own transform, not to
        // an equal one.
        EXPECT_EQ(car->wheels[0].visual.get(),
                  s.FindPath("Car/FL") ? &s.FindPath("Car/FL")->transform() : nullptr);
        // Index 2 is the first wheel in the file with drive set, so this also checks that the
        // array kept its order.
        EXPECT_TRUE(car->wheels[2].drive);
        // Ground has a collider but no Rigidbody, so Car is the only body.
        EXPECT_EQ(physics.bodyCount(), 1);
        // Ground, the hull and Nose: a trigger counts as a collider too.
        EXPECT_EQ(physics.colliderCount(), 3);
        auto* cam = s.Find("Camera")->GetComponent<VehicleCamera>();
        EXPECT_EQ(cam->mode, CameraMode::Fixed);
        EXPECT_EQ(cam->target.get(), &car->transform());
        EXPECT_EQ(s.Find("Brake")->GetComponent<DrivingPedal>()->control, DrivingControl::Brake);

        // Car starts at y 0.6 and needs time to settle on its wheels.
        world.RunFor(1.0);
        EXPECT_EQ(car->groundedWheels(), 4);
        // The button's fields name no vehicle; Car is the one with playerControl set. Its lamp
        // starts hidden, so being shown can only come from the press.
        s.Find("Lights")->GetComponent<DashboardButton>()->Press();
        world.Step();
        EXPECT_TRUE(s.FindPath("Car/Lamp")->shown());
        RaycastHit hit;
        // The ray runs from y 10 to y -10, far enough to reach Ground as well, so the mask for
        // Car's layer 8 matters. At z 0 it meets the hull and misses Nose, which spans z 2.0 to
        // 2.4.
        ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, 20, hit, LayerBit(8)));
        EXPECT_EQ(hit.collider->gameObject().tag(), "Vehicle");
    }
}

}  // namespace
}  // namespace gw
