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
    // Once the load is laid there is nothing left to find.
    if (unHookCargo) return;
    GameObject& origin = *rayCastPoint;
    if (!origin.shown()) return;
    RaycastHit hit;
    if (!Physics::Raycast(origin.transform().position(), -Vec3::Up(), std::numeric_limits<float>::infinity(),
                          hit))
        return;
    GameObject& found = hit.collider->gameObject();
    // Named when the probe comes over something else, not at every step it stays over the same thing.
    if (&found != lastFound_) log::Info("Found an object: {}", found.name());
    lastFound_ = &found;
    GamePlayController& g = GamePlayController::instance();
    if (found.CompareTag("PipeCargo") && !startProcess) {
        g.pipeObj[0]->Hide();
        g.EquipmentsOf(0).vehicleObj[1]->Show();
        found.SetTag("Untagged");
        startProcess = true;
        Rumble(RumbleCue::PipeHooked);
    }
    // Only a hooked load can be laid: an empty hook over the bed loads nothing.
    if (found.CompareTag("FlatBed") && startProcess && !unHookCargo) {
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
