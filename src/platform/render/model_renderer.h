#pragma once
// Draws a glTF model (`model`: "models/<name>.glb" under the asset folder) at its object's world
// placement, lit and shadowed like the built-in shapes. Parts whose material is named "paint" take
// `color` (times their own); the others keep their modelled colour. Parts whose material is named after a
// renderer material ("metal", "concrete", ...) carry that texture, `tiling` metres a tile.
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
