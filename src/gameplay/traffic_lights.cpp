/*
 * Each frame starts routines that share no and switchLight: Switch shows a lamp after 2 seconds,
 * Check looks at the lamps after 3. Routines from many earlier frames are therefore waiting at the
 * same time.
 */
#include "gameplay/traffic_lights.h"

#include "platform/core/reflect.h"

namespace gw {

void TrafficLights::OnStart() {
    lightObjects[0]->Show();
}

void TrafficLights::OnAfterFrame() {
    if (no > lightObjects.count()) {
        no = -1;
        switchLight = false;
    } else {
        StartRoutine(Switch(no));
    }
    StartRoutine(Check());
}

// i is this routine's own copy, so later changes of no do not alter which lamp it shows.
Routine TrafficLights::Switch(int i) {
    if (switchLight) {
        no += 1;
        i += 1;
        switchLight = false;
    }
    co_await Wait(2);
    if (i > lightObjects.count()) {
        i = -1;
        switchLight = false;
    } else {
        for (int k = 0; k < lightObjects.count(); ++k) lightObjects[k]->SetShown(k == i);
    }
}

Routine TrafficLights::Check() {
    co_await Wait(3);
    if (no == 1) switchLight = true;
    if (lightObjects[2]->shown()) {
        no = -1;
        if (!switchLight) switchLight = true;
    }
}

REGISTER_COMPONENT(TrafficLights, lightObjects, no, switchLight);

}  // namespace gw
