/*
 * Registers MeshRenderer and its five listed fields with the reflection system.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/reflect.h"

namespace gw {

REGISTER_COMPONENT(MeshRenderer, mesh, color, material, tiling, castShadows);

}  // namespace gw
