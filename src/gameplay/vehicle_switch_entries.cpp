/*
 * Sets the buttons again on enabling and in every frame, so a vehicle shown meanwhile is picked
 * up. It stops at the shorter list and leaves pairs with an empty link alone.
 */
#include "gameplay/vehicle_switch_entries.h"

#include "gameplay/game_play_controller.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

void VehicleSwitchEntries::Refresh() {
    GamePlayController* g = GamePlayController::Registered();
    if (!g) return;
    for (int i = 0; i < buttons.count() && i < g->vehicle.count(); ++i)
        if (buttons[i] && g->vehicle[i])
            buttons[i]->SetShown(i < alwaysOffered || g->vehicle[i]->gameObject().shown());
}

REGISTER_COMPONENT(VehicleSwitchEntries, buttons, alwaysOffered);

}  // namespace gw
