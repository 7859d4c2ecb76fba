// The player's driving settings in the real gameplay scene: the steering stick in place of the steer
// buttons (on either hand), and the rumbles of the moments of play with vibration on, off, or no device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/gameplay_screens_handler.h"
#include "platform/core/run_config.h"
#include "platform/core/system.h"
#include "platform/haptics/haptics.h"
#include "platform/input/input_event.h"
#include "platform/physics/collider.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "shell/settings_screen.h"
#include "support/gameplay_fixture.h"

namespace gw {
namespace {

struct DrivingSettings : test::GameplayScene {
    std::unique_ptr<EngineSystem> rumble;
    bool held = false;

    void SetUp() override {
        Haptics::Reset();
        for (auto& r : SystemRegistry::All())
            if (r.name == "GameplayRumble") rumble = r.factory(RunConfig{});
        ASSERT_TRUE(rumble);
        world.engine().AddSystem(rumble.get());
    }
    void TearDown() override {
        world.engine().RemoveSystem(rumble.get());
        test::GameplayScene::TearDown();
        Haptics::Reset();
    }
    // Level 0 with these settings applied as a scene load applies them, started and its first pop-up
    // confirmed, the truck standing on the road.
    void Drive(bool stick, bool left, bool vibration = true) {
        ASSERT_NO_FATAL_FAILURE(
            LoadGameplay({{"SelectedLevel", 0}, {"TotalLevels", 6}, {"UnlockedLevelsCount", 1}}));
        PlayerState::SetString(GameSettings::kControlLayoutKey, stick ? "Stick" : "Buttons");
        PlayerState::SetInt(GameSettings::kLeftHandedKey, left ? 1 : 0);
        PlayerState::SetInt(GameSettings::kVibrationKey, vibration ? 1 : 0);
        GameSettings::ApplyControlLayout(world.scene());
        if (left) GameSettings::MirrorDrivingControls(world.scene());
        Path("Canvas/LevelStartPanel/StartButton").GetComponent<Button>()->Press();
        world.RunFor(2.1);
        Path("Canvas/InstructionPopUp/OkButton").GetComponent<Button>()->Press();
        world.RunFor(1);
    }
    VehicleController& Truck() { return *g->vehicle[g->activeCarIndex]; }
    Rect ScreenRect(const std::string& path) {
        return Path(path).GetComponent<RectTransform>()->screenRect();
    }
    // A finger on the steering stick at this axis value, as the event system would deliver it; {0, 0} lifts.
    void Finger(Vec2 axis) {
        const Rect r = ScreenRect("Canvas/DrivingControls/SteerStick");
        const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        const float unit = std::min(r.width, r.height) / 2;
        if (axis == Vec2{}) {
            if (held) input.Push(InputEvent::PointerUp(0, centre));
            held = false;
        } else {
            if (!held) input.Push(InputEvent::PointerDown(0, centre));
            input.Push(InputEvent::PointerMove(0, centre + axis * unit));
            held = true;
        }
        world.Step(2);
    }
    static std::vector<std::string> Rumbles() {
        std::vector<std::string> cues;
        for (const Rumble& r : Haptics::state().played) cues.push_back(r.cue);
        return cues;
    }
};

// The stick's sideways push steers in proportion, on either hand; up and down steer nothing.
TEST_F(DrivingSettings, StickSteersInProportionOnEitherHand) {
    struct Case {
        Vec2 finger;
        float steer;
    };
    const Case cases[] = {{{0.5f, 0}, 0.5f}, {{-0.5f, 0}, -0.5f}, {{0.25f, 0}, 0.25f}, {{0.5f, 0.8f}, 0.5f},
                          {{0, -0.9f}, 0},   {{2, 0}, 1},         {{-3, 1}, -1},       {{0, 0}, 0}};
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left-handed" : "right-handed");
        ASSERT_NO_FATAL_FAILURE(Drive(true, left));
        const float width = static_cast<float>(Screen::width());
        // The stick sits where the steer buttons were: the thumb's side opposite the pedals.
        EXPECT_FALSE(Path("Canvas/DrivingControls/SteerLeft").shownInHierarchy());
        const Rect stick = ScreenRect("Canvas/DrivingControls/SteerStick");
        const Rect throttle = ScreenRect("Canvas/DrivingControls/Throttle");
        EXPECT_EQ(stick.center().x > width / 2, left);
        EXPECT_EQ(throttle.center().x < width / 2, left);
        // The first drive's hints point at their controls on either hand.
        for (auto [hint, control] : {std::pair{"SteerHint", stick}, std::pair{"ThrottleHint", throttle}}) {
            const float arrow =
                ScreenRect(std::string("Canvas/Tutorial/Hints/") + hint + "/Arrow").center().x;
            EXPECT_GT(arrow, control.x) << hint;
            EXPECT_LT(arrow, control.xMax()) << hint;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.finger.x) + ", " + std::to_string(c.finger.y));
            Finger(c.finger);
            EXPECT_NEAR(SteeringStick::Value(), c.steer, 0.02f);
            EXPECT_NEAR(Truck().steerInput(), c.steer, 0.02f);
        }
        // Held half right at a standstill, the front wheels settle at half lock.
        Finger({0.5f, 0});
        world.RunFor(1);
        EXPECT_NEAR(Truck().steerAngle(), 0.5f * Truck().maxSteerAngle, 0.5f);
        Finger({});
        world.RunFor(1);
        EXPECT_NEAR(Truck().steerAngle(), 0, 0.01f);
        TearDown();
    }
}

