#pragma once
// A coloured, optionally textured quad. sprite names a texture the renderer knows (see ui_sprites.h);
// without one the image is a plain rounded rectangle. Filled images show fillAmount of the quad.
#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/graphic.h"
#include "platform/ui/unit_float.h"

namespace gw {

enum class ImageType { Simple, Filled };
REGISTER_ENUM(ImageType, Simple, Filled)
enum class FillMethod { Horizontal, Vertical, Radial360 };
REGISTER_ENUM(FillMethod, Horizontal, Vertical, Radial360)

class Image : public Graphic {
public:
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;
    UnitFloat fillAmount = 1.0f;
    bool preserveAspect = false;

    // Sizes the rect to the sprite's pixel size; false (and nothing changes) when the sprite is unknown.
    bool SetNativeSize();
};

}  // namespace gw
