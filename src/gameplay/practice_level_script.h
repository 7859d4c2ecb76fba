#pragma once
// A level's mission script. Other parts report progress by setting its flags and counters; the script's
// own set-up and per-frame step build on these.
#include <cstdint>

#include "platform/core/behaviour.h"

namespace gw {

class PracticeLevelScript : public Behaviour {
public:
    bool parked = false;
    bool reversed = false;
    bool completed = false;
    bool enteredVehicleDealer = false;
    bool switchVehicle = false;
    bool backHoeActivated = false;
    bool hooked = false;
    bool unHooked = false;
    bool pipePurchased = false;
    bool loaded = false;
    int32_t taskCount = 0;
};

}  // namespace gw
