#pragma once
// While the machine's work sticks are on screen the follow camera stands higher and looks down over the
// machine, so the bucket or the hook and what it works on are in view; the driving view comes back with
// the driving controls.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class VehicleCamera;

class WorkView : public Behaviour {
public:
    Link<VehicleCamera> camera;
    Array<Link<GameObject>> workControls;  // any of them shown: the work view
    float distance = 7.5f;
    float height = 10.5f;
    float lookHeight = 0.5f;

    void OnFrame() override;
    bool working() const { return applied_; }

private:
    bool applied_ = false;
    float drivingDistance_ = 0, drivingHeight_ = 0, drivingLookHeight_ = 0;
};

}  // namespace gw
