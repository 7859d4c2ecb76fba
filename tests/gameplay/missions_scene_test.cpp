// The six missions of the real gameplay scene, from the level-start panel to the level-complete screen.
// Most tests drive a mission through the flags and HUD handlers the world would set; one drives level 0
// with the on-screen pedals, as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "equipment/vehicle_equipments.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/mission_hud.h"
#include "gameplay/gameplay_screens_handler.h"
#include "gameplay/parking_point.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_controller.h"
#include "gameplay/waypoint_increment.h"
#include "gameplay/work_view.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/input/input_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/screen.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/vehicle/dashboard_button.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progression/random_card_gift_generator.h"
#include "shell/settings_screen.h"
#include "support/gameplay_fixture.h"
#include "support/test_world.h"

namespace gw {
namespace {

struct MissionScene : test::GameplayScene {
    UIController* ui = nullptr;
    PracticeLevelScript* m = nullptr;

    // The player state is handed over with the load, so the scene comes up in the wanted level.
    // The level is an index from 0 while unlocked is a count: level 2 is the highest open level
    // when 3 are unlocked. The default of 1 therefore suits level 0.
    void Load(int level, int unlocked = 1) {
        ASSERT_NO_FATAL_FAILURE(
            LoadGameplay({{"SelectedLevel", level}, {"TotalLevels", 6}, {"UnlockedLevelsCount", unlocked}}));
        ui = g->ui.get();
        m = &g->currentMission();
    }
    bool Shown(const std::string& p) { return Path(p).shownInHierarchy(); }
    // Checks that the button and its parents are shown before pressing it, so a test cannot use a
    // hidden button. Press is called directly, with no touch event, so a panel drawn in front does
    // not stop it. The assertion leaves this helper only; the calling test goes on.
    void Click(const std::string& p) {
        auto* b = Path(p).GetComponent<Button>();
        if (!b) throw std::runtime_error(p + " is no button");
        ASSERT_TRUE(Path(p).shownInHierarchy()) << p << " is not on screen";
        b->Press();
    }
    std::string Heading() { return ui->headingText->text; }
    std::string Body() { return ui->instructionText->text; }
    // Start button, then the first pop-up two seconds later.
    void StartLevel() {
        ASSERT_TRUE(Shown("Canvas/LevelStartPanel"));
        Click("Canvas/LevelStartPanel/StartButton");
        // Slightly more than the two seconds, so that rounding in the last frame cannot make the
        // pop-up late.
        world.RunFor(2.1);
        ASSERT_TRUE(Shown("Canvas/InstructionPopUp"));
    }
    // Waits for the next pop-up and confirms it.
    void ConfirmPopUp(double within = 8) {
        // The limit is given in seconds and turned into frames at 60 a second: the default of 8
        // allows 480 frames. The wait ends as soon as the pop-up shows, so a generous limit costs
        // nothing when the mission works.
        ASSERT_TRUE(
            world.StepUntil([&] { return ui->instructionPopUp->shown(); }, static_cast<int>(within * 60)))
            << "no pop-up; heading " << Heading();
        Click("Canvas/InstructionPopUp/OkButton");
        // One frame lets the mission react to the OK before the test reads its flags or heading.
        world.Step();
    }
    // Card screen first, then the level-complete screen with the next level unlocked.
    void FinishThroughCardScreen() {
        ASSERT_TRUE(world.StepUntil([&] { return Shown("CardScreen"); }, 10));
        world.Step();  // the cards are dealt in the screen's first frame
        Click("CardScreen/Card1");
        world.Step();
        Click("CardScreen/DoneButton");
        world.Step();
        EXPECT_FALSE(Shown("CardScreen"));
        EXPECT_TRUE(Shown("Screens/GameCompleteScreen"));
        EXPECT_TRUE(Shown("Screens/GameCompleteScreen/NextButton"));
    }

    // The vehicle's body passes every gate of the route in order, as driving through them would.
    void PassRoute(int vehicleIndex = 0) {
        Collider& body = *g->vehicle[vehicleIndex]->gameObject().GetComponent<BoxCollider>();
        for (int i = 0; i < m->wayPoints.count(); ++i) {
            GameObject* wp = m->wayPoints[i].get();
            ASSERT_NE(wp, nullptr) << i;
            ASSERT_TRUE(wp->shown()) << "gate " << i << " is not the next one";
            wp->GetComponent<WaypointIncrement>()->OnTriggerEnter(body);
            world.Step();
        }
    }
    // The nose (end 0) or the tail (end 1) of a vehicle enters a bay, the vehicle standing in its lines as
    // driving in would leave it (the bay fills only then).
    void EnterBay(const std::string& point, int end, int vehicleIndex = 0) {
        ASSERT_TRUE(Shown(point)) << point;
        Transform& bay = Path(point).transform();
        Transform& v = g->vehicle[vehicleIndex]->transform();
        v.SetPosition(bay.TransformPoint({0, 0.6f, 0}));
        v.SetRotation(bay.rotation() * Quat::Euler({0, end == 0 ? 0.0f : 180.0f, 0}));
        Collider& volume = *g->EquipmentsOf(vehicleIndex).vehicleCollider[end];
        Path(point).GetComponent<ParkingPoint>()->OnTriggerEnter(volume);
    }

    // A small steering rule for the pedals: aim at the target, hold a walking pace.
    DrivingPedal& Pedal(const char* name) {
        return *Path(std::string("Canvas/DrivingControls/") + name).GetComponent<DrivingPedal>();
    }
    void ReleasePedals() {
        for (const char* n : {"Throttle", "Brake", "Handbrake", "SteerLeft", "SteerRight"})
            Pedal(n).Release();
    }
    bool DriveTowards(Vec3 target, float kmh, const std::function<bool()>& done, double seconds) {
        VehicleController& v = *g->vehicle[g->activeCarIndex];
        int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                ReleasePedals();
                return true;
            }
            if (ui->instructionPopUp->shown()) {
                // A pop-up on the way stops the truck; the player reads it and taps OK.
                Click("Canvas/InstructionPopUp/OkButton");
                world.Step();
                continue;
            }
            Vec3 p = v.transform().position();
            Vec3 f = v.transform().forward();
            float want = std::atan2(target.x - p.x, target.z - p.z);
            float have = std::atan2(f.x, f.z);
            float err = std::remainder(want - have, 6.2831853f) * 57.29578f;
            Pedal("SteerRight").Release();
            Pedal("SteerLeft").Release();
            if (err > 3) Pedal("SteerRight").Press();
            if (err < -3) Pedal("SteerLeft").Press();
            if (v.forwardSpeed() < kmh) {
                Pedal("Throttle").Press();
                Pedal("Brake").Release();
            } else {
                Pedal("Throttle").Release();
                if (v.forwardSpeed() > kmh + 4) Pedal("Brake").Press();
            }
            world.Step();
        }
        ReleasePedals();
        return done();
    }
};

