/*
 * Moves player control between vehicles through the playerControl flag, which also answers
 * inside(); leaving clears it but keeps the engine running and the camera on its target.
 */
#include "platform/vehicle/vehicle_enter_exit.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

VehicleController* VehicleEnterExit::vehicle() const {
    return gameObject().GetComponent<VehicleController>();
}

bool VehicleEnterExit::inside() const {
    VehicleController* v = vehicle();
    return v && v->playerControl;
}

void VehicleEnterExit::EnterVehicle() {
    VehicleController* v = vehicle();
    if (!v) {
        log::Error("EnterVehicle: {} has no VehicleController", gameObject().path());
        return;
    }
    for (VehicleController* other : Vehicles())
        if (other != v && other->playerControl) {
            other->playerControl = false;
            // With the flag off, ReadInputs() takes only these stored values, and zeros make
            // Drive() treat the vehicle as idle and hold it on its parking brake.
            other->SetInputs(0, 0, 0);
        }
    v->playerControl = true;
    if (v->startEngineOnEnter) v->StartEngine();
    if (auto* cam = gameObject().scene().FindFirst<VehicleCamera>()) cam->SetTarget(&transform());
}

void VehicleEnterExit::ExitVehicle() {
    if (VehicleController* v = vehicle()) {
        v->playerControl = false;
        v->SetInputs(0, 0, 0);
    }
}

std::vector<VehicleController*> VehicleEnterExit::Vehicles() {
    Engine* e = Engine::TryGet();
    // VehicleController::All() drops disabled vehicles, so one left with its flag set would be
    // missed there and count as a second player vehicle once enabled again.
    return e ? e->scene().FindAll<VehicleController>(true) : std::vector<VehicleController*>{};
}

REGISTER_COMPONENT(VehicleEnterExit);
REGISTER_METHODS(VehicleEnterExit, EnterVehicle, ExitVehicle);

}  // namespace gw
