/*
 * Checks the gameplay controller against a small hand-built scene instead of the loaded one. The
 * fixture's constructor builds the HUD, levels, mission scripts, camera and sky. A test may then
 * store a selected level and add vehicles before MakeController fills the controller and shows it.
 * After that, tests call the controller or step the world, then read the result from shown flags,
 * script flags, animators and log lines. Levels, scripts and vehicles are matched by index, so the
 * order in which they are created matters.
 */
#include "gameplay/game_play_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "equipment/vehicle_equipments.h"
#include "gameplay/gameplay_purchase_delivery.h"
#include "gameplay/gameplay_screens_handler.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_controller.h"
#include "platform/anim/animator.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/sky/sky_manager.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/vehicle/dashboard_button.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_enter_exit.h"
#include "support/test_world.h"

namespace gw {
namespace {

// A small gameplay scene: HUD objects, level roots with their scripts, vehicles with their equipment, the
// follow camera and the sky. The controller is shown last, as the scene loader would after filling it.
struct ControllerFixture : ::testing::Test {
    // The world creates the scene objects; the pointers below only refer to them, so they are of
    // use only while this fixture lives.
    test::TestWorld world;
    UIController* ui = nullptr;
    // The index is the level number, and scripts[i] carries the flags of levels[i]. Vehicle
    // indices come from the order of the AddVehicle calls.
    std::vector<GameObject*> levels;
    std::vector<PracticeLevelScript*> scripts;
    std::vector<VehicleController*> vehicles;
    VehicleCamera* camera = nullptr;
    SkyManager* sky = nullptr;
    GameObject* controllerObj = nullptr;
    GamePlayController* g = nullptr;

    ControllerFixture() {
        // Runs before a test body can store anything, so a test's SetInt has to come after the
        // fixture is built. AbsentSelectedLevelPlaysLevelZero relies on no SelectedLevel being
        // left by an earlier test.
        PlayerState::SetShared(nullptr);
        ui = &world.Add<UIController>("HUD");
        ui->vehicleSwitchPanel = &world.Create("SwitchPanel");
        for (int i = 0; i < 3; ++i) {
            ui->gameControls.push_back(&world.Create("Controls" + std::to_string(i)));
            ui->vehicleSwitchControlButton.push_back(&world.Add<Button>("ModeButton" + std::to_string(i)));
        }
        // Start with only control set 0 on screen. CraneDeactivation is later checked by its swap
        // from set 2 back to set 0.
        ui->gameControls[1]->Hide();
        ui->gameControls[2]->Hide();
        for (int i = 0; i < 6; ++i) {
            GameObject& root = world.Create("Level" + std::to_string(i));
            // All six roots start hidden, so a root found shown later was shown by the controller.
            root.Hide();
            levels.push_back(&root);
            // The controller's own behaviour is tested here: the scripts only carry their flags, on objects
            // that stay hidden so that their set-up never runs.
            GameObject& holder = world.Create("Script" + std::to_string(i));
            // Hide the holder before adding the script: on a shown object the set-up could run as
            // soon as the component is there.
            holder.Hide();
            scripts.push_back(&holder.AddComponent<PracticeLevelScript>());
        }
        camera = &world.Add<VehicleCamera>("Camera");
        sky = &world.Add<SkyManager>("Sky");
    }

    // Adds a vehicle at the next index. Call it before MakeController, which copies the list as it
    // stands; a vehicle added afterwards would be in the fixture's list but not in the
    // controller's.
    VehicleController& AddVehicle(const std::string& name, bool shown) {
        GameObject& v = world.Create(name);
        v.SetShown(shown);
        v.AddComponent<Rigidbody>();
        auto& vc = v.AddComponent<VehicleController>();
        v.AddComponent<VehicleEnterExit>();
        auto& eq = v.AddComponent<VehicleEquipments>();
        // Left becomes support 0 and Right support 1, the side numbers Support() takes. Both
        // animators start disabled, so an enabled one proves that a command reached it.
        for (const char* side : {"Left", "Right"}) {
            auto& a = world.Add<Animator>(name + side);
            a.SetEnabled(false);
            eq.hydraulicSupportAnimatorController.push_back(&a);
        }
        // The crane's animator sits on its own object, entered as vehicleObj[0], where the crane
        // test looks it up.
        auto& crane = world.Add<Animator>(name + "Crane");
        crane.SetEnabled(false);
        eq.vehicleObj.push_back(&crane.gameObject());
        vehicles.push_back(&vc);
        return vc;
    }