TEST_F(MissionScene, EveryLevelStartsWithItsPanelTextsAndNumber) {
    for (int level = 0; level < 6; ++level) {
        SCOPED_TRACE(level);
        Load(level);
        EXPECT_TRUE(Shown("Canvas/LevelStartPanel"));
        EXPECT_EQ(ui->levelNo->text, std::to_string(level));
        EXPECT_EQ(ui->accountBalance->text, "5000 Cr");
        EXPECT_FALSE(g->map->shown());
        EXPECT_FALSE(Heading().empty());
        EXPECT_FALSE(Body().empty());
        EXPECT_EQ(Exceptions(), 0);
        // Called by hand so that the next round loads into an emptied fixture. googletest calls it
        // once more after the test, so TearDown has to bear being called twice in a row.
        TearDown();
    }
}

// Level 0 played with the pedals: the route, nose-in, reversing, the camera and the lights.
TEST_F(MissionScene, LevelZeroDrivenWithThePedals) {
    Load(0);
    StartLevel();
    EXPECT_EQ(Heading(), m->heading[0]);
    Click("Canvas/InstructionPopUp/OkButton");
    world.RunFor(1);  // settle on the suspension
    for (int i = 0; i < m->wayPoints.count(); ++i) {
        SCOPED_TRACE(i);
        Vec3 target = Path("Levels/Level0/Route/WP" + std::to_string(i)).transform().position();
        int before = i;
        ASSERT_TRUE(DriveTowards(
            target, 18, [&] { return m->wayPointCollector > before || m->parkingObj[0]->shown(); }, 30));
    }
    ASSERT_TRUE(m->parkingObj[0]->shown());
    Vec3 bay = Path("Levels/Level0/Bay0").transform().position();
    ASSERT_TRUE(DriveTowards(
        bay, 10, [&] { return m->taskCount >= 1; }, 40));
    EXPECT_TRUE(world.log().Contains("parkked"));
    EXPECT_TRUE(m->parkingObj[1]->shown());
    ConfirmPopUp();  // the approach pop-up, or the second-bay pop-up
    if (m->taskCount < 2 && ui->instructionPopUp->shown()) ConfirmPopUp();
    // Reverse: the brake at a standstill engages the reverse gear.
    Vec3 back = Path("Levels/Level0/Bay1").transform().position();
    VehicleController& v = *g->vehicle[0];
    bool reversedIn = world.StepUntil(
        [&] {
            Pedal("Brake").Press();
            (void)back;
            return m->taskCount >= 2;
        },
        60 * 30);
    ReleasePedals();
    ASSERT_TRUE(reversedIn) << "truck at " << v.transform().position().x;
    EXPECT_TRUE(Shown("Canvas/CameraButton"));
    EXPECT_TRUE(Shown("Canvas/SwitchCameraInstructionPanel"));
    {
        // The hint sits clear of the task banner shown with it.
        Rect hint = Path("Canvas/SwitchCameraInstructionPanel").GetComponent<RectTransform>()->screenRect();
        Rect banner = Path("Canvas/TaskCompleted").GetComponent<RectTransform>()->screenRect();
        Rect cut = hint.Intersect(banner);
        EXPECT_FALSE(cut.width > 0.5f && cut.height > 0.5f);
    }
    world.Step(3);
    EXPECT_EQ(m->taskCount, 3);  // the camera rule passes the camera task on
    ConfirmPopUp(8);
    EXPECT_EQ(m->taskCount, 4);
    // The second reversed reaction opens the same pop-up a frame later; the light panel waits behind it.
    if (ui->instructionPopUp->shown()) ConfirmPopUp();
    world.Step();
    EXPECT_TRUE(Shown("Canvas/TurnOnLightPanel"));
    EXPECT_FALSE(Shown("Canvas/SwitchCameraInstructionPanel")) << "the camera hint stays over the light task";
    Path("Canvas/Dashboard/LightsButton").GetComponent<DashboardButton>()->Press();
    EXPECT_TRUE(m->completed);
    ConfirmPopUp();
    FinishThroughCardScreen();
    EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), 2);
    EXPECT_EQ(Exceptions(), 0);
}

TEST_F(MissionScene, LevelOneRouteBayAndFlyOver) {
    Load(1, 2);
    StartLevel();
    ConfirmPopUp();
    EXPECT_TRUE(Shown("Levels/Level1/Bay"));
    // The goal is checked before and after the route, to show that passing the gates is what
    // brings it up.
    EXPECT_FALSE(Shown("Levels/Level1/Goal"));
    PassRoute();
    EXPECT_TRUE(Shown("Levels/Level1/Goal"));
    EnterBay("Levels/Level1/Bay/Point", 0);
    // Parking is not counted at the moment of entry, so up to 400 frames, a little under 7
    // seconds, are allowed for it.
    ASSERT_TRUE(world.StepUntil([&] { return m->taskCount == 1; }, 400));
    EXPECT_TRUE(m->completed);
    EXPECT_TRUE(Shown("Levels/Level1/FlyOver"));
    EXPECT_EQ(Heading(), m->heading[2]);
    std::string body = Body();
    EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 3);  // four lines
    ConfirmPopUp(3);
    FinishThroughCardScreen();
    // Two levels were unlocked and level index 1 was the highest of them, so completing it raises
    // the count to 3. Next then selects index 2, the level just opened.
    EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), 3);
    Click("Screens/GameCompleteScreen/NextButton");
    EXPECT_EQ(PlayerState::GetInt("SelectedLevel"), 2);
    EXPECT_EQ(Exceptions(), 0);
}

TEST_F(MissionScene, LevelTwoDealerPurchaseAndSwitch) {
    Load(2, 3);
    StartLevel();
    ConfirmPopUp();
    PassRoute();
    EXPECT_TRUE(m->enteredVehicleDealer);
    // The truck is held by a kinematic body during the fly-over, so it cannot roll on while the
    // player watches. The OK below must give it back, or the bay could not be reached.
    EXPECT_TRUE(g->vehicle[0]->body()->isKinematic);
    EXPECT_TRUE(Shown("Levels/Level2/FlyOver"));
    ConfirmPopUp(15);  // after the fly-over, once the bars are full
    EXPECT_FALSE(m->enteredVehicleDealer);
    EXPECT_FALSE(Shown("Levels/Level2/FlyOver"));
    EXPECT_FALSE(g->vehicle[0]->body()->isKinematic);
    EnterBay("Levels/Level2/DealerBay/Point", 0);
    ASSERT_TRUE(world.StepUntil([&] { return Shown("Canvas/StoreButton"); }, 400));
    world.Step();
    Click("Canvas/StoreButton");
    world.Step();
    EXPECT_TRUE(Shown("Canvas/DealerStore"));
    Click("Canvas/DealerStore/Row2/BuyButton");
    world.Step();
    EXPECT_TRUE(Shown("Canvas/PurchasePopUpVehicle"));
    Click("Canvas/PurchasePopUpVehicle/BuyButton");
    world.Step(2);
    // The row number in the store is also the vehicle's index: row 2 brings up vehicle 2. Buying
    // only puts it in the scene; the switch panel below is what makes it the active one.
    EXPECT_TRUE(g->vehicle[2]->gameObject().shown());
    EXPECT_FALSE(Shown("Canvas/DealerStore"));
    EXPECT_TRUE(Shown("Levels/Level2/PurchaseCamera"));
    ConfirmPopUp(5);
    Click("Canvas/SwitchVehicleButton");
    world.Step();
    EXPECT_FALSE(Shown("Canvas/VehicleSwitchPanel/CrawlerExcavatorButton"));  // not bought
    Click("Canvas/VehicleSwitchPanel/BackhoeLoaderButton");
    world.Step();
    EXPECT_EQ(g->activeCarIndex, 2);
    EXPECT_TRUE(m->completed);
    EXPECT_EQ(ui->taskCompletedText->text, "Stage Completed");
    ConfirmPopUp(6);
    FinishThroughCardScreen();
    EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), 4);
    EXPECT_EQ(Exceptions(), 0);
}