// The steer buttons are the default and still steer fully; the hidden stick steers nothing.
TEST_F(DrivingSettings, ButtonsLayoutSteersWithTheButtons) {
    ASSERT_NO_FATAL_FAILURE(Drive(false, false));
    EXPECT_FALSE(Path("Canvas/DrivingControls/SteerStick").shownInHierarchy());
    EXPECT_TRUE(Path("Canvas/DrivingControls/SteerRight").shownInHierarchy());
    Path("Canvas/DrivingControls/SteerRight").GetComponent<DrivingPedal>()->Press();
    world.Step(2);
    EXPECT_FLOAT_EQ(Truck().steerInput(), 1);
    EXPECT_EQ(SteeringStick::Value(), 0);
}

// A knock of the driven truck and the level complete rumble with vibration on, and not when it is off or
// the device has none; the level complete rumbles once however often it is reported.
TEST_F(DrivingSettings, MomentsRumbleOnlyWithVibrationOnAndADevice) {
    struct Case {
        const char* name;
        bool device;
        bool vibration;
        std::vector<std::string> rumbles;
    };
    const Case cases[] = {
        {"on", true, true, {"collision", "level_complete"}},
        {"off", true, false, {}},
        {"no device", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Haptics::UseTestDevice(c.device);
        ASSERT_NO_FATAL_FAILURE(Drive(false, false, c.vibration));
        // A wall across the road a few metres ahead, driven into.
        VehicleController& truck = Truck();
        GameObject& wall = world.Create("Wall");
        const Vec3 at = truck.transform().position() + truck.transform().forward() * 12;
        wall.transform().SetPosition({at.x, at.y + 1.5f, at.z});
        wall.transform().SetRotation(truck.transform().rotation());
        wall.AddComponent<BoxCollider>().size = {12, 3, 1};
        Path("Canvas/DrivingControls/Throttle").GetComponent<DrivingPedal>()->Press();
        for (int i = 0; i < 600 && truck.impacts() == 0; ++i) world.Step();
        Path("Canvas/DrivingControls/Throttle").GetComponent<DrivingPedal>()->Release();
        world.Step(3);
        EXPECT_GE(truck.impacts(), 1);
        EXPECT_GE(truck.lastImpactSpeed(), VehicleController::kImpactSpeed);
        GameplayScreensHandler::LevelDidCompleted();
        world.Step();
        GameplayScreensHandler::LevelDidCompleted();
        EXPECT_EQ(Rumbles(), c.rumbles);
        for (const Rumble& r : Haptics::state().played) {
            EXPECT_GT(r.strength, 0);
            EXPECT_LE(r.strength, 1);
            EXPECT_GT(r.milliseconds, 0);
        }
        TearDown();
        Haptics::Reset();
        world.engine().AddSystem(rumble.get());
    }
}

}  // namespace
}  // namespace gw
