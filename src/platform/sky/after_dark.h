#pragma once
// Shows its objects while the scene's sky is dark and hides them by day (a street lamp's bulb and its
// light): below `daylight` of the first shown sky the objects are shown.
#include "platform/core/array.h"
#include "platform/core/behaviour.h"
#include "platform/core/link.h"

namespace gw {

class SkyManager;

class ShownAfterDark : public Behaviour {
public:
    Array<Link<GameObject>> objects;
    float daylight = 0.35f;

    // The first shown, enabled sky of the scene, or null.
    static SkyManager* SceneSky(const GameObject& in);
    // The scene's sky is below this much daylight (false without a sky).
    static bool Dark(const GameObject& in, float below);

    void OnStart() override;
    void OnFrame() override;

private:
    void Apply();
};

}  // namespace gw
