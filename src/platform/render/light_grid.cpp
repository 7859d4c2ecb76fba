/*
 * Sorts lights into square cells on the ground, so that a world x and z leads straight to the few
 * strongest lights there. KeepNearestLights first trims the list to as many as a one-byte number
 * can name, Build lays the grid around the camera and fills it, and At reads one cell. The numbers
 * stored are positions in the vector given to Build, so that vector must keep its order for as
 * long as the grid is read.
 */
#include "platform/render/light_grid.h"

#include <algorithm>
#include <cmath>

namespace gw {

void KeepNearestLights(std::vector<LightInstance>& lights, Vec3 eye) {
    if (static_cast<int>(lights.size()) <= kMaxLights) return;
    // How far the light's reach starts from the eye: a long-range light further off may still light the view.
    auto near = [&](const LightInstance& l) { return Distance(l.position, eye) - l.range; };
    // Only splits the list, without sorting it, so the lights kept are in no set order. A light
    // 100 m off with range 60 counts as 40 and goes before one 50 m off with range 5, which counts
    // as 45.
    std::nth_element(lights.begin(), lights.begin() + kMaxLights, lights.end(),
                     [&](const LightInstance& a, const LightInstance& b) { return near(a) < near(b); });
    lights.resize(kMaxLights);
}

void LightGrid::Build(const std::vector<LightInstance>& lights, Vec3 eye, Vec3 forward) {
    constexpr float kSide = kCells * kCellSize;
    Vec3 ahead{forward.x, 0, forward.z};
    // Looking straight up or down gives no direction on the ground; the grid is then centred on
    // the eye.
    ahead = ahead.length() > 1e-3f ? ahead.normalized() : Vec3{};
    // A quarter of the grid behind the camera, the rest ahead; snapped to whole cells so lights do not
    // crawl from cell to cell as the camera moves.
    const float cx = eye.x + ahead.x * kSide * 0.25f, cz = eye.z + ahead.z * kSide * 0.25f;
    // With cx = 10, 10 / 4 - 32 = -29.5 rounds down to -30, so the grid runs from x = -120 to 136.
    origin = {std::floor(cx / kCellSize - kCells / 2) * kCellSize, std::floor(cz / kCellSize - kCells / 2) * kCellSize};
    cells.assign(static_cast<std::size_t>(kCells) * kCells * kLightsPerCell, 0);
    scores.assign(cells.size(), 0.0f);
    placed = 0;
    const int count = std::min(static_cast<int>(lights.size()), kMaxLights);
    for (int i = 0; i < count; ++i) {
        const LightInstance& l = lights[static_cast<std::size_t>(i)];
        // Written as "not greater than zero" so that a range that is not a number is skipped as
        // well.
        if (!(l.range > 0) || !std::isfinite(l.position.x) || !std::isfinite(l.position.z)) continue;
        const float strength = l.color.x + l.color.y + l.color.z;
        if (!(strength > 0)) continue;
        // In cell units from here on; origin.y holds a world z.
        const float lx = (l.position.x - origin.x) / kCellSize, lz = (l.position.z - origin.y) / kCellSize;
        const float r = l.range / kCellSize;
        const int x0 = std::max(0, static_cast<int>(std::floor(lx - r)));
        const int x1 = std::min(kCells - 1, static_cast<int>(std::floor(lx + r)));
        const int z0 = std::max(0, static_cast<int>(std::floor(lz - r)));
        const int z1 = std::min(kCells - 1, static_cast<int>(std::floor(lz + r)));
        bool any = false;
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                // Reaches the cell where its nearest point is within range.
                const float nx = std::clamp(lx, static_cast<float>(x), static_cast<float>(x + 1)) - lx;
                const float nz = std::clamp(lz, static_cast<float>(z), static_cast<float>(z + 1)) - lz;
                if (nx * nx + nz * nz > r * r) continue;
                const float dx = x + 0.5f - lx, dz = z + 0.5f - lz;
                // Measured to the cell's centre, which can lie out of range though a corner is
                // lit; the 0.05 keeps such a light listed, with a low score.
                const float score = strength * std::max(0.05f, 1 - std::sqrt(dx * dx + dz * dz) / r);
                const std::size_t base = (static_cast<std::size_t>(z) * kCells + x) * kLightsPerCell;
                // The list stays sorted strongest first; a full one drops its weakest.
                int at = kLightsPerCell;
                while (at > 0 && (cells[base + at - 1] == 0 || scores[base + at - 1] < score)) --at;
                if (at == kLightsPerCell) continue;
                for (int k = kLightsPerCell - 1; k > at; --k) {
                    cells[base + k] = cells[base + k - 1];
                    scores[base + k] = scores[base + k - 1];
                }
                // One is added because 0 marks a free slot; light 254, the last possible, is
                // stored as 255 and still fits the byte.
                cells[base + at] = static_cast<std::uint8_t>(i + 1);
                scores[base + at] = score;
                any = true;
            }
        placed += any ? 1 : 0;
    }
}

const std::uint8_t* LightGrid::At(float x, float z) const {
    const int cx = static_cast<int>(std::floor((x - origin.x) / kCellSize));
    const int cz = static_cast<int>(std::floor((z - origin.y) / kCellSize));
    if (cx < 0 || cz < 0 || cx >= kCells || cz >= kCells || cells.empty()) return nullptr;
    return &cells[(static_cast<std::size_t>(cz) * kCells + cx) * kLightsPerCell];
}

}  // namespace gw