TEST_F(MissionScene, LevelThreeBaysThenDigging) {
    Load(3, 4);
    // This level is played in vehicle 1, so the route and bay helpers get that index instead of
    // their default, the truck.
    EXPECT_TRUE(g->vehicle[1]->gameObject().shown());
    EXPECT_FALSE(g->vehicle[0]->gameObject().shown());
    EXPECT_TRUE(g->vehicle[1]->playerControl);
    StartLevel();
    ConfirmPopUp();
    PassRoute(1);
    EnterBay("Levels/Level3/Bay0/Point", 0, 1);
    ASSERT_TRUE(world.StepUntil([&] { return m->taskCount == 1; }, 400));
    EXPECT_TRUE(Shown("Levels/Level3/Bay1"));
    EXPECT_EQ(Heading(), m->heading[1]);
    ConfirmPopUp(3);
    world.Step(40);  // the bay goes 0.5 s after it is used
    // End 1 is the tail, because the second bay has to be entered backwards. The log lines checked
    // next come from that reverse entry.
    EnterBay("Levels/Level3/Bay1/Point", 1, 1);
    ASSERT_TRUE(world.StepUntil([&] { return world.log().Contains("reversing"); }, 60));
    EXPECT_TRUE(world.log().Contains("back"));
    Vec3 site = Path("Levels/Level3/BackhoeOnSite").transform().position();
    // The machine is placed at the dig site by the mission, not driven there, so its position is
    // compared with the marker in the scene.
    EXPECT_LT(Distance(g->vehicle[1]->transform().position(), site), 0.5f);
    EXPECT_TRUE(Shown("Levels/Level3/DigArrow"));
    EXPECT_TRUE(Shown("Canvas/ModeButtons/CraneModeButton"));
    ConfirmPopUp(3);
    // Setting the flag skips the digging itself, so this test covers what the mission does after
    // it, not how earth is counted.
    m->completed = true;  // the fourth dump of earth
    ConfirmPopUp(3);
    FinishThroughCardScreen();
    EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), 5);
    EXPECT_EQ(Exceptions(), 0);
}

TEST_F(MissionScene, LevelFourPipeLaidThenSwitch) {
    Load(4, 5);
    // The machine is held from the start and the work sticks replace the pedals, so this level has
    // no driving.
    EXPECT_TRUE(g->vehicle[1]->body()->isKinematic);
    EXPECT_TRUE(Shown("Canvas/ExcavatorControls"));
    EXPECT_FALSE(Shown("Canvas/DrivingControls"));
    StartLevel();
    ConfirmPopUp();
    EXPECT_TRUE(g->vehicle[1]->body()->isKinematic);  // OK keeps the machine held in this level
    // The two flags are raised by hand in the order in which laying a pipe would set them. Each is
    // followed by its pop-up, so the mission has handled the first before the second is set.
    m->hooked = true;
    ConfirmPopUp(3);
    EXPECT_EQ(Heading(), m->heading[1]);
    m->unHooked = true;
    world.Step(2);
    EXPECT_TRUE(Shown("Canvas/SwitchVehicleButton"));
    ConfirmPopUp(4);
    EXPECT_EQ(Heading(), m->heading[3]);
    // The pop-up may be open already, may come within 120 frames, or may not come again. The wait
    // runs only if it is not open yet, and its absence is no failure.
    if (ui->instructionPopUp->shown() || world.StepUntil([&] { return ui->instructionPopUp->shown(); }, 120))
        ConfirmPopUp(1);  // the second opening of the same pop-up
    Click("Canvas/SwitchVehicleButton");
    world.Step();
    Click("Canvas/VehicleSwitchPanel/CraneTruckButton");
    world.Step();
    EXPECT_TRUE(m->completed);
    ConfirmPopUp(3);
    FinishThroughCardScreen();
    EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), 6);
    EXPECT_EQ(Exceptions(), 0);
}

TEST_F(MissionScene, LevelFiveStoreRoutePipesAndCrane) {
    Load(5, 6);
    // Set after the load and before the purchase, so that the balance check further down is exact:
    // 5000 less the price of 1200 leaves 3800.
    PlayerState::SetInt("TotalCoins", 5000);
    StartLevel();
    ConfirmPopUp();
    PassRoute();
    EXPECT_TRUE(m->enteredVehicleDealer);
    EXPECT_EQ(ui->locationText->text, "Bulding Material");
    ConfirmPopUp(15);
    EnterBay("Levels/Level5/StoreBay/Point", 0);
    ASSERT_TRUE(world.StepUntil([&] { return Shown("Canvas/StoreButton"); }, 400));
    world.Step();
    // Parking in the store bay also moves the truck to the building site, so its position is
    // compared with the marker there.
    Vec3 site = Path("Levels/Level5/TruckOnSite").transform().position();
    EXPECT_LT(Distance(g->vehicle[0]->transform().position(), site), 0.5f);
    // The camera jumps with the truck instead of sweeping through the houses between the store and the site.
    EXPECT_LT(Distance(g->followCamera->transform().position(), site), 16.0f);
    Click("Canvas/StoreButton");
    world.Step();
    EXPECT_TRUE(Shown("Canvas/MaterialStore"));
    Click("Canvas/MaterialStore/Row7/BuyButton");
    world.Step();
    Click("Canvas/PurchasePopUpPipes/BuyButton");
    world.Step(2);
    // As in the dealer store, the row number is the index: row 7 brings up pipe object 7.
    EXPECT_TRUE(g->pipeObj[7]->shown());
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 5000 - 1200);
    EXPECT_TRUE(Shown("Canvas/CraneControls"));
    EXPECT_FALSE(Shown("Canvas/DrivingControls"));
    ConfirmPopUp(3);
    m->loaded = true;  // the crane put the load on the flatbed
    world.Step();
    EXPECT_TRUE(m->completed);
    ConfirmPopUp(3);
    FinishThroughCardScreen();
    EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), 6);  // the last level unlocks nothing
    Click("Screens/GameCompleteScreen/NextButton");
    // With no level after this one, Next keeps the selection at 5 instead of moving to an index
    // that does not exist.
    EXPECT_EQ(PlayerState::GetInt("SelectedLevel"), 5);
    EXPECT_EQ(Exceptions(), 0);
}

