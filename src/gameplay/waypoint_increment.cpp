/*
 * Moves the route on when a collider tagged Vehicle enters: the mission's count rises, the next
 * waypoint appears with its marker, and this object is destroyed.
 */
#include "gameplay/waypoint_increment.h"

#include "gameplay/game_play_controller.h"
#include "gameplay/mission_hud.h"
#include "gameplay/practice_level_script.h"
#include "gameplay/ui_controller.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"

namespace gw {

void WaypointIncrement::OnStart() {
    trackGuideText->SetText(trackGuide);
}

void WaypointIncrement::OnTriggerEnter(Collider& other) {
    if (other.gameObject().tag() != "Vehicle") return;
    GamePlayController& g = GamePlayController::instance();
    PracticeLevelScript& m = g.currentMission();
    mission::RemoveMarker(gameObject());
    // Raised before the lookup, so the count is also the index of the next waypoint: passing
    // waypoint 0 makes it 1 and shows wayPoints[1].
    m.wayPointCollector += 1;
    if (showText) g.ui->textObj->Show();
    if (m.wayPointCollector < m.wayPoints.count()) {
        if (GameObject* next = m.wayPoints[m.wayPointCollector].get()) {
            next->Show();
            mission::EnableMarker(*next);
        }
    }
    if ((g.levelNo == 2 || g.levelNo == 5) && lastWayPoint) {
        m.enteredVehicleDealer = true;
        mission::Hold(*g.vehicle[0]);
    }
    // UIController sees this flag in its frame and hides the guidance text a second later.
    g.deactiveText = true;
    gameObject().scene().Destroy(&gameObject());
}

REGISTER_COMPONENT(WaypointIncrement, trackGuide, trackGuideText, showText, lastWayPoint);

}  // namespace gw
