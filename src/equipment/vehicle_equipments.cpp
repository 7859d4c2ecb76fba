/*
 * Switches a vehicle's pair of hydraulic supports between extended and released by setting one
 * bool parameter on two animators and enabling or disabling them. Elements 0 and 1 are used
 * directly, so both animators must be assigned before either mode is called.
 */
#include "equipment/vehicle_equipments.h"

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"

namespace gw {

void VehicleEquipments::ExtendSupports() {
    hydraulicSupportAnimatorController[0]->SetBool(kSupportParameter, true);
    hydraulicSupportAnimatorController[1]->SetBool(kSupportParameter, true);
    // Enabled after the parameter is set, so the animators already hold the new value when they
    // begin to run.
    hydraulicSupportAnimatorController[0]->SetEnabled(true);
    hydraulicSupportAnimatorController[1]->SetEnabled(true);
}

void VehicleEquipments::FunctionMode() {
    ExtendSupports();
    // Read back from the first support for the log alone.
    bool raised = hydraulicSupportAnimatorController[0]->GetBool(kSupportParameter);
    log::Info(" support 0: {}", raised ? "True" : "False");
}

void VehicleEquipments::DeActiveFunctionMode() {
    hydraulicSupportAnimatorController[0]->SetBool(kSupportParameter, false);
    hydraulicSupportAnimatorController[1]->SetBool(kSupportParameter, false);
    hydraulicSupportAnimatorController[0]->SetEnabled(false);
    hydraulicSupportAnimatorController[1]->SetEnabled(false);
}

REGISTER_COMPONENT(VehicleEquipments, hydraulicSupportAnimatorController, vehicleCollider, vehicleObj);
REGISTER_METHODS(VehicleEquipments, FunctionMode, DeActiveFunctionMode);

}  // namespace gw
