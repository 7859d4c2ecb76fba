/*
 * Runs a parking bay from the first trigger contact to its own removal. A tagged vehicle end
 * entering the trigger sets process and remembers which end came in; from then on each frame
 * places the fill bar, checks that the body stands in the lines and advances the HUD image. A full
 * image feeds the task bars, and once those are full Finish raises parked or reversed on the
 * current mission, whose own frame steps react to the flag. The delayed routine holds the vehicles
 * meanwhile, so the body stays put while the fill runs on.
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
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

namespace gw {

namespace {
GamePlayController& G() {
    return GamePlayController::instance();
}
}  // namespace

bool ParkingPoint::Holds(const VehicleController& vehicle) const {
    Vec2 size = lines;
    if (size.x <= 0 || size.y <= 0)
        if (const auto* box = gameObject().GetComponent<BoxCollider>()) size = {box->size.x, box->size.z};
    // Half extents, since corners are measured from the bay's centre: a 3 m wide bay with the
    // default margin allows 1.7 m to either side.
    const float hw = size.x * 0.5f + lineMargin, hl = size.y * 0.5f + lineMargin;
    const Transform& bay = transform();
    // Lined up: the vehicle's axis against the bay's, nose-in or tail-in alike.
    Vec3 f = bay.InverseTransformDirection(vehicle.transform().forward());
    const float off = std::fabs(std::atan2(f.x, f.z) * kRad2Deg);
    // An axis 170 degrees off is a tail-in vehicle only 10 degrees out of line, so the smaller of
    // the two angles is compared.
    if (std::min(off, 180.0f - off) > headingTolerance) return false;
    int boxes = 0;
    for (const BoxCollider* b : vehicle.gameObject().GetComponents<BoxCollider>()) {
        if (b->isTrigger) continue;
        ++boxes;
        const Transform& t = b->transform();
        for (float sx : {-0.5f, 0.5f})
            for (float sz : {-0.5f, 0.5f}) {
                // Corners pass through world space into the bay's frame, so the test works for any
                // rotation of bay or vehicle. Height plays no part: only x and z are compared.
                Vec3 corner = t.TransformPoint(b->center + Vec3{b->size.x * sx, 0, b->size.z * sz});
                Vec3 local = bay.InverseTransformPoint(corner);
                if (std::fabs(local.x) > hw || std::fabs(local.z) > hl) return false;
            }
    }
    // A vehicle without solid boxes has shown no corner to be inside, so it doesn't count as
    // parked.
    return boxes > 0;
}

void ParkingPoint::PlaceFillBar() {
    Image* fill = G().ui->parkingImage.get();
    const Camera* cam = Camera::main();
    if (!fill || !cam) return;
    auto* rect = fill->gameObject().GetComponent<RectTransform>();
    const Canvas* canvas = fill->gameObject().GetComponentInParent<Canvas>();
    if (!rect || !canvas) return;
    Vec2 size = lines;
    if (size.x <= 0 || size.y <= 0)
        if (const auto* box = gameObject().GetComponent<BoxCollider>()) size = {box->size.x, box->size.z};
    // Over the bay's end the camera looks towards, as a board standing there: beyond the vehicle and above
    // its cab, so the bar never lies across it.
    Vec3 best{};
    // Starting from zero depth drops an end behind the camera; of the ends in front, the deeper
    // one wins.
    float bestDepth = 0;
    for (float end : {-0.5f, 0.5f}) {
        Vec3 p = transform().TransformPoint({0, 0, size.y * end});
        p.y += 4.0f;
        Vec3 s = cam->WorldToScreenPoint(p);
        if (s.z > bestDepth) best = s, bestDepth = s.z;
    }
    // Neither end is in front of the camera, so the bar keeps its last position.
    if (bestDepth <= 0) return;
    const float k = std::max(canvas->scaleFactor(), 1e-3f);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Clamping keeps the bar on screen: at 1920 pixels wide, x stays within 384 to 1536. The next
    // line measures from the screen's centre and divides by the canvas scale, so x = 1536 at scale
    // 2 gives 288.
    const float x = std::clamp(best.x, w * 0.2f, w * 0.8f), y = std::clamp(best.y, h * 0.25f, h * 0.8f);
    rect->anchoredPosition = {(x - w * 0.5f) / k, (y - h * 0.5f) / k};
}

void ParkingPoint::OnTriggerEnter(Collider& other) {
    const std::string& tag = other.gameObject().tag();
    if (tag == "VehicleFront" || tag == "VehicleBack")
        if (auto* v = other.gameObject().GetComponentInParent<VehicleController>()) parker_ = v;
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
        G().map->Hide();
    }
}

void ParkingPoint::OnFrame() {
    if (!process) return;
    // Placed before the body check, so the bar follows the view even while the fill is paused.
    PlaceFillBar();
    // The fill runs only while the body stands in the lines, lined up; a bay entered by something that is
    // no vehicle's end fills as before.
    if (const VehicleController* v = parker_.get(); v && !Holds(*v)) return;
    UIController& ui = *G().ui;
    Image& fill = *ui.parkingImage;
    // The step is per frame, not per second: an empty image needs about 143 frames.
    fill.fillAmount += 0.007f;
    if (fill.fillAmount >= 0.01f && !stop) StartRoutine(StopRoutine());
    // The exact comparison works because the image clamps its fill to 1.
    if (static_cast<float>(fill.fillAmount) != 1.0f) return;
    ui.taskCompletedText->SetText("Task Completed");
    // Runs again each frame until the bars are full; from empty bars that takes two frames of 0.5.
    mission::AddToBars(ui, 0.5f);
    if (!mission::BarsFull(ui)) return;
    Finish();
}

void ParkingPoint::Finish() {
    GamePlayController& g = G();
    UIController& ui = *g.ui;
    PracticeLevelScript& m = g.currentMission();
    ui.parkingImage->gameObject().Hide();
    // The nose takes precedence: if both ends touched the trigger, only the nose-in branch runs.
    if (front) {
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
                g.EquipmentsOf(1).vehicleCollider[1]->gameObject().Show();
                break;
            default:
                break;
        }
        front = false;
    } else if (back) {
        m.reversed = true;
        // The object lives on for another half second, so its box is switched off here already.
        if (auto* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
        for (int i = 0; i < g.vehicle.count(); ++i) {
            g.EquipmentsOf(i).vehicleCollider[1]->SetEnabled(false);
            if (g.levelNo == 3) {
                Transform& site = *m.backHoePositionOnConstructionSite;
                g.vehicle[i]->transform().SetPosition(site.position());
                g.vehicle[i]->transform().SetRotation(site.rotation());
                // Only a camera following the moved vehicle has to jump along with it.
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
    // Stops OnFrame from finishing the bay a second time before the delayed destruction.
    process = false;
    mission::RemoveMarker(gameObject());
    gameObject().scene().Destroy(&gameObject(), 0.5);
}

Routine ParkingPoint::StopRoutine() {
    co_await Wait(0.1);
    for (auto& link : G().vehicle) {
        VehicleController& v = *link;
        // Skipping held vehicles lets the routine run more than once without holding one again.
        if (v.gameObject().shown() && !mission::IsHeld(v)) mission::Hold(v);
    }
    stop = true;
}

REGISTER_COMPONENT(ParkingPoint, lines, headingTolerance, lineMargin);

}  // namespace gw