    // Builds the controller from whatever the fixture holds at this moment and starts it.
    // SelectedLevel must be stored before the call to affect which level is shown. Optional fields
    // such as planers, pipeObj and the purchase positions stay unset; tests that need them fill
    // them afterwards.
    GamePlayController& MakeController() {
        controllerObj = &world.Create("GameplayController");
        // Hidden while it is being filled, so that its set-up does not run against empty lists.
        controllerObj->Hide();
        g = &controllerObj->AddComponent<GamePlayController>();
        g->ui = ui;
        for (auto* r : levels) g->Levels.push_back(r);
        for (auto* s : scripts) g->trainingLevel.push_back(s);
        for (auto* v : vehicles) g->vehicle.push_back(v);
        g->followCamera = camera;
        g->skyManager = sky;
        g->map = &world.Create("Map");
        for (int i = 0; i < 2; ++i) {
            GameObject& store = world.Create("Store" + std::to_string(i));
            store.Hide();
            g->vehicleStore.push_back(&store);
        }
        // Showing the object starts the set-up. The chosen level is already visible when this
        // returns, which is why the level tests check it without stepping a frame.
        controllerObj->Show();
        return *g;
    }

    // Side 0 is left and 1 is right. A wrong vehicle index throws through at(), but the side is
    // not range-checked.
    Animator& Support(int vehicleIndex, int side) {
        return *vehicles.at(vehicleIndex)
                    ->gameObject()
                    .GetComponent<VehicleEquipments>()
                    ->hydraulicSupportAnimatorController[side];
    }
};

// With no stored choice, levelNo is 0 and only root 0 is shown. Both lookups, instance() and
// Registered(), must then give this scene's controller.
TEST_F(ControllerFixture, AbsentSelectedLevelPlaysLevelZero) {
    MakeController();
    EXPECT_EQ(g->levelNo, 0);
    EXPECT_TRUE(levels[0]->shown());
    for (int i = 1; i < 6; ++i) EXPECT_FALSE(levels[i]->shown()) << i;
    EXPECT_EQ(&GamePlayController::instance(), g);
    EXPECT_EQ(GamePlayController::Registered(), g);
}

TEST_F(ControllerFixture, SelectedLevelIsShownAlone) {
    PlayerState::SetInt("SelectedLevel", 3);
    MakeController();
    EXPECT_EQ(g->levelNo, 3);
    EXPECT_TRUE(levels[3]->shown());
    EXPECT_FALSE(levels[0]->shown());
}

// A damaged save's level outside the list plays the nearest level, says so, and stores it.
TEST(ControllerLevels, StoredLevelOutsideTheListPlaysTheNearestOne) {
    // Valid levels are 0 to 5. So 6, the first one past the end, and 99 both play 5, while -1 and
    // the hugely negative value play 0.
    for (auto [stored, played] : {std::pair{99, 5}, std::pair{6, 5}, std::pair{-1, 0}, std::pair{-2147483647, 0}}) {
        SCOPED_TRACE(stored);
        // A new fixture for each pair gives it its own world, log and controller. TestBody is pure
        // virtual in testing::Test, so it needs an empty body before the fixture can be created by
        // hand.
        struct Fresh : ControllerFixture {
            void TestBody() override {}
        } f;
        PlayerState::SetInt("SelectedLevel", stored);
        f.MakeController();
        EXPECT_EQ(f.g->levelNo, played);
        EXPECT_TRUE(f.levels[played]->shown());
        EXPECT_TRUE(f.world.log().Contains("SelectedLevel " + std::to_string(stored) +
                                           " is not one of the 6 levels; playing level " + std::to_string(played)));
        // The corrected number replaces the stored one, so the next read gets a level that exists.
        EXPECT_EQ(PlayerState::GetInt("SelectedLevel"), played);
        EXPECT_FALSE(f.world.log().ContainsPart("Exception in OnCreate"));
    }
}

// Truck, backhoe and loader get indices 0, 1 and 2. The two shown vehicles each log their index
// and the hidden loader does not; index 1 is left as the active vehicle and camera target.
TEST_F(ControllerFixture, TwoShownVehiclesAtStartTheLaterWins) {
    AddVehicle("Truck", true);
    AddVehicle("Backhoe", true);
    AddVehicle("Loader", false);
    MakeController();
    world.Step();
    EXPECT_EQ(g->activeCarIndex, 1);
    EXPECT_EQ(camera->target.get(), &vehicles[1]->transform());
    EXPECT_TRUE(world.log().Contains("vehicle index': 0"));
    EXPECT_TRUE(world.log().Contains("vehicle index': 1"));
    EXPECT_FALSE(world.log().Contains("vehicle index': 2"));
}

// Choosing the vehicle that is already driven only tidies up: vehicle 0 is hidden, vehicle 2
// stays, no activation flag is set and the panel remains open.
TEST_F(ControllerFixture, SwitchToTheDrivenVehicleHidesLowerOnesOnly) {
    AddVehicle("Truck", true);
    AddVehicle("Backhoe", true);
    AddVehicle("Loader", true);
    vehicles[1]->playerControl = true;
    MakeController();
    world.Step();
    ui->vehicleSwitchPanel->Show();
    // The controller has already read its level, so levelNo is changed by hand as well. Being in
    // level 2 rules out the level as the reason why backHoeActivated stays false.
    PlayerState::SetInt("SelectedLevel", 2);
    g->levelNo = 2;
    g->SwitchVehicle(1);
    EXPECT_FALSE(vehicles[0]->gameObject().shown());
    EXPECT_TRUE(vehicles[1]->gameObject().shown());
    EXPECT_TRUE(vehicles[2]->gameObject().shown());
    EXPECT_FALSE(g->vehicleActivated);
    EXPECT_FALSE(scripts[2]->backHoeActivated);
    EXPECT_TRUE(ui->vehicleSwitchPanel->shown());
}

// A real change of vehicle, from 0 to 2: control, active index and camera all move to the loader,
// the truck is hidden and the panel closes. In level 2 this also sets backHoeActivated on that
// level's script.
TEST_F(ControllerFixture, SwitchInLevelTwoToTheBoughtMachine) {
    PlayerState::SetInt("SelectedLevel", 2);
    AddVehicle("Truck", true);
    AddVehicle("Backhoe", false);
    AddVehicle("Loader", true);  // bought and parked, not driven
    vehicles[0]->playerControl = true;
    MakeController();
    world.Step();
    ui->vehicleSwitchPanel->Show();
    g->SwitchVehicle(2);
    EXPECT_FALSE(vehicles[0]->gameObject().shown());
    EXPECT_FALSE(vehicles[1]->gameObject().shown());
    EXPECT_TRUE(vehicles[2]->gameObject().shown());
    EXPECT_TRUE(vehicles[2]->playerControl);
    EXPECT_FALSE(vehicles[0]->playerControl);
    EXPECT_EQ(g->activeCarIndex, 2);
    EXPECT_EQ(camera->target.get(), &vehicles[2]->transform());
    EXPECT_TRUE(g->vehicleActivated);
    EXPECT_TRUE(scripts[2]->backHoeActivated);
    EXPECT_FALSE(ui->vehicleSwitchPanel->shown());
}

// Switching to a hidden vehicle shows it and hands it control. In level 4 the switch still counts
// as activated, but the level 2 script's flag must stay clear.
TEST_F(ControllerFixture, SwitchShowsAHiddenVehicleAndOutsideLevelTwoLeavesTheMissionAlone) {
    PlayerState::SetInt("SelectedLevel", 4);
    AddVehicle("Truck", true);
    AddVehicle("Backhoe", false);
    MakeController();
    world.Step();
    g->SwitchVehicle(1);
    EXPECT_TRUE(vehicles[1]->gameObject().shown());
    EXPECT_TRUE(vehicles[1]->playerControl);
    EXPECT_FALSE(vehicles[0]->gameObject().shown());
    EXPECT_TRUE(g->vehicleActivated);
    EXPECT_FALSE(scripts[2]->backHoeActivated);
}

// The mode count runs 0, 1, 0, 1 over the three calls: entering puts both supports down, leaving
// raises and disables them, and a further call enters again.
TEST_F(ControllerFixture, FunctionModeThreeCallsEnterLeaveEnter) {
    AddVehicle("Truck", true);
    AddVehicle("Backhoe", false);
    MakeController();
    world.Step();
    auto modeButton = [&](int i) { return ui->vehicleSwitchControlButton[i]->gameObject().shown(); };
    // Hidden first so that the entering call can be seen to show it.
    ui->vehicleSwitchControlButton[0]->gameObject().Hide();

    g->VehicleFunctionMode();
    EXPECT_TRUE(Support(0, 0).enabled() && Support(0, 1).enabled());
    EXPECT_TRUE(Support(0, 1).GetBool("ActiveHydraulicSupport"));
    EXPECT_TRUE(modeButton(0));
    EXPECT_FALSE(modeButton(2));
    EXPECT_EQ(g->functionModeCount(), 1);

    // Entering hid this button. It is shown again by hand, so that its being hidden after the next
    // call is the leaving call's doing.
    ui->vehicleSwitchControlButton[2]->gameObject().Show();
    g->VehicleFunctionMode();
    world.Step(2);
    EXPECT_FALSE(Support(0, 0).enabled() || Support(0, 1).enabled());
    EXPECT_FALSE(Support(0, 0).GetBool("ActiveHydraulicSupport"));
    EXPECT_FALSE(modeButton(2));
    EXPECT_EQ(g->functionModeCount(), 0);

    g->VehicleFunctionMode();
    EXPECT_TRUE(Support(0, 0).enabled() && Support(0, 1).enabled());
    EXPECT_EQ(g->functionModeCount(), 1);
    // One line per entering call, so two from three calls.
    EXPECT_EQ(world.log().Count(" support 0: True"), 2);
}

// Both vehicles are shown, yet only vehicle 0's supports may move. Unlike VehicleFunctionMode,
// this command writes no support line to the log.
TEST_F(ControllerFixture, CraneCommandsWorkOnTheFirstVehicle) {
    AddVehicle("Truck", true);
    AddVehicle("Backhoe", true);
    MakeController();
    g->CraneHydraulicSupport();
    EXPECT_TRUE(Support(0, 0).enabled() && Support(0, 1).GetBool("ActiveHydraulicSupport"));
    EXPECT_FALSE(Support(1, 0).enabled());
    EXPECT_FALSE(world.log().ContainsPart("support 0"));

    auto& crane =
        *vehicles[0]->gameObject().GetComponent<VehicleEquipments>()->vehicleObj[0]->GetComponent<Animator>();
    g->CraneActivation();
    EXPECT_TRUE(crane.enabled());
    // Puts the HUD into its crane state, the reverse of how the fixture starts, so that
    // deactivation has both control sets to swap back.
    ui->gameControls[2]->Show();
    ui->gameControls[0]->Hide();
    g->CraneDeactivation();
    EXPECT_TRUE(crane.GetBool("Close"));
    EXPECT_FALSE(ui->gameControls[2]->shown());
    EXPECT_TRUE(ui->gameControls[0]->shown());
}

TEST_F(ControllerFixture, VehicleStoreOpensOnlyInLevelsTwoAndFive) {
    MakeController();
    for (int level : {0, 1, 2, 3, 4, 5, 6}) {
        // Both stores are hidden on each pass, otherwise the one opened in level 2 would still be
        // shown when levels 3 to 6 are checked.
        g->vehicleStore[0]->Hide();
        g->vehicleStore[1]->Hide();
        g->levelNo = level;
        g->OpenVehicleStore();
        EXPECT_EQ(g->vehicleStore[0]->shown(), level == 2) << level;
        EXPECT_EQ(g->vehicleStore[1]->shown(), level == 5) << level;
    }
}

// Steps fall at 0, 8 and 16 seconds, so 20 seconds give three steps of 0.1 and the time goes from
// 10 to 10.3.
TEST_F(ControllerFixture, SkyStepsEveryEightSecondsFromTheFirstFrame) {
    sky->timeOfDay = 10;
    MakeController();
    world.RunFor(20);
    EXPECT_NEAR(sky->timeOfDay, 10.3f, 1e-4f);
    int steps = 0;
    // rfind with position 0 matches only at the start of the text, so this counts the lines
    // beginning with that prefix.
    for (auto& t : world.log().texts()) steps += t.rfind("skyValue has Changed: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(steps, 3);
}

// The eight-second interval follows scaled time. At scale 0.01 the two runs add up to 8.2 game
// seconds, enough for the steps at 0 and 8; at scale 0 the time of day stands still.
TEST_F(ControllerFixture, PausedSkyStepsAHundredTimesLessOften) {
    sky->timeOfDay = 10;
    MakeController();
    world.engine().SetTimeScale(0.01f);
    world.RunFor(20);  // 0.2 s of game time: only the first-frame step
    EXPECT_NEAR(sky->timeOfDay, 10.1f, 1e-4f);
    world.RunFor(800);  // 8 s of game time: one more
    EXPECT_NEAR(sky->timeOfDay, 10.2f, 1e-4f);
    world.engine().SetTimeScale(0);
    world.RunFor(100);
    EXPECT_NEAR(sky->timeOfDay, 10.2f, 1e-4f);
}

// The loader is requested but has no player control, so the target becomes index 1, the later of
// the two vehicles that have it.
TEST_F(ControllerFixture, CameraPicksTheLastDrivableVehicle) {
    AddVehicle("Truck", true);
    AddVehicle("Backhoe", true);
    AddVehicle("Loader", true);
    vehicles[0]->playerControl = true;
    vehicles[1]->playerControl = true;
    MakeController();
    world.Step();
    camera->SetTarget(&vehicles[2]->transform());
    EXPECT_EQ(camera->target.get(), &vehicles[1]->transform());
}

TEST_F(ControllerFixture, SwitchPanelShowsAndMaterialChanges) {
    auto& plane0 = world.Add<MeshRenderer>("Planer0");
    auto& plane1 = world.Add<MeshRenderer>("Planer1");
    MakeController();
    ui->vehicleSwitchPanel->Hide();
    g->SwitchVehicleOptionMenu();
    EXPECT_TRUE(ui->vehicleSwitchPanel->shown());
    g->planers = {&plane0, &plane1};
    // The single colour, entry 0, goes to planer 1; planer 0 must keep its white.
    g->planerMaterialContainer = {Color{0.2f, 0.1f, 0.05f, 1}};
    g->ChangeMeshMaterial();
    EXPECT_EQ(plane1.color, (Color{0.2f, 0.1f, 0.05f, 1}));
    EXPECT_EQ(plane0.color, Color::White());
}

TEST_F(ControllerFixture, CameraRuleReportsTheLevelZeroCameraTask) {
    AddVehicle("Truck", true);
    MakeController();
    // The rule asks for the level-0 script's object shown; its own step stays off so the flag is not used.
    scripts[0]->SetEnabled(false);
    scripts[0]->gameObject().Show();
    world.Step();
    g->map->Hide();
    struct Case {
        CameraMode mode;
        int taskCount;
        bool reversed;
        bool mapShown;
    };
    // The task is reported only when the count is 2 and the mode is third person or orbit: wheel
    // mode with 2 and third person with 1 both leave the flag clear. The map appears in fixed mode
    // alone.
    for (Case c : {Case{CameraMode::ThirdPerson, 2, true, false}, Case{CameraMode::Orbit, 2, true, false},
                   Case{CameraMode::Wheel, 2, false, false}, Case{CameraMode::ThirdPerson, 1, false, false},
                   Case{CameraMode::Fixed, 3, false, true}}) {
        // Flag and map are reset for each case, so that a result from the case before cannot pass
        // for this one's.
        scripts[0]->reversed = false;
        scripts[0]->taskCount = c.taskCount;
        g->map->Hide();
        camera->mode = c.mode;
        world.Step();
        EXPECT_EQ(scripts[0]->reversed, c.reversed) << static_cast<int>(c.mode) << " " << c.taskCount;
        EXPECT_EQ(g->map->shown(), c.mapShown) << static_cast<int>(c.mode);
    }
}

// Pressing the headlights button in level 0 completes script 0, closes the light panel and shows
// the completion text, all within Press, with no frame in between.
TEST_F(ControllerFixture, LightRuleCompletesLevelZeroOnAnyDashboardButton) {
    ui->turnOnLightPanel = &world.Create("LightPanel");
    ui->taskCompletedObj = &world.Create("TaskCompleted");
    ui->taskCompletedObj->Hide();
    ui->taskCompletedText = &world.Add<Text>("TaskCompletedText");
    auto& lights = world.Add<DashboardButton>("LightsButton");
    lights.type = DashboardButtonType::Headlights;
    MakeController();
    lights.Press();
    EXPECT_TRUE(scripts[0]->completed);
    EXPECT_FALSE(ui->turnOnLightPanel->shown());
    EXPECT_TRUE(ui->taskCompletedObj->shown());
    EXPECT_EQ(ui->taskCompletedText->text, "Stage Completed");

    // The flag is cleared by hand and the same button pressed in level 1, where neither script 0
    // nor script 1 may be completed.
    scripts[0]->completed = false;
    g->levelNo = 1;
    lights.Press();
    EXPECT_FALSE(scripts[0]->completed);
    EXPECT_FALSE(scripts[1]->completed);
}

// Pausing slows time to 0.01 rather than stopping it, the same scale the paused sky test uses;
// resuming restores 1 and hides the pause screen.
TEST_F(ControllerFixture, PauseAndResumeGoThroughTheScreensHandler) {
    auto& screens = world.Add<GameplayScreensHandler>("Screens");
    auto& pauseScreen = world.Create("PauseScreen");
    screens.PauseScreen = &pauseScreen;
    MakeController();
    world.Step();
    g->Pause();
    EXPECT_FLOAT_EQ(world.engine().timeScale(), 0.01f);
    EXPECT_TRUE(pauseScreen.shown());
    g->Resume();
    EXPECT_FLOAT_EQ(world.engine().timeScale(), 1.0f);
    EXPECT_FALSE(pauseScreen.shown());
}

// Walks a vehicle purchase and then a pipe purchase through the delivery component on the
// controller's object. It reads the level from the controller and the offered product from the
// HUD, and its flags land on the level 2 script.
TEST_F(ControllerFixture, PurchasesAreDeliveredIntoTheScene) {
    PlayerState::SetInt("SelectedLevel", 2);
    AddVehicle("Truck", true);
    AddVehicle("Backhoe", false);
    AddVehicle("Loader", false);
    auto& spot = world.Create("VehicleSpot");
    spot.transform().SetPosition({5, 0, 7});
    auto& pipeSpot = world.Create("PipeSpot");
    pipeSpot.transform().SetPosition({-3, 0, 2});
    auto& pipes = world.Create("Pipes");
    pipes.Hide();
    MakeController();
    auto& delivery = controllerObj->AddComponent<GameplayPurchaseDelivery>();
    g->vehiclePositionOnPurchase = &spot.transform();
    g->productPositionOnPurchase = &pipeSpot.transform();
    g->pipeObj = {&pipes};
    ui->productId = 2;
    // Pop-up 0 belongs to the vehicle purchase and 1 to the pipes. Closing the pipe purchase also
    // hides the store button.
    ui->purchasePopUp = {&world.Create("VehiclePopUp"), &world.Create("PipePopUp")};
    ui->storeButton = &world.Create("StoreButton");
    // Set beforehand to show that placing a bought vehicle takes control away: it is parked at the
    // spot, not driven.
    vehicles[2]->playerControl = true;

    ASSERT_EQ(PurchaseDelivery::Find(world.scene()), &delivery);
    EXPECT_EQ(delivery.levelNo(), 2);
    EXPECT_EQ(delivery.offeredProductId(), 2);
    EXPECT_FALSE(delivery.IsVehicleShown(2));
    delivery.PlacePurchasedVehicle(2);
    EXPECT_TRUE(vehicles[2]->gameObject().shown());
    EXPECT_FALSE(vehicles[2]->playerControl);
    EXPECT_EQ(vehicles[2]->transform().position(), (Vec3{5, 0, 7}));
    delivery.SetSwitchVehicle();
    EXPECT_TRUE(scripts[2]->switchVehicle);
    delivery.CloseVehiclePurchase();
    EXPECT_FALSE(ui->purchasePopUp[0]->shown());

    delivery.PlacePurchasedPipes(0);
    EXPECT_TRUE(pipes.shown());
    EXPECT_EQ(pipes.transform().position(), (Vec3{-3, 0, 2}));
    delivery.ClosePipePurchase();
    EXPECT_FALSE(ui->purchasePopUp[1]->shown());
    EXPECT_FALSE(ui->storeButton->shown());
    delivery.SetPipePurchased();
    EXPECT_TRUE(scripts[2]->pipePurchased);
}

// With no controller in the scene, instance() still returns a usable object, the same one on
// repeated calls, with level 0. Callers tell it from a real one by attached() or by Registered()
// being null.
TEST(GamePlayControllerInstance, WithoutSceneControllerADetachedOneIsAbsent) {
    test::TestWorld world;
    GamePlayController& g = GamePlayController::instance();
    EXPECT_FALSE(g.attached());
    EXPECT_EQ(GamePlayController::Registered(), nullptr);
    EXPECT_EQ(&GamePlayController::instance(), &g);
    EXPECT_EQ(g.levelNo, 0);
}

}  // namespace
}  // namespace gw
