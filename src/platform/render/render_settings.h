#pragma once
// Scene-wide lighting that the sky and time of day drive: ambient light, distance fog, the sky colour
// behind everything and the sun used when the scene has no Light.
#include <optional>

#include "platform/core/math.h"

namespace gw {

// Low: drawn at full size in plain colours (no material textures), shadows as the
// casters flattened onto the ground, no anti-aliasing. High: material textures, a sun shadow map with soft
// edges, a 0.75 scale frame scaled up by an anti-aliasing pass (FXAA, cheap enough for software renderers).
enum class RenderQuality { Low, High };

struct RenderSettings {
    Color ambient{0.38f, 0.40f, 0.45f, 1};
    // When set, replaces every camera's clear colour; the sky is drawn as a gradient from horizonColor (or
    // a lighter skyColor) at the horizon to skyColor overhead, with the sun.
    std::optional<Color> skyColor;
    std::optional<Color> horizonColor;
    bool fog = false;
    Color fogColor{0.7f, 0.78f, 0.85f, 1};
    float fogStart = 150;  // linear fog, world units from the camera
    float fogEnd = 600;
    Vec3 sunDirection{0.3f, -0.8f, 0.5f};  // the way the light travels
    Color sunColor{1, 0.96f, 0.9f, 1};
    float sunIntensity = 1;

    static RenderSettings& Current();
    // The player's graphics quality: kept across scenes (Reset leaves it).
    static RenderQuality& Quality();
    // Back to the defaults above (each scene starts from them unless its sky says otherwise).
    static void Reset();
};

}  // namespace gw
