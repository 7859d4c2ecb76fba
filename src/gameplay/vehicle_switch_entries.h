#pragma once
// The vehicle-switch panel offers only vehicles that are in the scene: entry i of buttons is shown exactly
// while vehicle i of the controller is shown (a machine is shown once bought).
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class VehicleSwitchEntries : public Behaviour {
public:
    Array<Link<GameObject>> buttons;

    void OnEnable() override { Refresh(); }
    void OnFrame() override { Refresh(); }

private:
    void Refresh();
};

}  // namespace gw
