#pragma once
// Getting in and out of a vehicle. Entering gives the player this vehicle (every other one is left), starts
// its engine and points the follow camera at it; the dashboard then works on it.
#include <vector>

#include "platform/core/behaviour.h"

namespace gw {

class VehicleController;

class VehicleEnterExit : public Behaviour {
public:
    void EnterVehicle();
    void ExitVehicle();
    bool inside() const;
    VehicleController* vehicle() const;

    // The scene's vehicles, in scene order (hidden ones included).
    static std::vector<VehicleController*> Vehicles();
};

}  // namespace gw
