#pragma once
// The vehicle-switch panel offers the missions' own vehicles always, and a bought machine only once it is
// in the scene: entry i of buttons is shown when i < alwaysOffered or while vehicle i is shown.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class VehicleSwitchEntries : public Behaviour {
public:
    Array<Link<GameObject>> buttons;
    int alwaysOffered = 2;

    void OnEnable() override { Refresh(); }
    void OnFrame() override { Refresh(); }

private:
    void Refresh();
};

}  // namespace gw
