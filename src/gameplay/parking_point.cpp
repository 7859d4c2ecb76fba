/*
 * A trigger entry marks the bay as in progress and notes whether the nose or the tail came in.
 * From then on each frame fills the shared HUD image a little, and early in the fill a routine
 * holds the shown vehicles. Once the image is full the task bars are topped up, and when these are
 * full too, Finish raises parked or reversed on the current mission, whose own frame step carries
 * the level on. The bay then removes itself, so it serves one parking.
 */
#include "gameplay/parking_point.h"

#include "equipment/vehicle_equipments.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/mission_hud.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_controller.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

namespace {
GamePlayController& G() {
    return GamePlayController::instance();
}
}  // namespace

void ParkingPoint::OnTriggerEnter(Collider& other) {
    const std::string& tag = other.gameObject().tag();
    if (tag == "VehicleFront") {
        log::Info("vehiclefront");
        G().ui->parkingImage->gameObject().Show();
        process = true;
        front = true;
    }
    if (tag == "VehicleBack") {
        G().ui->parkingImage->gameObject().Show();
        process = true;
        back = true;
        // The tail case hides the map at once; for a nose entry Finish does it.
        G().map->Hide();
    }
}

void ParkingPoint::OnFrame() {
    if (!process) return;
    UIController& ui = *G().ui;
    Image& fill = *ui.parkingImage;
    // The step is per frame, not per second, so the time to fill follows the frame rate: from
    // empty it takes 143 frames, as 142 x 0.007 is 0.994.
    fill.fillAmount += 0.007f;
    // From empty, the first frame gives 0.007 and the second 0.014, so holding is first asked for
    // in the second frame.
    if (fill.fillAmount >= 0.01f && !stop) StartRoutine(StopRoutine());
    // Equality is enough because the image clamps at 1, and further additions leave it there while
    // the bars catch up.
    if (static_cast<float>(fill.fillAmount) != 1.0f) return;
    ui.taskCompletedText->SetText("Task Completed");
    // This runs in each frame with a full image: bars at 0.5 are full after one such frame, bars
    // at 0 after two.
    mission::AddToBars(ui, 0.5f);
    if (!mission::BarsFull(ui)) return;
    Finish();
}

void ParkingPoint::Finish() {
    GamePlayController& g = G();
    UIController& ui = *g.ui;
    PracticeLevelScript& m = g.currentMission();
    ui.parkingImage->gameObject().Hide();
    // If both nose and tail have entered, the front branch alone runs.
    if (front) {
        // The bay does not record which vehicle came in, so the collider is switched off on all of
        // them. The front case uses collider 0 and the back case collider 1.
        for (int i = 0; i < g.vehicle.count(); ++i) g.EquipmentsOf(i).vehicleCollider[0]->SetEnabled(false);
        m.parked = true;
        switch (g.levelNo) {
            case 0:
                ui.taskCompletedObj->Show();
                break;
            case 1:
                ui.taskCompletedObj->Show();
                m.completed = true;
                break;
            case 2:
            case 5:
                ui.storeButton->Show();
                break;
            case 3:
                ui.taskCompletedObj->Show();
                // Level 3 goes on with a second bay to reverse into, and collider 1 is the one the
                // back case deals with.
                g.EquipmentsOf(1).vehicleCollider[1]->gameObject().Show();
                break;
            default:
                break;
        }
        front = false;
    } else if (back) {
        // PracticeLevelScript::OnFrame reads this flag and clears it, after this call has finished
        // moving the vehicles.
        m.reversed = true;
        if (auto* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
        for (int i = 0; i < g.vehicle.count(); ++i) {
            g.EquipmentsOf(i).vehicleCollider[1]->SetEnabled(false);
            if (g.levelNo == 3) {
                Transform& site = *m.backHoePositionOnConstructionSite;
                g.vehicle[i]->transform().SetPosition(site.position());
                g.vehicle[i]->transform().SetRotation(site.rotation());
                // The camera is told to snap only when the vehicle it follows is the one that
                // jumped.
                if (g.followCamera && g.followCamera->target.get() == &g.vehicle[i]->transform())
                    g.followCamera->SnapNext();
            }
        }
        switch (g.levelNo) {
            case 0:
                ui.cameraButton->gameObject().Show();
                ui.switchCameraInstructionPanel->Show();
                break;
            case 3:
                log::Info("back");
                ui.parkingImage->fillAmount += 0.007f;
                mission::AddToBars(ui, 0.5f);
                if (mission::BarsFull(ui)) {
                    ui.taskCompletedText->SetText("Task Completed");
                    ui.taskCompletedObj->Show();
                }
                break;
            default:
                break;
        }
        back = false;
    }
    g.map->Hide();
    process = false;
    mission::RemoveMarker(gameObject());
    // During the half second before removal process is already false, so OnFrame returns at once
    // and running() reports the bay as finished.
    gameObject().scene().Destroy(&gameObject(), 0.5);
}

Routine ParkingPoint::StopRoutine() {
    // The short wait lets the vehicle roll a little further into the bay before it is frozen.
    co_await Wait(0.1);
    for (auto& link : G().vehicle) {
        VehicleController& v = *link;
        // Hidden vehicles are left as they are, and the held check makes a repeated call change
        // nothing.
        if (v.gameObject().shown() && !mission::IsHeld(v)) mission::Hold(v);
    }
    stop = true;
}

REGISTER_COMPONENT(ParkingPoint);

}  // namespace gw
