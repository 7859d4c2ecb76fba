#pragma once
// Draws one of the built-in shapes with its object's world placement (the scale is the size), in a flat
// colour lit by the scene's light.
#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/render/primitive_mesh.h"

namespace gw {

class MeshRenderer : public Behaviour {
public:
    MeshKind mesh = MeshKind::Box;
    Color color = Color::White();
};

}  // namespace gw
