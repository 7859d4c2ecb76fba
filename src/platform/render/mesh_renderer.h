#pragma once
// Draws one of the built-in shapes with its object's world placement (the scale is the size), in its
// colour lit by the scene's lights, optionally with a material texture (assets/textures/<material>.png)
// laid over it: one tile every `tiling` metres, fixed to the object so it does not slide as it moves.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"
#include "platform/render/primitive_mesh.h"

namespace gw {

class MeshRenderer : public Behaviour {
public:
    MeshKind mesh = MeshKind::Box;
    Color color = Color::White();
    std::string material;  // "grass", "dirt", "gravel", "asphalt", "concrete", "metal"; empty: plain colour
    float tiling = 4;
    bool castShadows = true;
};

}  // namespace gw
