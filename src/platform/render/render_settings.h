#pragma once
// Scene-wide lighting that the sky and time of day drive: ambient light, distance fog, the sky colour
// behind everything and the sun used when the scene has no Light.
#include <optional>

#include "platform/core/math.h"

namespace gw {

struct RenderSettings {
    Color ambient{0.38f, 0.40f, 0.45f, 1};
    // When set, replaces every camera's clear colour.
    std::optional<Color> skyColor;
    bool fog = false;
    Color fogColor{0.7f, 0.78f, 0.85f, 1};
    float fogStart = 150;  // linear fog, world units from the camera
    float fogEnd = 600;
    Vec3 sunDirection{0.3f, -0.8f, 0.5f};  // the way the light travels
    Color sunColor{1, 0.96f, 0.9f, 1};
    float sunIntensity = 1;

    static RenderSettings& Current();
    // Back to the defaults above (each scene starts from them unless its sky says otherwise).
    static void Reset();
};

}  // namespace gw
