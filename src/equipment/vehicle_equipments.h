#pragma once
// The equipment record of one vehicle: its two hydraulic supports, the colliders the parking bays switch
// off, and its equipment objects (on the crane truck: crane body, hanging pipe, loaded-state objects).
// Its own behaviour is the support switch of the function mode. Leaving it lets the supports' retract play
// to its end before their animators stop, so they are seen coming up.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/routine.h"

namespace gw {

class Animator;
class Collider;

class VehicleEquipments : public Behaviour {
public:
    Array<Link<Animator>> hydraulicSupportAnimatorController;
    Array<Link<Collider>> vehicleCollider;
    Array<Link<GameObject>> vehicleObj;

    static constexpr const char* kSupportParameter = "ActiveHydraulicSupport";

    void FunctionMode();
    void DeActiveFunctionMode();
    // The support steps of FunctionMode without its log line; the crane's support button uses them.
    void ExtendSupports();

    // Leaving function mode: the retract is still playing.
    bool retracting() const { return retract_ != 0; }

    void OnEnable() override;

private:
    Routine StopWhenRetracted();
    void StopRetract();
    RoutineId retract_ = 0;
};

}  // namespace gw
