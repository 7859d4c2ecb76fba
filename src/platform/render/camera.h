#pragma once
// A camera renders the scene from its object's placement, looking along its forward (+z) axis. Of the
// shown, enabled cameras the one with the highest depth is drawn (the first in scene order on a tie).
#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

class Scene;

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

class Camera : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color clearColor{0.49f, 0.69f, 0.89f, 1};
    float depth = 0;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units

    // The camera the renderer draws: shown, enabled, highest depth. Null when there is none.
    static Camera* Shown(const Scene& scene);
    static Camera* main();  // of the current scene

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix(float aspect) const;
    // Screen pixels have their origin at the bottom left (as the pointer does); z is the distance in front
    // of the camera (negative behind it).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Ray ScreenPointToRay(Vec2 screen) const;
};

}  // namespace gw
