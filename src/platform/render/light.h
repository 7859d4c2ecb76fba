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

// A cone of light along its object's forward axis (a vehicle's headlight): lights what is in front of it
// within range while its object is shown.
class SpotLight : public Behaviour {
public:
    Color color{1, 0.95f, 0.8f, 1};
    float intensity = 3;
    float range = 35;  // metres; the light fades out towards it
    float angle = 50;  // full cone, degrees
    float tilt = 7;    // aimed this far below the object's forward axis, degrees
};

// Light all round its object's position (a street lamp's bulb): lights what is within range while its
// object is shown. Scenes may hold many; each surface takes those nearest it.
class PointLight : public Behaviour {
public:
    Color color{1, 0.82f, 0.55f, 1};
    float intensity = 2;
    float range = 18;  // metres; the light fades out towards it
};

}  // namespace gw