// Every route can be driven with the pedals, gate after gate, and ends where its first bay can be reached.
TEST_F(MissionScene, EveryRouteIsDrivableWithThePedals) {
    struct Case {
        int level;
        const char* bay;  // driven into nose first after the route; empty: the route ends the driving
    };
    // Level 0 has its own pedal test above, and level 4 holds its machine in place, so neither is
    // in this list.
    for (Case c : {Case{1, "Levels/Level1/Bay"}, Case{2, ""}, Case{3, "Levels/Level3/Bay0"}, Case{5, ""}}) {
        SCOPED_TRACE(c.level);
        Load(c.level, 6);
        StartLevel();
        Click("Canvas/InstructionPopUp/OkButton");
        world.RunFor(1);
        int gates = m->wayPoints.count();
        for (int i = 0; i < gates; ++i) {
            SCOPED_TRACE(i);
            GameObject* wp = m->wayPoints[i].get();
            ASSERT_NE(wp, nullptr);
            // The position is copied before the drive, because the gate it belongs to is gone once
            // the drive has succeeded.
            Vec3 target = wp->transform().position();
            // A passed gate goes away.
            ASSERT_TRUE(DriveTowards(
                target, 20, [&] { return !m->wayPoints[i]; }, 40))
                << "stuck before gate " << i;
        }
        if (*c.bay) {
            Vec3 bay = Path(c.bay).transform().position();
            ASSERT_TRUE(DriveTowards(
                bay, 10, [&] { return m->taskCount >= 1; }, 40))
                << "bay not reached";
        }
        if (c.level == 3) {  // then straight back into the second bay
            ConfirmPopUp(4);
            // The first bay stays for half a second after it is used. Reversing sooner could meet
            // it instead of the second one.
            world.Step(40);
            bool back = world.StepUntil(
                [&] {
                    Pedal("Brake").Press();
                    return world.log().Contains("reversing");
                },
                60 * 30);
            ReleasePedals();
            EXPECT_TRUE(back) << "the second bay was not reached backwards";
        }
        EXPECT_EQ(Exceptions(), 0);
        TearDown();
    }
}

// ---- one HUD layout for both phone orientations ----

struct Widget {
    std::string path;
    Rect rect;
    // Kept beside the path because the draw order is looked up by object, not by name. It is valid
    // only while the scene that holds the object lives.
    const GameObject* object = nullptr;
};

// Climbs from the object to the root and compares at each level, so an object lies within itself.
// A null object gives false.
bool Within(const GameObject* o, const GameObject& control) {
    for (const GameObject* p = o; p;
         p = p->transform().parent() ? &p->transform().parent()->gameObject() : nullptr)
        if (p == &control) return true;
    return false;
}

// Every control a finger can press now: shown, and not wholly under a screen or panel in front of it.
std::vector<Widget> ShownControls(Scene& scene) {
    std::vector<Widget> out;
    // Tries the centre and four points a tenth of the size in from the edges. For a control 200
    // wide at x = 100 the points lie at 120, 200 and 280. One point where the first hit is the
    // control or a child of it is enough, so a partly covered control still counts.
    auto reachable = [&](GameObject& o, const Rect& r) {
        for (Vec2 f :
             {Vec2{0.5f, 0.5f}, Vec2{0.1f, 0.1f}, Vec2{0.9f, 0.1f}, Vec2{0.1f, 0.9f}, Vec2{0.9f, 0.9f}}) {
            auto hits = EventSystem::Current().RaycastAll(scene, {r.x + r.width * f.x, r.y + r.height * f.y});
            if (!hits.empty() && Within(hits[0].gameObject.get(), o)) return true;
        }
        return false;
    };
    auto add = [&](Behaviour* b) {
        if (!b->isActiveAndEnabled()) return;
        auto* rt = b->gameObject().GetComponent<RectTransform>();
        if (!rt || !reachable(b->gameObject(), rt->screenRect())) return;
        // An object can carry more than one of the control types gathered below. Without this test
        // it would be listed twice and then reported as overlapping itself.
        for (auto& w : out)
            if (w.path == b->gameObject().path()) return;
        out.push_back({b->gameObject().path(), rt->screenRect(), &b->gameObject()});
    };
    for (auto* c : scene.FindAll<Selectable>()) add(c);
    for (auto* c : scene.FindAll<DrivingPedal>()) add(c);
    for (auto* c : scene.FindAll<DashboardButton>()) add(c);
    for (auto* c : scene.FindAll<Joystick>()) add(c);
    return out;
}

// Where each UI object is drawn: canvases by sort order (an inner canvas is part of the outer one), then
// depth first within the canvas, later on top.
std::map<const GameObject*, std::pair<int, int>> DrawOrder(Scene& scene) {
    std::map<const GameObject*, std::pair<int, int>> order;
    int next = 0;
    // The sort order stays empty until the first canvas on the way down and is then handed to
    // everything below, so an inner canvas is not asked for its own. Objects outside a canvas get
    // no entry.
    std::function<void(GameObject&, std::optional<int>)> walk = [&](GameObject& o, std::optional<int> sort) {
        if (!sort)
            if (auto* c = o.GetComponent<Canvas>()) sort = c->sortOrder;
        // One counter runs through the whole scene, and pairs compare by their first number before
        // the second. An object with {0, 40} is therefore drawn before one with {5, 3}, although
        // it was visited later.
        if (sort) order[&o] = {*sort, next++};
        for (Transform* ch : o.transform().children()) walk(ch->gameObject(), sort);
    };
    for (GameObject* r : scene.roots()) walk(*r, std::nullopt);
    return order;
}

