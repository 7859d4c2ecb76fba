/*
 * Rewrites both texts each frame from the player's vehicle. Without a vehicle they read 0 km/h and
 * D, and only a negative gear gives R.
 */
#include "gameplay/speed_readout.h"

#include <cmath>
#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

void SpeedReadout::OnFrame() {
    VehicleController* v = VehicleController::Player();
    if (Text* t = speedText.get()) t->SetText(std::to_string(v ? std::lround(v->speed()) : 0L) + " km/h");
    if (Text* t = gearText.get()) t->SetText(v && v->gear() < 0 ? "R" : "D");
}

REGISTER_COMPONENT(SpeedReadout, speedText, gearText);

}  // namespace gw
