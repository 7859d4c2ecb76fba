/*
 * Moves a pipe load from ground to hook to flatbed by swapping which objects are shown, driven by
 * what a downward ray meets. Two flags keep the stages in order: startProcess marks the load as
 * hooked, unHookCargo marks it as laid, and neither is cleared here.
 */
#include "gameplay/crane_ray_cast.h"

#include <limits>

#include "equipment/vehicle_equipments.h"
#include "gameplay/game_play_controller.h"
#include "gameplay/gameplay_rumble.h"
#include "gameplay/practice_level_script.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace gw {

void CraneRayCast::OnPhysicsStep() {
    GameObject& origin = *rayCastPoint;
    if (!origin.shown()) return;
    RaycastHit hit;
    if (!Physics::Raycast(origin.transform().position(), -Vec3::Up(), std::numeric_limits<float>::infinity(),
                          hit))
        return;
    GameObject& found = hit.collider->gameObject();
    log::Info("Found an object: {}", found.name());
    GamePlayController& g = GamePlayController::instance();
    if (found.CompareTag("PipeCargo") && !startProcess) {
        g.pipeObj[0]->Hide();
        g.EquipmentsOf(0).vehicleObj[1]->Show();
        // Without its tag the found object no longer matches the cargo test, in this step or later
        // ones.
        found.SetTag("Untagged");
        startProcess = true;
        Rumble(RumbleCue::PipeHooked);
    }
    // Only a hooked load can be laid: an empty hook over the bed loads nothing.
    if (found.CompareTag("FlatBed") && startProcess && !unHookCargo) {
        // Objects 1 and 3 give way to 2 and 4, so the hanging pipe disappears as the loaded state
        // appears.
        auto& objs = g.EquipmentsOf(0).vehicleObj;
        objs[1]->Hide();
        objs[2]->Show();
        objs[3]->Hide();
        objs[4]->Show();
        g.currentMission().loaded = true;
        unHookCargo = true;
        Rumble(RumbleCue::PipeLaid);
    }
}

REGISTER_COMPONENT(CraneRayCast, rayCastPoint, startProcess, unHookCargo);

}  // namespace gw