// Climbs to the root, so a label deep inside a button still counts as part of it. The types tested
// must stay the same as those ShownControls gathers, or a control's label would be checked against
// its own control.
bool InControl(const GameObject* o) {
    for (; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (o->GetComponent<Selectable>() || o->GetComponent<DrivingPedal>() ||
            o->GetComponent<DashboardButton>() || o->GetComponent<Joystick>())
            return true;
    return false;
}

// Whether a panel (not a control: a control over a text is an overlap) drawn after an object, and not part
// of it, covers a point of the screen.
struct Cover {
    // A snapshot taken when the object is built, so a Cover has to be made anew after objects are
    // shown, hidden or moved.
    std::map<const GameObject*, std::pair<int, int>> order;
    std::vector<Image*> panels;

    explicit Cover(Scene& scene) : order(DrawOrder(scene)) {
        // An image that takes no raycasts lets touches through and is treated as decoration, not
        // as a panel that covers something.
        for (auto* i : scene.FindAll<Image>())
            if (i->isActiveAndEnabled() && i->raycastTarget &&
                i->gameObject().GetComponent<RectTransform>() && !InControl(&i->gameObject()))
                panels.push_back(i);
    }
    bool Hides(const GameObject& of, Vec2 at) {
        return std::any_of(panels.begin(), panels.end(), [&](Image* i) {
            const GameObject& o = i->gameObject();
            // A panel never hides its own contents, nor a child the object it belongs to;
            // otherwise it must come later in the draw order. The lookup by [] adds {0, 0} for an
            // object without an entry, so such an object is compared with those numbers.
            if (Within(&of, o) || Within(&o, of) || order[&o] < order[&of]) return false;
            const Rect p = o.GetComponent<RectTransform>()->screenRect();
            return at.x >= p.x && at.x <= p.xMax() && at.y >= p.y && at.y <= p.yMax();
        });
    }
};

// Texts a player reads now (readouts, captions, pop-up texts): shown, not empty, not the label of a control,
// and not under a panel drawn over their middle.
std::vector<Widget> ShownTexts(Scene& scene) {
    Cover cover(scene);
    std::vector<Widget> out;
    for (auto* t : scene.FindAll<Text>()) {
        if (!t->isActiveAndEnabled() || t->text.empty()) continue;
        auto* rt = t->gameObject().GetComponent<RectTransform>();
        if (!rt) continue;
        if (InControl(&t->gameObject())) continue;  // a control's own label
        const Rect r = rt->screenRect();
        const Vec2 mid{r.x + r.width / 2, r.y + r.height / 2};
        if (!cover.Hides(t->gameObject(), mid)) out.push_back({t->gameObject().path(), r, &t->gameObject()});
    }
    return out;
}

// Controls and texts that overlap one another, or reach into the banner strip at the top of the screen.
std::vector<std::string> LayoutFaults(Scene& scene, float screenHeight) {
    std::vector<std::string> faults;
    auto controls = ShownControls(scene);
    auto texts = ShownTexts(scene);
    // Controls and texts go into one list, so the loop below also compares texts with controls and
    // with one another.
    controls.insert(controls.end(), texts.begin(), texts.end());
    Cover cover(scene);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Rect& a = controls[i].rect;
        // y grows upwards, so the upper edge is the one that can reach the strip. It is 50 high
        // with half a unit of slack: on a screen 720 high an upper edge of up to 670.5 passes.
        if (a.yMax() > screenHeight - 50 + 0.5f) faults.push_back(controls[i].path + " under the banner");
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Rect& b = controls[j].rect;
            // The shared part runs from the larger near edge to the smaller far edge. Spans of 0
            // to 100 and 80 to 150 share 100 - 80 = 20; spans that lie apart give a negative
            // number and are skipped below.
            float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
            float h = std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y);
            if (w <= 0.5f || h <= 0.5f) continue;
            // Only where both show: a pop-up drawn over a control behind it is no overlap.
            const Vec2 mid{std::max(a.x, b.x) + w / 2, std::max(a.y, b.y) + h / 2};
            // The middle of the shared part is tested, not the middle of either control, since
            // that is the place where the two would be seen to collide.
            if (cover.Hides(*controls[i].object, mid) || cover.Hides(*controls[j].object, mid)) continue;
            faults.push_back(controls[i].path + " overlaps " + controls[j].path);
        }
    }
    return faults;
}

TEST_F(MissionScene, NoShownControlOverlapsAnotherInAnyStateAtEveryScreenShape) {
    // Every screen shape with each driving layout: steer buttons or the steering stick, either hand.
    struct Shape {
        int w, h;
        bool stick, left;
    };
    std::vector<Shape> shapes;
    for (bool stick : {false, true})
        for (bool left : {false, true})
            for (auto [w, h] :
                 {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{2400, 1080}, std::pair{1024, 768}})
                shapes.push_back({w, h, stick, left});
    for (auto [w, h, stick, left] : shapes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) +
                     (stick ? ", steering stick" : ", steer buttons") + (left ? ", left-handed" : ""));
        // As a scene load applies the stored layout.
        auto Load = [&, stick = stick, left = left](int level, int unlocked) {
            this->Load(level, unlocked);
            PlayerState::SetString(GameSettings::kControlLayoutKey, stick ? "Stick" : "Buttons");
            PlayerState::SetInt(GameSettings::kLeftHandedKey, left ? 1 : 0);
            GameSettings::ApplyControlLayout(world.scene());
            if (left) GameSettings::MirrorDrivingControls(world.scene());
            ASSERT_EQ(Shown("Canvas/DrivingControls/SteerStick"), stick && Shown("Canvas/DrivingControls"));
        };
        Screen::SetSize(w, h);
        UiScreen::SetSize({static_cast<float>(w), static_cast<float>(h)});
        auto check = [&, h = h](const char* state) {
            world.Step();
            for (auto& f : LayoutFaults(world.scene(), static_cast<float>(h)))
                ADD_FAILURE() << state << ": " << f;
        };
        Load(2, 3);
        check("level start");
        StartLevel();
        check("first pop-up");
        Click("Canvas/InstructionPopUp/OkButton");
        for (const char* b : {"Canvas/StoreButton", "Canvas/SwitchVehicleButton", "Canvas/CameraButton"})
            Path(b).Show();
        check("driving, every button of the level shown");
        EXPECT_FALSE(Shown("Canvas/FunctionButton")) << "no supports on the truck's dealer run";
        EXPECT_FALSE(Shown("Canvas/CraneButton"));
        Click("Canvas/CameraButton");
        check("camera panel");
        Click("Canvas/CamOptionPanel/DoneButton");
        g->OpenVehicleStore();
        check("dealer store");
        Click("Canvas/DealerStore/Row3/BuyButton");
        check("purchase pop-up");
        ui->NoButton();
        ui->CloseVehicleStore();
        g->SwitchVehicleOptionMenu();
        check("switch panel");
        Path("Canvas/VehicleSwitchPanel").Hide();
        for (int i = 0; i < 3; ++i) ui->vehicleSwitchControlButton[i]->gameObject().Show();
        ui->SwitchToVehicleControlFunction();
        ui->vehicleSwitchControlButton[1]->gameObject().Show();
        check("work controls");
        EXPECT_FALSE(Path("Canvas/GuideDistance").GetComponent<Text>()->text.empty())
            << "the distance to the next gate is a readout the check covers";
        ui->gameControls[1]->Hide();
        ui->gameControls[2]->Show();
        check("crane controls");
        Click("Canvas/PauseButton");
        check("pause");
        Click("Screens/PauseScreen/ResumeButton");
        GameplayScreensHandler::LevelDidCompleted();
        check("card screen");
        FinishThroughCardScreen();
        check("level complete");
        TearDown();
        // The machine levels: the pipe level's sticks and supports button from the start, the crane level's
        // crane button with the crane sticks.
        Load(4, 5);
        StartLevel();
        Click("Canvas/InstructionPopUp/OkButton");
        EXPECT_TRUE(Shown("Canvas/FunctionButton"));
        check("pipe level, work controls");
        TearDown();
        Load(5, 6);
        StartLevel();
        Click("Canvas/InstructionPopUp/OkButton");
        EXPECT_TRUE(Shown("Canvas/CraneButton"));
        EXPECT_FALSE(Shown("Canvas/FunctionButton"));
        ui->gameControls[0]->Hide();
        ui->gameControls[2]->Show();
        check("crane level, crane controls");
        TearDown();
    }
    Screen::SetSize(1280, 720);
    UiScreen::Reset();
}

