/*
 * This drives a training level as a set of flags polled once per frame. OnCreate and OnStart
 * choose the vehicle, texts, bays and buttons for the level number; after that OnFrame looks for
 * raised flags, such as the ones ParkingPoint sets, and moves the level on. Most steps write the
 * heading and body text at once and start a routine that opens the pop-up after a delay. The two
 * task bars on the HUD are the shared measure of progress, and several steps keep their flag
 * raised until the bars are full.
 */
#include "gameplay/practice_level_script.h"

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

// The order of the steps matters. A flag raised for a later step is handled in the same frame, as
// resetPopUp from step 2 is in step 3; one raised for an earlier step waits for the next frame, as
// switchVehicle from step 12 does for step 9.
void PracticeLevelScript::OnFrame() {
    GamePlayController& g = G();
    UIController& ui = *g.ui;
    const int level = g.levelNo;

    // 1. Route complete.
    if (wayPointCollector >= totalWayPoints) {
        parkingObj[0]->Show();
        mission::EnableMarker(parkingPoint[0]->gameObject());
        // Resetting the counter keeps this step from running again in the next frame. A total of 0
        // would make its test true in each frame.
        wayPointCollector = 0;
    }
    // 2. Approaching the first bay.
    if (parkingObj[0]->shown() && !once) {
        float distance =
            Distance(g.vehicle[0]->transform().position(), parkingObj[0]->transform().position());
        // The two levels test opposite ends. Level 1 reacts when vehicle 0 is still at least 830
        // away and holds it until PopUpRoutine releases it; level 0 reacts when it is near, at
        // 44.9 but not at 45. The once flag limits either to a single pop-up.
        if (level == 1 && distance >= 830) {
            SetHeading(1);
            SetBody(1, 1);
            mission::Hold(*g.vehicle[0]);
            StartPopUp(1.5);
            once = true;
        } else if (level == 0 && distance < 45) {
            resetPopUp = true;
            once = true;
        }
    }
    // 3.
    if (resetPopUp) {
        InstructionStep(1, 1, 3, 1.5);
        resetPopUp = false;
    }
    // 4. Parked nose-in.
    if (parked) {
        log::Info("parkked");
        // Counted for every level, though only step 6 tests the number.
        taskCount += 1;
        parkingObj[0]->Hide();
        switch (level) {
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
                // The distance is measured once, because parked is cleared below: 85 or more
                // starts the pop-up, 84.9 does not.
                if (distance >= 85) StartPopUp(1.5);
                break;
            }
            case 3:
                parkingObj[1]->Show();
                mission::EnableMarker(parkingPoint[1]->gameObject());
                InstructionStep(1, 1, 2, 2);
                break;
            case 5:
                // Level 5 carries the vehicle straight to the construction site instead of opening
                // a pop-up.
                MoveTo(*g.vehicle[0], *backHoePositionOnConstructionSite);
                break;
            default:
                break;
        }
        ui.parkingImage->gameObject().Hide();
        parked = false;
    }
    // 5. Reversed in.
    if (reversed) {
        switch (level) {
            case 0:
                ui.taskCompletedObj->Show();
                g.map->Hide();
                taskCount += 1;
                // The long delay leaves the banner up for 5.5, as PopUpRoutine closes it when the
                // wait ends; levels 1 and 2 use 2.5.
                InstructionStep(2, 3, 2, 5.5);
                startTutorial = true;
                turnOnLightInstruction = false;
                break;
            case 1:
            case 2:
                ui.taskCompletedObj->Show();
                g.map->Hide();
                taskCount += 1;
                InstructionStep(2, 3, 2, 2.5);
                turnOnLightInstruction = false;
                parkingObj[1]->Hide();
                break;
            case 3: {
                log::Info("reversing");
                InstructionStep(2, 2, 2, 1.5);
                parkingObj[2]->Show();
                ui.vehicleSwitchControlButton[2]->gameObject().Show();
                VehicleEquipments& eq = g.EquipmentsOf(1);
                eq.vehicleObj[1]->transform().SetParent(&eq.vehicleObj[0]->transform(), true);
                parkingObj[1]->Hide();
                // ParkingPoint::Finish has already put the vehicles on the construction site, so
                // this holds the machine at its working place.
                mission::Hold(*g.vehicle[1]);
                break;
            }
            default:
                break;
        }
        reversed = false;
    }
    // 6. Level 0's light task.
    if (turnLightOnPanel && taskCount == 3 && level == 0) {
        taskCount += 1;
        // The camera hint has had its turn: the light task is the instruction now.
        ui.switchCameraInstructionPanel->Hide();
        ui.turnOnLightPanel->Show();
        turnLightOnPanel = false;
    }
    // 7. Stage complete, waiting for OK.
    if (completed) {
        if (level == 0) {
            InstructionStep(3, 4, 3, 1.5);
        } else if (level == 3) {
            SetHeading(4);
            SetBody(4, 1);
            StartPopUp(1.5);
        }
    }
    // 8. At the dealer or the material store.
    if (enteredVehicleDealer && (level == 2 || level == 5)) {
        // Level 5 names the place it has reached; TaskCompleteRoutine hides that label again after
        // its delay.
        if (level == 5) {
            ui.locationText->SetText("Bulding Material");
            ui.vechicleDealerLocationTextObj->Show();
        }
        ShowFlyOver();
        SetHeading(1);
        SetBody(1, level == 5 ? 3 : 2);
        float distance = FlyOverDistance();
        log::Info("camera distance: {}", distance);
        StartTaskComplete(2.5);
        // The flag is cleared only when the fly-over camera is at least 200 from its end point and
        // the bars are full. Until then the whole step runs again in the next frame, and the bars
        // fill through TaskCompleteRoutine.
        if (distance >= 200) {
            log::Info("here camera");
            if (mission::BarsFull(ui)) {
                StartPopUp(4.5);
                enteredVehicleDealer = false;
            }
        }
        // This is the bay whose parking step 4 answers by moving vehicle 0 to the site.
        if (level == 5) parkingPoint[0]->gameObject().Show();
    }
    // 9. A machine was bought, or the pipe was laid.
    if (switchVehicle) {
        if (level == 4) {
            InstructionStep(3, 3, 3, 2.5);
            ui.vehicleSwitchButton->Show();
        } else if (level == 2) {
            // This view lasts for the 3.5 of the delay, since PopUpRoutine hides the camera before
            // it opens the pop-up.
            cameraOnPurchasingBackHoe->Show();
            ui.storeButton->Hide();
            InstructionStep(4, 4, 2, 3.5);
            ui.vehicleSwitchButton->Show();
        }
        switchVehicle = false;
    }
    // 10. The bought machine was entered.
    if (backHoeActivated) {
        // The flag stays raised until the bars are full, so the step may take two frames: from 0
        // the first gives 0.5 and the second 1. From 0.5 one frame is enough. Steps 11, 12 and 14
        // work the same way.
        mission::BarStep(ui);
        if (mission::BarsFull(ui)) {
            mission::StageCompletedNotice(ui);
            SetHeading(5);
            SetBody(5, 3);
            completed = true;
            StartPopUp(4);
            backHoeActivated = false;
        }
    }
    // 11. The bucket picked up the drain pipe.
    if (hooked) {
        mission::BarStep(ui);
        if (mission::BarsFull(ui)) {
            InstructionStep(1, 1, 3, 1.5);
            hooked = false;
        }
    }
    // 12. The pipe is in the trench.
    if (unHooked) {
        mission::BarStep(ui);
        if (mission::BarsFull(ui)) {
            InstructionStep(2, 2, 3, 1.5);
            // Step 9 has already been passed in this frame, so it picks this up in the next one.
            switchVehicle = true;
            unHooked = false;
        }
    }
    // 13. Level 4: the player got into another vehicle.
    if (level == 4 && g.vehicleActivated) {
        mission::BarStep(ui);
        if (mission::BarsFull(ui)) {
            mission::StageCompletedNotice(ui);
            SetHeading(4);
            SetBody(4, 1);
            StartPopUp(1.5);
        }
        // Unlike the flags of steps 10 to 12, this one is cleared after a single pass. One
        // activation therefore adds 0.5 once, and the notice appears if the bars stood at 0.5 or
        // more.
        g.vehicleActivated = false;
        completed = true;
    }
    // 14. A pipe load was bought.
    if (pipePurchased) {
        mission::BarStep(ui);
        if (mission::BarsFull(ui)) {
            // The banner that BarStep may have just shown is closed at once here, not after the
            // pop-up delay.
            if (ui.taskCompletedObj->shown()) ui.taskCompletedObj->Hide();
            InstructionStep(3, 3, 2, 1.5);
            // The load is handled with another set of controls, so set 2 replaces set 0.
            ui.gameControls[2]->Show();
            ui.gameControls[0]->Hide();
            pipePurchased = false;
        }
    }
    // 15. The crane put its load on the flatbed.
    if (loaded) {
        mission::BarStep(ui);
        if (mission::BarsFull(ui)) {
            mission::StageCompletedNotice(ui);
            InstructionStep(4, 4, 2, 1.5);
            // Only loaded waits for full bars; the two assignments below run on each pass of this
            // step.
            loaded = false;
        }
        g.vehicleActivated = false;
        completed = true;
    }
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
