#pragma once
// The crane's hook probe: every physics step a ray straight down from under the hook. Passing over the
// pipe cargo hooks it (the lying pipe goes, a hanging one shows); passing over the flatbed lays the load
// there and reports the loading task. Each happens once; after the load is laid the probe stops.
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class CraneRayCast : public Behaviour {
public:
    Link<GameObject> rayCastPoint;
    bool startProcess = false;
    bool unHookCargo = false;

    void OnPhysicsStep() override;

private:
    // Compared only, never followed: the object the probe found at the last step.
    const GameObject* lastFound_ = nullptr;
};

}  // namespace gw