TEST(PracticeLevelScript, LevelTimeTextInHoursAndMinutes) {
    struct Case {
        int minutes;
        const char* text;
    };
    // The whole hours are split off and the rest is left as minutes, without leading zeros: 510 is
    // 8 * 60 + 30. The value 1439 is the last minute before a full day.
    for (Case c : {Case{0, "0 h 0 m"}, Case{59, "0 h 59 m"}, Case{510, "8 h 30 m"}, Case{1439, "23 h 59 m"}})
        EXPECT_EQ(PracticeLevelScript::LevelTimeText(c.minutes), c.text);
}

TEST_F(MissionScene, BodyLinesAreJoinedWithLineFeedsOnly) {
    Load(0);
    // Four lines are stored but fewer are asked for: the second argument is the number of lines
    // joined, and no line feed follows the last one.
    m->instructionText[0].instruction = {"A", "B", "C", "D"};
    EXPECT_EQ(m->BodyText(0, 3), "A\nB\nC");
    EXPECT_EQ(m->BodyText(0, 1), "A");
}

// Only completing the highest unlocked level unlocks another, never past the last one.
TEST_F(MissionScene, UnlockRule) {
    struct Case {
        int selected, unlocked, total, after;
    };
    // Level 2 with 3 unlocked is the highest open one, so a fourth opens. With 4 unlocked it is a
    // replay and nothing changes. Level 5 is the last of 6, so the count stays at 6, and with a
    // total of 0 there is no next level to open either.
    for (Case c : {Case{2, 3, 6, 4}, Case{2, 4, 6, 4}, Case{5, 6, 6, 6}, Case{0, 1, 0, 1}}) {
        // Packs the case into one number for the failure message: 2, 3 and 6 give 236.
        SCOPED_TRACE(c.selected * 100 + c.unlocked * 10 + c.total);
        Load(c.selected, c.unlocked);
        // The load stores a total of 6, so the case's own total has to be written after it.
        PlayerState::SetInt("TotalLevels", c.total);
        GameplayScreensHandler::ShowLevelCompleteScreen();
        GameplayScreensHandler::ShowLevelCompleteScreen();  // handled once
        EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), c.after);
        EXPECT_TRUE(Shown("Screens/GameCompleteScreen"));
        TearDown();
    }
}

// Texts are read over a moving scene and a bright sky: the pop-ups let nothing through and the small level
// readouts sit on a dark band.
TEST_F(MissionScene, TextsAreReadOnSolidBackgrounds) {
    Load(0);
    struct Case {
        const char* path;
        float alpha;  // at least
    };
    for (Case c : {Case{"Canvas/LevelStartPanel", 1}, Case{"Canvas/InstructionPopUp", 1},
                   Case{"Canvas/LevelInfo", 0.8f}}) {
        SCOPED_TRACE(c.path);
        Image* backing = Path(c.path).GetComponent<Image>();
        ASSERT_NE(backing, nullptr);
        EXPECT_GE(backing->color.a, c.alpha);
    }
    StartLevel();
    EXPECT_TRUE(Shown("Canvas/LevelInfo"));
}

// The level-complete line says what Next does: the next level, or after the last one this level again.
TEST_F(MissionScene, CompleteScreenSaysWhatNextDoes) {
    struct Case {
        int selected, total;
        bool last;
    };
    for (Case c : {Case{0, 6, false}, Case{4, 6, false}, Case{5, 6, true}}) {
        SCOPED_TRACE(c.selected);
        // One more than the index is unlocked, so the level being completed is always the highest
        // open one.
        Load(c.selected, c.selected + 1);
        PlayerState::SetInt("TotalLevels", c.total);
        GameplayScreensHandler::ShowLevelCompleteScreen();
        world.Step();
        const std::string text = Path("Screens/GameCompleteScreen/Message").GetComponent<Text>()->text;
        EXPECT_EQ(text, c.last ? "Every level done! Next plays this one again."
                               : "Well done! Tap Next for the next level.");
        Click("Screens/GameCompleteScreen/NextButton");
        EXPECT_EQ(PlayerState::GetInt("SelectedLevel"), c.last ? c.selected : c.selected + 1);
        TearDown();
    }
}

TEST_F(MissionScene, CardScreenComesFirstAndUnlocksNothingUntilTheGift) {
    Load(0, 1);
    GameplayScreensHandler::LevelDidCompleted();
    // Time is slowed to a hundredth, not stopped. Code or tests that ask whether the game is held
    // must not compare the scale with 0.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
    EXPECT_TRUE(Shown("CardScreen"));
    EXPECT_FALSE(Shown("Screens/GameCompleteScreen"));
    // The unlock waits for the card screen to be finished. Until then the stored count must still
    // be the old one.
    EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), 1);
    FinishThroughCardScreen();
    EXPECT_TRUE(world.log().Contains("Gift Did Given Non Static"));
    EXPECT_EQ(PlayerState::GetInt("UnlockedLevelsCount"), 2);
}

TEST_F(MissionScene, PauseTwiceAsksForOneAdMomentAndResumeRuns) {
    Load(0);
    Click("Canvas/PauseButton");
    // The second click works because Click does not care that the pause screen is now in front.
    // The log must still show a single request.
    Click("Canvas/PauseButton");
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
    EXPECT_TRUE(Shown("Screens/PauseScreen"));
    EXPECT_EQ(world.log().Count("Trying To Show AdGamePause"), 1);
    Click("Screens/PauseScreen/ResumeButton");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Shown("Screens/PauseScreen"));
    Click("Canvas/PauseButton");
    Click("Screens/PauseScreen/GiveUpButton");
    EXPECT_TRUE(Shown("Screens/GameFailScreen"));
    EXPECT_EQ(world.log().Count("Trying To Show AdGameFail"), 1);
}

