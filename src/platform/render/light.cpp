/*
 * Registers the three light components and finds the sun: the first active, enabled Light in the
 * scene's order, or null without one.
 */
#include "platform/render/light.h"

#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

REGISTER_COMPONENT(Light, color, intensity);
REGISTER_COMPONENT(SpotLight, color, intensity, range, angle, tilt);
REGISTER_COMPONENT(PointLight, color, intensity, range);

Light* Light::Shown(const Scene& scene) {
    for (Light* l : scene.FindAll<Light>())
        if (l->isActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace gw
