#pragma once
// A parking bay. The vehicle's nose or tail entering the bay's trigger starts the parking; the HUD's parking
// image then fills while the vehicle's body stands inside the bay's lines, lined up with them within
// headingTolerance (either way round); the vehicle is held once the fill has begun, and a full image reports
// the parking to the current mission. While it runs the fill bar stands on the bay's far end on screen.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"
#include "platform/core/math.h"

namespace gw {

class VehicleController;

class ParkingPoint : public Behaviour {
public:
    // The painted bay, width and length (metres, in this object's frame); zero: the trigger box's size.
    Vec2 lines{0, 0};
    float headingTolerance = 12;  // degrees between the vehicle's axis and the bay's
    float lineMargin = 0.2f;      // how far the body may stand over a line (about the paint's width)

    void OnTriggerEnter(Collider& other) override;
    void OnFrame() override;

    bool running() const { return process; }
    // The vehicle's body (its own solid boxes) inside the lines and lined up with them.
    bool Holds(const VehicleController& vehicle) const;
    VehicleController* parker() const { return parker_.get(); }

private:
    void PlaceFillBar();
    Link<VehicleController> parker_;
    Routine StopRoutine();
    void Finish();

    bool process = false;
    bool front = false;
    bool back = false;
    bool stop = false;
};

}  // namespace gw