TEST_F(MissionScene, BackKeyOpensClosesAndOpensTheExitDialog) {
    Load(0);
    EXPECT_TRUE(world.log().Contains("Trying To Show AdGameplayStart"));
    auto back = [&] {
        // Press and release go into separate frames, so that the next call is seen as a new key
        // press and not as a key still held.
        input.Push(InputEvent::KeyDown(Key::Escape));
        world.Step();
        input.Push(InputEvent::KeyUp(Key::Escape));
        world.Step();
    };
    back();
    EXPECT_EQ(world.log().Count("Instantiating Exit Dialogue"), 1);
    back();
    EXPECT_TRUE(world.log().Contains("Destroy Exit Dialogue"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // The key toggles the dialog: three presses open, close and open it, which makes two openings.
    // The third also shows that closing left nothing behind that blocks a new dialog.
    back();
    EXPECT_EQ(world.log().Count("Instantiating Exit Dialogue"), 2);
    EXPECT_EQ(world.log().Count("Escape Button Pressed"), 3);
    EXPECT_EQ(Exceptions(), 0);
}

// The exit dialog gives back the time scale it found: over the pause screen the game stays paused,
// whether the dialog is closed by its no button or by the back key.
TEST_F(MissionScene, ClosingTheExitDialogKeepsThePausedGamePaused) {
    struct Case {
        const char* name;
        bool paused;
        bool byNoButton;
        float after;
    };
    Load(0);
    StartLevel();
    Click("Canvas/InstructionPopUp/OkButton");
    auto back = [&] {
        input.Push(InputEvent::KeyDown(Key::Escape));
        world.Step();
        input.Push(InputEvent::KeyUp(Key::Escape));
        world.Step();
    };
    for (const Case& c : {Case{"paused, no button", true, true, 0.01f}, Case{"paused, back key", true, false, 0.01f},
                          Case{"running, no button", false, true, 1.0f},
                          Case{"running, back key", false, false, 1.0f}}) {
        SCOPED_TRACE(c.name);
        if (c.paused) Click("Canvas/PauseButton");
        back();
        GameObject* no = EventSystem::ShownAtPath("GameplayExitDialog/Panel/NoButton");
        ASSERT_NE(no, nullptr);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
        if (c.byNoButton)
            no->GetComponent<Button>()->Press();
        else
            back();
        world.Step();
        EXPECT_EQ(EventSystem::ShownAtPath("GameplayExitDialog"), nullptr);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.after);
        EXPECT_EQ(Shown("Screens/PauseScreen"), c.paused);
        const double before = world.engine().time();
        world.RunFor(10);
        EXPECT_NEAR(world.engine().time() - before, 10 * c.after, 0.1) << "game time behind the pause panel";
        if (c.paused) Click("Screens/PauseScreen/ResumeButton");
    }
    EXPECT_EQ(Exceptions(), 0);
}

// The bay's fill and hold, frame by frame after the nose enters: 0.007 of the parking image per frame, the
// vehicles held 0.1 s after the fill passes 0.01, parked once the image is full.
TEST_F(MissionScene, BayFillsByFramesAndHoldsTheTruckATenthOfASecondIn) {
    Load(1, 2);
    StartLevel();
    ConfirmPopUp();
    ASSERT_FALSE(mission::IsHeld(*g->vehicle[0]));
    EnterBay("Levels/Level1/Bay/Point", 0);
    struct Row {
        int frame;  // frames stepped since the nose entered
        float fill;
        bool held;
        bool parked;  // the mission has taken the bay (taskCount 1)
    };
    // The fill passes 0.01 in frame 2; 0.1 s is six frames of 1/60 s.
    const Row rows[] = {{1, 0.007f, false, false},   {2, 0.014f, false, false},  {6, 0.042f, false, false},
                        {10, 0.070f, true, false},   {100, 0.700f, true, false}, {142, 0.994f, true, false},
                        {146, 1.0f, true, true}};
    int frame = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE("frame " + std::to_string(r.frame));
        world.Step(r.frame - frame);
        frame = r.frame;
        if (!r.parked) {
            EXPECT_NEAR(ui->parkingImage->fillAmount, r.fill, 1e-4);
        }
        EXPECT_EQ(mission::IsHeld(*g->vehicle[0]), r.held);
        EXPECT_EQ(m->taskCount == 1, r.parked);
    }
}

