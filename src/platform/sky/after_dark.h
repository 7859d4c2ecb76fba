#pragma once
// Shows its objects while the scene's sky is dark and hides them by day (a street lamp's bulb and its
// light): below `daylight` of the first shown sky the objects are shown. It looks when it starts and when
// a sky of its scene changes its daylight, not every frame: a town of lamps costs a frame nothing.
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

    // Called by a sky whose daylight changed, or that came or went: every enabled one of its scene looks again.
    static void SkyChanged(const SkyManager& sky);

    ~ShownAfterDark() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    void Apply();
    void Leave();
    std::size_t listed_ = 0;  // 1 + its index in the list of enabled ones; 0 when not listed
};

}  // namespace gw
