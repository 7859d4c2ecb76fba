#pragma once
// Draws a glTF model (`model`: "models/<name>.glb" under the asset folder) at its object's world
// placement, tinted by `color` and lit and shadowed like the built-in shapes. Parts whose material is
// named after a renderer material ("metal", "concrete", ...) carry that texture, `tiling` metres a tile.
#include <string>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

class ModelRenderer : public Behaviour {
public:
    std::string model;
    Color color = Color::White();
    float tiling = 2;
    bool castShadows = true;
};

}  // namespace gw
