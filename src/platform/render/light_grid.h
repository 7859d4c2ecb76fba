#pragma once
// Many lights at a cost that scales: the ground around the camera is cut into square cells, and each cell
// lists the few lights that reach it, strongest first. A pixel walks only its cell's list, so what a pixel
// costs depends on how many lights overlap there, not on how many the scene has; the grid is filled on the
// CPU each frame (each light touches the cells within its range) and sent as one small texture.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace gw {

// One light as the lit pass reads it. A point light is a cone open all round (cosOuter below -1).
struct LightInstance {
    Vec3 position;
    Vec3 direction;  // unit
    Vec3 color;      // times intensity
    float cosOuter = -3, cosInner = -2, range = 0;
};
// Lights a frame draws at most (the nearest to the camera are kept); each cell keeps its kLightsPerCell
// strongest.
inline constexpr int kMaxLights = 255;
inline constexpr int kLightsPerCell = 8;

struct LightGrid {
    static constexpr int kCells = 64;          // per side
    static constexpr float kCellSize = 4.0f;   // metres: 256 m across
    Vec2 origin;                               // world x, z of the corner of cell (0, 0)
    // Per cell (row z, then column x), kLightsPerCell light numbers plus one, 0 ending the list.
    std::vector<std::uint8_t> cells;
    std::vector<float> scores;  // beside cells: how strongly each listed light reaches the cell
    int placed = 0;             // lights that reach at least one cell

    // Fills the grid around the camera, most of it ahead of where it looks, from lights already culled to
    // at most kMaxLights.
    void Build(const std::vector<LightInstance>& lights, Vec3 eye, Vec3 forward);
    // The list of the cell holding world point (x, z); null outside the grid.
    const std::uint8_t* At(float x, float z) const;
};

// The lights of a frame, shortened to kMaxLights: those nearest the eye stay.
void KeepNearestLights(std::vector<LightInstance>& lights, Vec3 eye);

}  // namespace gw
