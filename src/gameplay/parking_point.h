#pragma once
// A parking bay. The vehicle's nose or tail entering the bay's trigger fills the HUD's parking image; the
// vehicle is held once the fill has begun, and a full image reports the parking to the current mission.
#include "platform/core/behaviour.h"

namespace gw {

class ParkingPoint : public Behaviour {
public:
    void OnTriggerEnter(Collider& other) override;
    void OnFrame() override;

    bool running() const { return process; }

private:
    Routine StopRoutine();
    void Finish();

    bool process = false;
    bool front = false;
    bool back = false;
    bool stop = false;
};

}  // namespace gw
