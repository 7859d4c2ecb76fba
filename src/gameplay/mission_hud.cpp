/*
 * These helpers change the HUD and the vehicles directly and keep no state of their own. Task
 * progress lives in the fill of the two bar images: steps add the same amount to both, and callers
 * test the second one to learn whether a task is done. Whether a vehicle is held is likewise read
 * from its body's kinematic flag, so no separate record can drift from it.
 */
#include "gameplay/mission_hud.h"

#include "gameplay/ui_controller.h"
#include "platform/core/scene.h"
#include "platform/minimap/minimap_marker.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw::mission {

void AddToBars(UIController& ui, float amount) {
    ui.barImage[0]->fillAmount += amount;
    ui.barImage[1]->fillAmount += amount;
}

void BarStep(UIController& ui) {
    if (!ui.taskCompletedObj->shown()) ui.taskCompletedObj->Show();
    AddToBars(ui, 0.5f);
}

bool BarsFull(const UIController& ui) {
    // The exact comparison works because the images clamp at 1 and 0.5 has no rounding error: 0 +
    // 0.5 + 0.5 is exactly 1.
    return static_cast<float>(ui.barImage[1]->fillAmount) == 1.0f;
}

void StageCompletedNotice(UIController& ui) {
    // Hiding first turns the Show below into a real change from hidden to shown, even when the
    // banner was already up.
    if (ui.taskCompletedObj->shown()) ui.taskCompletedObj->Hide();
    ui.taskCompletedText->SetText("Stage Completed");
    ui.taskCompletedObj->Show();
}

namespace {
Rigidbody& BodyOf(const VehicleController& v) {
    Rigidbody* rb = v.body();
    // A vehicle without a body stops here with its path in the message, so the three callers need
    // no null check.
    if (!rb) throw MissingLink(v.gameObject().path() + " has no Rigidbody");
    return *rb;
}
}  // namespace

bool IsHeld(const VehicleController& v) {
    return BodyOf(v).isKinematic;
}

void Hold(VehicleController& v) {
    Rigidbody& rb = BodyOf(v);
    if (!rb.isKinematic) rb.SetKinematic(true);
}

void Release(VehicleController& v) {
    Rigidbody& rb = BodyOf(v);
    if (rb.isKinematic) rb.SetKinematic(false);
}

void EnableMarker(GameObject& object) {
    if (auto* marker = object.GetComponent<MinimapMarker>()) marker->SetEnabled(true);
}

void RemoveMarker(GameObject& object) {
    auto* marker = object.GetComponent<MinimapMarker>();
    if (!marker) return;
    // Only the drawn instance goes; the marker component stays on the object.
    if (GameObject* drawn = marker->markerInstance()) object.scene().Destroy(drawn);
}

}  // namespace gw::mission
