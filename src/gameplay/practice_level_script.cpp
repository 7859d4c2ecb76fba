#include "gameplay/practice_level_script.h"

#include <initializer_list>

#include "equipment/vehicle_equipments.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/mission_hud.h"
#include "gameplay/parking_point.h"
#include "gameplay/ui_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/minimap/minimap_marker.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_enter_exit.h"

namespace gw {

namespace {

GamePlayController& G() {
    return GamePlayController::instance();
}

void MoveTo(VehicleController& v, const Transform& t) {
    v.transform().SetPosition(t.position());
    v.transform().SetRotation(t.rotation());
    VehicleCamera* camera = G().followCamera.get();
    // The follow camera is told to snap if its vehicle was moved, since the move is a jump and not
    // a drive.
    if (camera && camera->target.get() == &v.transform()) camera->SnapNext();
}

}  // namespace

std::string PracticeLevelScript::LevelTimeText(int minutes) {
    // For example, 135 minutes gives "2 h 15 m" and 45 gives "0 h 45 m".
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " m";
}

std::string PracticeLevelScript::BodyText(int k, int lines) const {
    const Array<std::string>& body = instructionText[k].instruction;
    std::string text;
    // The caller states how many lines to take, which must not exceed what entry k holds. Breaks
    // go between lines only, so 3 lines have 2 breaks and 0 lines give an empty text.
    for (int i = 0; i < lines; ++i) {
        if (i > 0) text += "\n";
        text += body[i];
    }
    return text;
}

void PracticeLevelScript::SetHeading(int k) {
    G().ui->headingText->SetText(heading[k]);
}

void PracticeLevelScript::SetBody(int k, int lines) {
    G().ui->instructionText->SetText(BodyText(k, lines));
}

// The heading h and the body k are separate indexes because they drift apart: level 0 shows body 2
// under heading 0 after the first parking. The n is the body's line count and d the pop-up delay.
void PracticeLevelScript::InstructionStep(int h, int k, int n, double d) {
    SetHeading(h);
    SetBody(k, n);
    StartPopUp(d);
}

void PracticeLevelScript::StartPopUp(double delay) {
    StartRoutine(PopUpRoutine(delay));
}

void PracticeLevelScript::StartTaskComplete(double delay) {
    StartRoutine(TaskCompleteRoutine(delay));
}

Routine PracticeLevelScript::PopUpRoutine(double delay) {
    GamePlayController& g = G();
    // The map goes at once, while the pop-up waits. The texts are already on the HUD by now, so a
    // text set during the wait is what the pop-up will show.
    g.map->Hide();
    co_await Wait(delay);
    UIController& ui = *g.ui;
    // The banner stays readable for the whole delay and is closed here, just before the pop-up
    // takes its place.
    if (ui.taskCompletedObj->shown()) ui.taskCompletedObj->Hide();
    // These two levels use the extra cameras, which must give the view back before the pop-up
    // opens. Both links are needed in these levels.
    if (g.levelNo == 2 || g.levelNo == 5) {
        GameObject& flyOver = cameraAnim->gameObject();
        if (flyOver.shown()) flyOver.Hide();
        if (cameraOnPurchasingBackHoe->shown()) cameraOnPurchasingBackHoe->Hide();
    }
    // Only vehicle 0 is let go; a hold on vehicle 1, as in levels 3 and 4, is not undone here.
    mission::Release(*g.vehicle[0]);
    ui.instructionPopUp->Show();
}

Routine PracticeLevelScript::TaskCompleteRoutine(double delay) {
    co_await Wait(delay);
    UIController& ui = *G().ui;
    ui.vechicleDealerLocationTextObj->Hide();
    ui.taskCompletedObj->Show();
    // The bars move only after the delay, so a caller that tests BarsFull right after starting
    // this routine does not see its 0.5 yet.
    mission::AddToBars(ui, 0.5f);
}

// Level set-up, part one: the starting vehicle, the first pop-up texts and the level-start panel.
void PracticeLevelScript::OnCreate() {
    GamePlayController& g = G();
    // Swap to vehicle a from vehicle b: only when b is out, a takes its place at the start and the player
    // gets into it.
    auto swap = [&](int a, int b, bool hold) {
        VehicleController& from = *g.vehicle[b];
        // Leaving early skips the hold as well, so level 4 holds vehicle 1 here only if it was
        // swapped in.
        if (!from.gameObject().shown()) return;
        VehicleController& to = *g.vehicle[a];
        to.gameObject().Show();
        from.gameObject().Hide();
        MoveTo(to, *startingPosition);
        if (auto* enter = to.gameObject().GetComponent<VehicleEnterExit>()) enter->EnterVehicle();
        if (hold) mission::Hold(to);
    };
    // Levels 0, 1, 2 and 5 start in vehicle 0, levels 3 and 4 in vehicle 1. All use heading 0 and
    // body 0, with the line count differing by level.
    switch (g.levelNo) {
        case 0:
        case 1:
        case 2:
            swap(0, 1, false);
            SetHeading(0);
            SetBody(0, 3);
            break;
        case 3:
            swap(1, 0, false);
            SetHeading(0);
            SetBody(0, 2);
            break;
        case 4:
            swap(1, 0, true);
            SetHeading(0);
            SetBody(0, 3);
            break;
        case 5:
            swap(0, 1, false);
            SetHeading(0);
            SetBody(0, 2);
            break;
        default:
            break;
    }
    UIController& ui = *g.ui;
    ui.levelTime->SetText(LevelTimeText(time));
    ui.accountBalance->SetText("5000 Cr");
    ui.levelNo->SetText(std::to_string(g.levelNo));
    ui.levelStartPanel->Show();
    g.map->Hide();
}

// Level set-up, part two: which bays and HUD buttons the level starts with.
void PracticeLevelScript::OnStart() {
    GamePlayController& g = G();
    UIController& ui = *g.ui;
    auto showCameraAndLight = [&] {
        ui.cameraButton->gameObject().Show();
        ui.lightButton->gameObject().Show();
        ui.cameraButton->gameObject().Show();
    };
    switch (g.levelNo) {
        case 0:
            // Level 0 begins with its route: both places stay hidden until step 1 of OnFrame shows
            // the first one.
            parkingObj[1]->Hide();
            parkingObj[0]->Hide();
            break;
        case 1:
            parkingObj[0]->Hide();
            parkingObj[1]->Show();
            showCameraAndLight();
            break;
        case 2:
        case 3:
        case 5:
            parkingObj[1]->Hide();
            parkingObj[0]->Show();
            showCameraAndLight();
            break;
        case 4: {
            Transform& p1 = g.planers[1]->transform();
            Vec3 s2 = g.planers[2]->transform().localScale();
            // Width and depth are copied from planer 2 and the height is set apart: a scale of (2,
            // 1, 3) there gives (2, 0.9, 3) here.
            p1.SetLocalScale({s2.x, 0.9f, s2.z});
            g.planers[0]->SetEnabled(false);
            parkingObj[0]->Show();
            ui.gameControls[0]->Hide();
            ui.gameControls[1]->Show();
            showCameraAndLight();
            VehicleEquipments& eq = g.EquipmentsOf(1);
            // As a child, object 1 moves along with object 0. Level 3 makes the same link once the
            // vehicle has reversed in.
            eq.vehicleObj[1]->transform().SetParent(&eq.vehicleObj[0]->transform(), true);
            break;
        }
        default:
            break;
    }
}

// The reactions of one frame, in the order they run. The order is part of the levels' behaviour: a flag set
// by an earlier step is seen by a later one in the same frame (the route completing shows the first bay
// before the approach test looks at it; the pipe laid sets switchVehicle for the next frame's step), and
// several flags may be raised in one frame. A step limited to some levels is one whose every effect is
// behind a test of the level; the others run on every level, because their flags are raised by parts of
// the site that are not tied to a level (a step may still do nothing outside its levels).
constexpr std::uint32_t Levels(std::initializer_list<int> levels) {
    std::uint32_t bits = 0;
    for (int l : levels) bits |= 1u << l;
    return bits;
}

const PracticeLevelScript::FrameStep PracticeLevelScript::kFrameSteps[] = {
    {kAnyLevel, &PracticeLevelScript::RouteComplete},
    {kAnyLevel, &PracticeLevelScript::ApproachFirstBay},
    {kAnyLevel, &PracticeLevelScript::ResetPopUp},
    {kAnyLevel, &PracticeLevelScript::ParkedNoseIn},
    {kAnyLevel, &PracticeLevelScript::ReversedIn},
    {Levels({0}), &PracticeLevelScript::LightTask},
    {Levels({0, 3}), &PracticeLevelScript::StageComplete},
    {Levels({2, 5}), &PracticeLevelScript::AtDealerOrStore},
    {kAnyLevel, &PracticeLevelScript::MachineBoughtOrPipeLaid},
    {kAnyLevel, &PracticeLevelScript::BoughtMachineEntered},
    {kAnyLevel, &PracticeLevelScript::PipeHooked},
    {kAnyLevel, &PracticeLevelScript::PipeInTrench},
    {Levels({4}), &PracticeLevelScript::OtherVehicleEntered},
    {kAnyLevel, &PracticeLevelScript::PipeLoadBought},
    {kAnyLevel, &PracticeLevelScript::CraneLoaded},
};

void PracticeLevelScript::OnFrame() {
    // The controller and its UI are read before any step, so a missing one stops the whole frame's steps.
    GamePlayController& g = G();
    const FrameContext at{g, *g.ui, g.levelNo};
    const bool numbered = at.level >= 0 && at.level < 32;
    for (const FrameStep& step : kFrameSteps)
        if (step.levels == kAnyLevel || (numbered && (step.levels >> at.level) & 1u)) (this->*step.run)(at);
}

// The last waypoint of the route was collected: the first bay opens and its marker shows.
void PracticeLevelScript::RouteComplete(const FrameContext&) {
    if (wayPointCollector >= totalWayPoints) {
        parkingObj[0]->Show();
        mission::EnableMarker(parkingPoint[0]->gameObject());
        wayPointCollector = 0;
    }
}

// Approaching the first bay, once: level 1 holds the vehicle for the next instruction when far from it,
// level 0 asks for the reset pop-up when close. Every level reads the bay and the distance (as a bay that is
// missing stops the frame's steps on every level).
void PracticeLevelScript::ApproachFirstBay(const FrameContext& at) {
    if (parkingObj[0]->shown() && !once) {
        float distance = Distance(at.g.vehicle[0]->transform().position(), parkingObj[0]->transform().position());
        if (at.level == 1 && distance >= 830) {
            SetHeading(1);
            SetBody(1, 1);
            mission::Hold(*at.g.vehicle[0]);
            StartPopUp(1.5);
            once = true;
        } else if (at.level == 0 && distance < 45) {
            resetPopUp = true;
            once = true;
        }
    }
}

// Right after the approach, so level 0's request shows in the same frame.
void PracticeLevelScript::ResetPopUp(const FrameContext&) {
    if (resetPopUp) {
        InstructionStep(1, 1, 3, 1.5);
        resetPopUp = false;
    }
}

// Parked nose-in: a task done on every level; what opens next depends on the level.
void PracticeLevelScript::ParkedNoseIn(const FrameContext& at) {
    if (!parked) return;
    log::Info("parkked");
    taskCount += 1;
    parkingObj[0]->Hide();
    switch (at.level) {
        case 0:
            parkingObj[0]->Hide();
            parkingObj[1]->Show();
            mission::EnableMarker(parkingPoint[1]->gameObject());
            InstructionStep(0, 2, 3, 1.5);
            break;
        case 1: {
            SetHeading(2);
            SetBody(2, 4);
            ShowFlyOver();
            float distance = FlyOverDistance();
            log::Info("camera distance: {}", distance);
            if (distance >= 85) StartPopUp(1.5);
            break;
        }
        case 3:
            parkingObj[1]->Show();
            mission::EnableMarker(parkingPoint[1]->gameObject());
            InstructionStep(1, 1, 2, 2);
            break;
        case 5:
            MoveTo(*at.g.vehicle[0], *backHoePositionOnConstructionSite);
            break;
        default:
            break;
    }
    at.ui.parkingImage->gameObject().Hide();
    parked = false;
}

// Reversed into the second bay: after the nose-in step, so a frame that sees both counts them in order.
void PracticeLevelScript::ReversedIn(const FrameContext& at) {
    if (!reversed) return;
    switch (at.level) {
        case 0:
            at.ui.taskCompletedObj->Show();
            at.g.map->Hide();
            taskCount += 1;
            InstructionStep(2, 3, 2, 5.5);
            startTutorial = true;
            turnOnLightInstruction = false;
            break;
        case 1:
        case 2:
            at.ui.taskCompletedObj->Show();
            at.g.map->Hide();
            taskCount += 1;
            InstructionStep(2, 3, 2, 2.5);
            turnOnLightInstruction = false;
            parkingObj[1]->Hide();
            break;
        case 3: {
            log::Info("reversing");
            InstructionStep(2, 2, 2, 1.5);
            parkingObj[2]->Show();
            at.ui.vehicleSwitchControlButton[2]->gameObject().Show();
            VehicleEquipments& eq = at.g.EquipmentsOf(1);
            eq.vehicleObj[1]->transform().SetParent(&eq.vehicleObj[0]->transform(), true);
            parkingObj[1]->Hide();
            mission::Hold(*at.g.vehicle[1]);
            break;
        }
        default:
            break;
    }
    reversed = false;
}

// Level 0's light task: the OK of the tutorial pop-up raises it; it opens once three tasks are counted.
void PracticeLevelScript::LightTask(const FrameContext& at) {
    if (turnLightOnPanel && taskCount == 3) {
        taskCount += 1;
        // The camera hint has had its turn: the light task is the instruction now.
        at.ui.switchCameraInstructionPanel->Hide();
        at.ui.turnOnLightPanel->Show();
        turnLightOnPanel = false;
    }
}

// The stage is complete and waits for OK: the pop-up is asked for every frame until then (the flag is
// cleared by the OK button, not here).
void PracticeLevelScript::StageComplete(const FrameContext& at) {
    if (!completed) return;
    if (at.level == 0) {
        InstructionStep(3, 4, 3, 1.5);
    } else {
        SetHeading(4);
        SetBody(4, 1);
        StartPopUp(1.5);
    }
}

// At the vehicle dealer (level 2) or the material store (level 5): the fly-over plays and the instruction
// waits until the camera has come back and the bars are full.
void PracticeLevelScript::AtDealerOrStore(const FrameContext& at) {
    if (!enteredVehicleDealer) return;
    if (at.level == 5) {
        at.ui.locationText->SetText("Bulding Material");
        at.ui.vechicleDealerLocationTextObj->Show();
    }
    ShowFlyOver();
    SetHeading(1);
    SetBody(1, at.level == 5 ? 3 : 2);
    float distance = FlyOverDistance();
    log::Info("camera distance: {}", distance);
    StartTaskComplete(2.5);
    if (distance >= 200) {
        log::Info("here camera");
        if (mission::BarsFull(at.ui)) {
            StartPopUp(4.5);
            enteredVehicleDealer = false;
        }
    }
    if (at.level == 5) parkingPoint[0]->gameObject().Show();
}

// A machine was bought (level 2), or on level 4 the pipe was laid (the trench step below raises the flag, so
// this answers it a frame later); the flag is cleared on every level.
void PracticeLevelScript::MachineBoughtOrPipeLaid(const FrameContext& at) {
    if (!switchVehicle) return;
    if (at.level == 4) {
        InstructionStep(3, 3, 3, 2.5);
        at.ui.vehicleSwitchButton->Show();
    } else if (at.level == 2) {
        cameraOnPurchasingBackHoe->Show();
        at.ui.storeButton->Hide();
        InstructionStep(4, 4, 2, 3.5);
        at.ui.vehicleSwitchButton->Show();
    }
    switchVehicle = false;
}

// The bought machine was entered: the bars fill a step a frame, and when full the stage is complete.
void PracticeLevelScript::BoughtMachineEntered(const FrameContext& at) {
    if (!backHoeActivated) return;
    mission::BarStep(at.ui);
    if (mission::BarsFull(at.ui)) {
        mission::StageCompletedNotice(at.ui);
        SetHeading(5);
        SetBody(5, 3);
        completed = true;
        StartPopUp(4);
        backHoeActivated = false;
    }
}

// The bucket picked up the drain pipe.
void PracticeLevelScript::PipeHooked(const FrameContext& at) {
    if (!hooked) return;
    mission::BarStep(at.ui);
    if (mission::BarsFull(at.ui)) {
        InstructionStep(1, 1, 3, 1.5);
        hooked = false;
    }
}

// The pipe is in the trench: the next frame's machine step tells the player to switch vehicles.
void PracticeLevelScript::PipeInTrench(const FrameContext& at) {
    if (!unHooked) return;
    mission::BarStep(at.ui);
    if (mission::BarsFull(at.ui)) {
        InstructionStep(2, 2, 3, 1.5);
        switchVehicle = true;
        unHooked = false;
    }
}

// Level 4: the player got into another vehicle. The controller's flag is taken whether or not the bars are
// full yet, and the stage counts as complete from then on.
void PracticeLevelScript::OtherVehicleEntered(const FrameContext& at) {
    if (!at.g.vehicleActivated) return;
    mission::BarStep(at.ui);
    if (mission::BarsFull(at.ui)) {
        mission::StageCompletedNotice(at.ui);
        SetHeading(4);
        SetBody(4, 1);
        StartPopUp(1.5);
    }
    at.g.vehicleActivated = false;
    completed = true;
}

// A pipe load was bought: the crane's controls take over from the driving ones.
void PracticeLevelScript::PipeLoadBought(const FrameContext& at) {
    if (!pipePurchased) return;
    mission::BarStep(at.ui);
    if (mission::BarsFull(at.ui)) {
        if (at.ui.taskCompletedObj->shown()) at.ui.taskCompletedObj->Hide();
        InstructionStep(3, 3, 2, 1.5);
        at.ui.gameControls[2]->Show();
        at.ui.gameControls[0]->Hide();
        pipePurchased = false;
    }
}

// The crane put its load on the flatbed: like a vehicle entered, the stage is complete from then on.
void PracticeLevelScript::CraneLoaded(const FrameContext& at) {
    if (!loaded) return;
    mission::BarStep(at.ui);
    if (mission::BarsFull(at.ui)) {
        mission::StageCompletedNotice(at.ui);
        InstructionStep(4, 4, 2, 1.5);
        loaded = false;
    }
    at.g.vehicleActivated = false;
    completed = true;
}

void PracticeLevelScript::ShowFlyOver() {
    cameraAnim->gameObject().Show();
    // The object and its animator are switched separately, and the fly-over needs both on to play.
    cameraAnim->SetEnabled(true);
}

float PracticeLevelScript::FlyOverDistance() const {
    // Both links must be set in levels 1, 2 and 5, the ones that measure the fly-over.
    return Distance(cameraAnim->transform().position(), cameraLastPos->position());
}

REGISTER_COMPONENT(PracticeLevelScript, heading, instructionText, parkingPoint, parkingObj, parked, reversed,
                   resetPopUp, once, turnOnLightInstruction, turnLightOnPanel, startTutorial, completed,
                   enteredVehicleDealer, switchVehicle, backHoeActivated, hooked, unHooked, pipePurchased,
                   loaded, taskCount, time, wayPointCollector, wayPoints, totalWayPoints, startingPosition,
                   cameraAnim, cameraLastPos, backHoePositionOnConstructionSite, cameraOnPurchasingBackHoe);

}  // namespace gw
