/*
 * Runs the gameplay scene from one registered object. On creation it registers itself, hooks rules
 * into the follow camera and the dashboard buttons, then reads the stored level and shows it.
 * After that OnFrame advances the sky, while HUD commands drive the crane, the function mode, the
 * screens and the choice of vehicle. These share activeCarIndex: OnStart, the camera's start rule
 * and SwitchVehicle write it, and VehicleFunctionMode reads it to find the equipment to act on.
 * The hooked rules run long after the call that adds them, so each reaches the controller through
 * a Link and checks it first.
 */
#include "gameplay/game_play_controller.h"

#include <algorithm>
#include <memory>

#include "equipment/vehicle_equipments.h"
#include "gameplay/gameplay_screens_handler.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/render/mesh_renderer.h"
#include "platform/sky/sky_manager.h"
#include "platform/storage/player_state.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/vehicle/dashboard_button.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_enter_exit.h"

namespace gw {

namespace {
// The stand-in returned by instance() while no scene controller is registered.
std::unique_ptr<GamePlayController>& Detached() {
    static std::unique_ptr<GamePlayController> detached;
    return detached;
}
}  // namespace

GamePlayController& GamePlayController::instance() {
    if (GamePlayController* c = Instance.get()) return *c;
    // Kept for the rest of the run: callers may hold on to what they were given.
    if (!Detached()) Detached() = std::make_unique<GamePlayController>();
    Instance = Detached().get();
    return *Detached();
}

// A non-null Instance is not enough here, since instance() may have put its detached controller
// there; attached() filters that one out.
GamePlayController* GamePlayController::Registered() {
    GamePlayController* c = Instance.get();
    return c && c->attached() && !c->destroyed() ? c : nullptr;
}

void GamePlayController::OnCreate() {
    // Registered before the other steps, taking the place of a detached controller that an earlier
    // instance() call may have left.
    Instance = this;
    AttachCameraRules();
    AttachLightRule();
    levelNo = PlayerState::GetInt("SelectedLevel");
    // A stored level outside the list (a damaged save) plays the nearest level rather than none, and the
    // store keeps that level, so the next load and every other reader agree with what is played.
    if (Levels.count() > 0 && (levelNo < 0 || levelNo >= Levels.count())) {
        const int stored = levelNo;
        // With 6 levels a stored 9 becomes 5 and a stored -3 becomes 0. The count check above also
        // keeps the upper bound from being -1, below the lower one, which std::clamp does not
        // allow.
        levelNo = std::clamp(levelNo, 0, Levels.count() - 1);
        log::Error("SelectedLevel {} is not one of the {} levels; playing level {}", stored, Levels.count(), levelNo);
        PlayerState::SetInt("SelectedLevel", levelNo);
    }
    Levels[levelNo]->Show();
}

void GamePlayController::OnDestroy() {
    // An id of -1 means no rule is held, so the rule is removed at most once.
    if (lightRule_ >= 0) DashboardButton::RemoveBeforeAnyPress(lightRule_);
    lightRule_ = -1;
    // Another controller may have registered since; its link must survive the end of this one.
    if (Instance.get() == this) Instance.Reset();
}

// Level 0's light task: any dashboard button completes the stage.
void GamePlayController::AttachLightRule() {
    Link<GamePlayController> self = this;
    // The rule sees presses at every level and tests levelNo each time, so it acts at level 0
    // alone. The id is kept because OnDestroy needs it to take the rule out again.
    lightRule_ = DashboardButton::AddBeforeAnyPress([self](DashboardButton&) {
        GamePlayController* g = self.get();
        if (!g || g->levelNo != 0) return;
        g->ui->turnOnLightPanel->Hide();
        g->ui->taskCompletedText->SetText("Stage Completed");
        g->ui->taskCompletedObj->Show();
        g->currentMission().completed = true;
    });
}

void GamePlayController::TargetCamera(int index) {
    followCamera->target = &vehicle[index]->transform();
    followCamera->ReTarget();
}

// Aims the camera at a vehicle that is shown at the start. The loop does not stop at the first
// match, so the last one wins: with vehicles 0 and 2 shown, activeCarIndex ends as 2.
void GamePlayController::OnStart() {
    for (int i = 0; i < vehicle.count(); ++i) {
        if (!vehicle[i]->gameObject().shown()) continue;
        activeCarIndex = i;
        TargetCamera(i);
        log::Info("vehicle index': {}", i);
    }
}

void GamePlayController::OnFrame() {
    double now = Time::time();
    if (now > nextVal) {
        // Counted from this frame, not from the planned time, so a late frame delays the following
        // steps instead of causing a burst. nextVal starts at 0, so the first step comes as soon
        // as the clock is above 0; one taken at 0.5 s allows the next after 8.5 s.
        nextVal = now + timeRate;
        skyManager->timeOfDay += 0.1f;
        log::Info("skyValue has Changed: {} time: {}", nextVal, now);
    }
}

// The follow camera picks the vehicle the player may drive from this controller's list, both at its own
// start and whenever the package re-targets it (entering a vehicle does).
void GamePlayController::AttachCameraRules() {
    VehicleCamera* camera = followCamera.get();
    if (!camera) return;
    Link<GamePlayController> self = this;
    camera->onStart.push_back([self](VehicleCamera& cam) {
        GamePlayController* g = self.get();
        // A target that is already set is kept; the search below is for a camera that starts
        // without one.
        if (!g || cam.target) return;
        for (int i = 0; i < g->vehicle.count(); ++i) {
            if (!g->vehicle[i]->playerControl) continue;
            cam.target = &g->vehicle[i]->transform();
            g->activeCarIndex = i;
        }
        if (cam.target) cam.ReTarget();
    });
    // Level 0's camera task: any camera but the wheel view counts once two tasks are done.
    camera->onModeFrame.push_back([self](CameraMode mode) {
        GamePlayController* g = self.get();
        if (!g || mode == CameraMode::Wheel) return;
        PracticeLevelScript& first = *g->trainingLevel[0];
        // Only a count of exactly 2 qualifies, so a camera change made earlier or later in the
        // level does not set the flag. The script's object must also be shown, which keeps the
        // rule quiet while another level is played.
        if (first.gameObject().shown() && first.taskCount == 2) first.reversed = true;
        if (mode == CameraMode::Fixed && !g->map->shown()) g->map->Show();
    });
    // target is a reference to the caller's pointer, so writing it here replaces the requested
    // vehicle. With no vehicle under player control the request passes through unchanged.
    camera->beforeSetTarget.push_back([self](Transform*& target) {
        GamePlayController* g = self.get();
        if (!g) return;
        for (int i = 0; i < g->vehicle.count(); ++i)
            if (g->vehicle[i]->playerControl) target = &g->vehicle[i]->transform();
    });
}

// Turns a vehicle without the component into an exception that names its index, so callers can use
// the result without a null check. The index must lie inside vehicle.
VehicleEquipments& GamePlayController::EquipmentsOf(int i) {
    auto* equipments = vehicle[i]->gameObject().GetComponent<VehicleEquipments>();
    if (!equipments) throw MissingLink("vehicle " + std::to_string(i) + " has no VehicleEquipments");
    return *equipments;
}

void GamePlayController::CraneHydraulicSupport() {
    EquipmentsOf(0).ExtendSupports();
}

// The crane is the first object of vehicle 0's equipment, whichever vehicle is active. Enabling
// its Animator is all that happens here; CraneDeactivation later steers the same Animator.
void GamePlayController::CraneActivation() {
    GameObject& crane = *EquipmentsOf(0).vehicleObj[0];
    auto* animator = crane.GetComponent<Animator>();
    if (!animator) throw MissingLink(crane.path() + " has no Animator");
    animator->SetEnabled(true);
}

void GamePlayController::CraneDeactivation() {
    GameObject& crane = *EquipmentsOf(0).vehicleObj[0];
    auto* animator = crane.GetComponent<Animator>();
    if (!animator) throw MissingLink(crane.path() + " has no Animator");
    // The Animator is left enabled, since a disabled one would not play the closing that this
    // parameter asks for.
    animator->SetBool("Close", true);
    ui->gameControls[2]->Hide();
    ui->gameControls[0]->Show();
}

void GamePlayController::VehicleFunctionMode() {
    // Two presses make one cycle: the first takes count from 0 to 1 and turns the mode on, the
    // second takes it to 2, turns the mode off and resets it to 0.
    if (count++ == 0) {
        EquipmentsOf(activeCarIndex).FunctionMode();
        ui->vehicleSwitchControlButton[0]->gameObject().Show();
        ui->vehicleSwitchControlButton[2]->gameObject().Hide();
    }
    if (count == 2) {
        EquipmentsOf(activeCarIndex).DeActiveFunctionMode();
        ui->vehicleSwitchControlButton[2]->gameObject().Hide();
        count = 0;
    }
}

void GamePlayController::Restart() {
    GameplayScreensHandler::RestartButtonPressed();
}
void GamePlayController::Next() {
    GameplayScreensHandler::NextLevelButtonPressed();
}
void GamePlayController::Home() {
    GameplayScreensHandler::HomeButtonPressed();
}
void GamePlayController::Pause() {
    // Pause and Resume go through the registered handler, so one must exist; the three commands
    // above are static and need none.
    GameplayScreensHandler::Instance->PauseButtonPressed();
}
void GamePlayController::Resume() {
    GameplayScreensHandler::Instance->ResumeButtonPressed();
}

// Just levels 2 and 5 have a store to open; at other levels the command does nothing.
void GamePlayController::OpenVehicleStore() {
    if (levelNo == 2) vehicleStore[0]->Show();
    if (levelNo == 5) vehicleStore[1]->Show();
}

void GamePlayController::SwitchVehicleOptionMenu() {
    ui->vehicleSwitchPanel->Show();
}

// Makes vehicle[index] the one driven and hides the others it passes. The chosen vehicle is shown
// before it is entered, and the camera is aimed after that.
void GamePlayController::SwitchVehicle(int index) {
    for (int i = 0; i < vehicle.count(); ++i) {
        VehicleController& v = *vehicle[i];
        if (i != index) {
            v.gameObject().Hide();
            continue;
        }
        if (v.playerControl) return;
        if (!v.gameObject().shown()) v.gameObject().Show();
        auto* enter = v.gameObject().GetComponent<VehicleEnterExit>();
        if (!enter) throw MissingLink(v.gameObject().path() + " has no VehicleEnterExit");
        enter->EnterVehicle();
        TargetCamera(index);
        activeCarIndex = index;
        vehicleActivated = true;
    }
    if (levelNo == 2) trainingLevel[2]->backHoeActivated = true;
    ui->vehicleSwitchPanel->Hide();
}

void GamePlayController::ChangeMeshMaterial() {
    planers[1]->color = planerMaterialContainer[0];
}

REGISTER_COMPONENT(GamePlayController, ui, trainingLevel, vehicle, map, levelNo, Levels, deactiveText,
                   vehiclePositionOnPurchase, followCamera, activeCarIndex, pipeObj, skyManager,
                   productPositionOnPurchase, vehicleStore, vehicleActivated, planers,
                   planerMaterialContainer, textures);
REGISTER_METHODS(GamePlayController, CraneHydraulicSupport, StageCompleted, StageFailed, CraneActivation,
                 CraneDeactivation, VehicleFunctionMode, ResetVehicle, DrivingMode, Restart, OpenVehicleStore,
                 SwitchVehicleOptionMenu, SwitchVehicle, Pause, Resume, Home, Next, ChangeMeshMaterial);

}  // namespace gw
