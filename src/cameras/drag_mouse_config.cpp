/*
 * Copies a vehicle's orbit radius into the first DragMouseOrbit found in the scene; with none
 * there, the call does nothing.
 */
#include "cameras/drag_mouse_config.h"

#include "cameras/drag_mouse_orbit.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace gw {

void DragMouseConfig::SetDistance() {
    if (auto* orbit = gameObject().scene().FindFirst<DragMouseOrbit>()) orbit->distance = Distance;
}

REGISTER_COMPONENT(DragMouseConfig, Distance);
REGISTER_METHODS(DragMouseConfig, SetDistance);

}  // namespace gw
