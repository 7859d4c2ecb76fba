#pragma once
// Small steps the mission script, the parking bays and the HUD share: the task bars, the task-complete
// banner, holding vehicles and the minimap markers of bays and waypoints.
#include "platform/core/game_object.h"

namespace gw {

class UIController;
class VehicleController;

namespace mission {

// Adds to the fill of both task bars (the images clamp to 0..1).
void AddToBars(UIController& ui, float amount);
// Shows the task-complete banner if hidden and adds 0.5 to both bars.
void BarStep(UIController& ui);
// The second bar is exactly full.
bool BarsFull(const UIController& ui);
// "Stage Completed" on a freshly shown banner.
void StageCompletedNotice(UIController& ui);

bool IsHeld(const VehicleController& v);
// Holding makes the vehicle's body kinematic, so it stays where it is; releasing undoes that.
void Hold(VehicleController& v);
void Release(VehicleController& v);

// Enables the minimap marker on this object, if it has one.
void EnableMarker(GameObject& object);
// Removes the drawn instance of this object's minimap marker, if there is one.
void RemoveMarker(GameObject& object);

}  // namespace mission
}  // namespace gw
