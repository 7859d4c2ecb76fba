#include "equipment/vehicle_equipments.h"

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"

namespace gw {

void VehicleEquipments::ExtendSupports() {
    StopRetract();
    hydraulicSupportAnimatorController[0]->SetBool(kSupportParameter, true);
    hydraulicSupportAnimatorController[1]->SetBool(kSupportParameter, true);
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
    StopRetract();
    // Called outside a frame or on a hidden vehicle there is nothing to play: stop them at once.
    if (!isActiveAndEnabled()) {
        hydraulicSupportAnimatorController[0]->SetEnabled(false);
        hydraulicSupportAnimatorController[1]->SetEnabled(false);
        return;
    }
    retract_ = StartRoutine(StopWhenRetracted());
}

void VehicleEquipments::StopRetract() {
    if (retract_ != 0) StopRoutine(retract_);
    retract_ = 0;
}

Routine VehicleEquipments::StopWhenRetracted() {
    // The animators pick the retract clip at their next step; it has played once they report it finished.
    co_await NextFrame();
    co_await Until([this] {
        for (int i = 0; i < 2; ++i)
            if (Animator* a = hydraulicSupportAnimatorController[i].get(); a && a->enabled() && !a->finished())
                return false;
        return true;
    });
    retract_ = 0;
    for (int i = 0; i < 2; ++i)
        if (Animator* a = hydraulicSupportAnimatorController[i].get()) a->SetEnabled(false);
}

void VehicleEquipments::OnEnable() {
    // A vehicle hidden while its supports came up (its routines end) finishes the retract when shown again.
    if (retract_ == 0) return;
    retract_ = StartRoutine(StopWhenRetracted());
}

REGISTER_COMPONENT(VehicleEquipments, hydraulicSupportAnimatorController, vehicleCollider, vehicleObj);
REGISTER_METHODS(VehicleEquipments, FunctionMode, DeActiveFunctionMode);

}  // namespace gw
