#pragma once
// The sun: a directional light shining along its object's forward axis. The first shown, enabled light of
// the scene lights it; without one the sun of RenderSettings does.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

class Scene;

class Light : public Behaviour {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;

    static Light* Shown(const Scene& scene);
};

}  // namespace gw
