#pragma once
// A traffic light stepping through its lamps on timers: each frame starts a switch step for the lamp to
// show next and a check that decides when to move on.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class TrafficLights : public Behaviour {
public:
    Array<Link<GameObject>> lightObjects;
    int no = 0;
    bool switchLight = false;

    void OnStart() override;
    void OnAfterFrame() override;

private:
    Routine Switch(int i);
    Routine Check();
};

}  // namespace gw