// The level timings, each checked just before and just after its moment (scaled seconds from the set-up).
TEST_F(MissionScene, LevelTimingsOpenAndHideOnTheirSecond) {
    struct Row {
        const char* name;
        int level;
        std::function<void()> setUp;    // run after the level started and its first pop-up was confirmed
        std::function<bool()> happened;
        double at;  // negative: not within four seconds
    };
    auto popUp = [&] { return ui->instructionPopUp->shown(); };
    // The truck held and put this far from the first bay, which the finished route shows.
    auto nearBay = [&](float distance) {
        return [this, distance] {
            m->parkingObj[0]->Show();
            VehicleController& truck = *g->vehicle[0];
            mission::Hold(truck);
            truck.transform().SetPosition(m->parkingObj[0]->transform().position() + Vec3{0, 0, distance});
        };
    };
    const Row rows[] = {
        {"guidance text hidden after 1 s", 0,
         [&] {
             ui->textObj->Show();
             g->deactiveText = true;
         },
         [&] { return !ui->textObj->shown() && !g->deactiveText; }, 1.0},
        {"reversed in level 0: pop-up after 5.5 s", 0, [&] { m->reversed = true; }, popUp, 5.5},
        {"44.5 from the first bay: pop-up after 1.5 s, releasing the held truck", 0, nearBay(44.5f),
         [&] { return popUp() && !mission::IsHeld(*g->vehicle[0]); }, 1.5},
        {"45.5 from the first bay: no approach pop-up", 0, nearBay(45.5f), popUp, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Load(r.level);
        ASSERT_TRUE(Shown("Canvas/LevelStartPanel"));
        // The first pop-up, 2 s after the start button.
        Click("Canvas/LevelStartPanel/StartButton");
        world.RunFor(1.9);
        EXPECT_FALSE(popUp()) << "first pop-up too early";
        world.RunFor(0.2);
        ASSERT_TRUE(popUp()) << "first pop-up";
        Click("Canvas/InstructionPopUp/OkButton");
        world.Step();
        r.setUp();
        if (r.at < 0) {
            world.RunFor(4);
            EXPECT_FALSE(r.happened());
        } else {
            world.RunFor(r.at - 0.1);
            EXPECT_FALSE(r.happened()) << "too early";
            world.RunFor(0.2);
            EXPECT_TRUE(r.happened()) << "too late";
        }
        TearDown();
    }
}

// The dealer's fly-over opens its pop-up only once the camera is 200 away from where it started: the gate's
// "here camera" comes in the first frame whose distance reaches 200, never before.
TEST_F(MissionScene, DealerFlyOverPassesItsGateAtTwoHundred) {
    Load(2, 3);
    StartLevel();
    ConfirmPopUp();
    PassRoute();
    ASSERT_TRUE(m->enteredVehicleDealer);
    std::optional<float> lastDistance;
    bool gated = false;
    for (int frame = 0; frame < 60 * 15 && m->enteredVehicleDealer; ++frame) {
        world.log().Clear();
        world.Step();
        for (const auto& line : world.log().lines()) {
            const std::string& t = line.text;
            if (t.rfind("camera distance: ", 0) == 0) lastDistance = std::stof(t.substr(17));
            if (t == "here camera") {
                ASSERT_TRUE(lastDistance);
                EXPECT_GE(*lastDistance, 200.0f);
                gated = true;
            }
        }
        if (!gated && lastDistance) {
            EXPECT_LT(*lastDistance, 200.0f) << "past 200 without the gate";
        }
    }
    EXPECT_TRUE(gated);
    EXPECT_FALSE(m->enteredVehicleDealer) << "the pop-up was started once the bars were full";
}

// The HUD shows the stored coins from its start, and starting a level spends none.
TEST_F(MissionScene, HudShowsTheStoredCoinsAtStart) {
    ASSERT_NO_FATAL_FAILURE(
        LoadGameplay({{"SelectedLevel", 0}, {"TotalLevels", 6}, {"UnlockedLevelsCount", 1}, {"TotalCoins", 1200}}));
    world.Step();
    EXPECT_EQ(g->ui->cashAmount->text, "1200");
    EXPECT_EQ(PlayerState::GetInt("TotalCoins"), 1200);
}

// The fail screen is handled once: a second failure asks for no second ad and keeps the game slowed.
TEST_F(MissionScene, SecondFailureIsIgnored) {
    Load(0);
    GameplayScreensHandler::LevelDidFailed();
    EXPECT_TRUE(Shown("Screens/GameFailScreen"));
    Time::SetTimeScale(0.5f);  // anything else that set the time since
    GameplayScreensHandler::LevelDidFailed();
    EXPECT_EQ(world.log().Count("Trying To Show AdGameFail"), 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "the second call changed nothing";
}

// The work sticks bring the view over the machine; the driving controls bring the driving view back, as the
// player (or the zoom) left it.
TEST_F(MissionScene, WorkControlsLookDownOverTheMachine) {
    Load(3);
    auto* cam = Path("Cameras/FollowCamera").GetComponent<VehicleCamera>();
    auto* work = Path("WorkView").GetComponent<WorkView>();
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(work, nullptr);
    // Taken before the switch, because the work view writes its own values into this same camera.
    // They are the only record of what must come back at the end.
    const float distance = cam->distance, height = cam->height, look = cam->lookHeight;
    ui->SwitchToVehicleControlFunction();
    world.Step();
    EXPECT_FLOAT_EQ(cam->height, work->height);
    EXPECT_FLOAT_EQ(cam->distance, work->distance);
    EXPECT_GT(cam->height, height);
    ui->gameControls[1]->Hide();
    ui->gameControls[2]->Show();  // the crane sticks keep the work view
    world.Step();
    EXPECT_FLOAT_EQ(cam->height, work->height);
    ui->SwitchToVehicleMoveControlFunction();
    // The crane sticks were shown by hand and have to be hidden by hand. While they are up the
    // work view would stay, whatever the driving controls do.
    ui->gameControls[2]->Hide();
    world.Step();
    EXPECT_FLOAT_EQ(cam->distance, distance);
    EXPECT_FLOAT_EQ(cam->height, height);
    EXPECT_FLOAT_EQ(cam->lookHeight, look);
}

// Level 0 after the first parking: closing the camera panel (twice) passes the camera task on once.
TEST_F(MissionScene, LevelZeroCameraPanelPathWithoutReversing) {
    Load(0);
    StartLevel();
    ConfirmPopUp();
    // Stands for the first bay: the mission reads the flag in its next frame and counts one task.
    m->parked = true;
    world.Step();
    ASSERT_EQ(m->taskCount, 1);
    Click("Canvas/CameraButton");
    EXPECT_TRUE(Shown("Canvas/CamOptionPanel"));
    Click("Canvas/CamOptionPanel/DoneButton");
    Click("Canvas/CameraButton");
    Click("Canvas/CamOptionPanel/DoneButton");
    // The panel was closed twice but the count moved by one only, from 1 to 2. A second step here
    // would skip a task.
    EXPECT_EQ(m->taskCount, 2);
    world.Step(3);  // the camera rule reports the camera task, the next frame reacts
    EXPECT_EQ(m->taskCount, 3);
    // With this flag set, the next OK opens the light task, as the last test below shows.
    EXPECT_TRUE(m->startTutorial);
    EXPECT_EQ(Heading(), m->heading[2]);
}

TEST_F(MissionScene, LevelZeroAnyDashboardButtonCompletesEvenBeforeTheRoute) {
    Load(0);
    StartLevel();
    // No gate has been passed and this is not the lights button, yet the level completes: the
    // reaction asks neither which button it was nor how far the mission has come.
    Path("Canvas/Dashboard/GearButton").GetComponent<DashboardButton>()->Press();
    EXPECT_TRUE(m->completed);
    EXPECT_EQ(ui->taskCompletedText->text, "Stage Completed");
    ConfirmPopUp(3);
    EXPECT_FALSE(m->completed);
    EXPECT_TRUE(Shown("CardScreen"));
}

TEST_F(MissionScene, NoRouteShowsTheFirstBayEveryFrame) {
    Load(0);
    // With no gates to pass, the route counts as done from the start. The bay is shown again in
    // each frame, so hiding it lasts only until the next step.
    m->totalWayPoints = 0;
    world.Step();
    EXPECT_TRUE(m->parkingObj[0]->shown());
    m->parkingObj[0]->Hide();
    world.Step();
    EXPECT_TRUE(m->parkingObj[0]->shown());
}

TEST_F(MissionScene, FullBarsLetTheNextGatedReactionPassAtOnce) {
    Load(4, 5);
    // The mission holds certain reactions back until both bars are full. Filling them by hand ends
    // that wait, so the flag is handled and cleared in the very next frame.
    ui->barImage[0]->fillAmount = 1;
    ui->barImage[1]->fillAmount = 1;
    m->hooked = true;
    world.Step();
    EXPECT_FALSE(m->hooked);
    EXPECT_EQ(Heading(), m->heading[1]);
}

TEST_F(MissionScene, LevelFourSwitchBeforeFullBarsStillCompletes) {
    Load(4, 5);
    // The flag is raised without a real switch and while the bars are still filling. Completion
    // does not wait for them, but the notice does, which is why its text is compared below.
    g->vehicleActivated = true;
    world.Step();
    EXPECT_TRUE(m->completed);
    EXPECT_FALSE(g->vehicleActivated);
    EXPECT_NE(ui->taskCompletedText->text, "Stage Completed");  // notice skipped while the bars fill
}

TEST_F(MissionScene, DealerPurchaseOfAShownVehicleOpensNothing) {
    Load(2, 3);
    ui->Purchase(3);
    EXPECT_EQ(ui->productId, 3);
    // Closed first, so that a panel missing at the end shows that the second purchase was refused.
    // The product id staying at 3 shows the same from the other side.
    ui->ClosePurchasePanel();
    ui->Purchase(0);  // the truck is in the scene already
    EXPECT_EQ(ui->productId, 3);
    EXPECT_FALSE(Shown("Canvas/PurchasePopUpVehicle"));
}

TEST_F(MissionScene, OkWithLightTaskAndCompletedDoesBoth) {
    Load(0);
    StartLevel();
    // Both flags are up before a single OK. The two reactions do not exclude each other, so
    // turning one into an else branch of the other would fail here.
    m->startTutorial = true;
    m->completed = true;
    Click("Canvas/InstructionPopUp/OkButton");
    EXPECT_TRUE(m->turnLightOnPanel);
    EXPECT_FALSE(m->completed);
    EXPECT_TRUE(Shown("CardScreen"));
}

}  // namespace
}  // namespace gw
