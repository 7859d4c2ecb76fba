#pragma once
// Ground that can be dug and heaped: a grid of heights over its object's local x-z plane. Sample (0, 0)
// lies at the object's origin, `columns` samples run along +x and `rows` along +z, `cellSize` metres
// apart; heights are local y. Every grid square is two triangles split from its (+x, 0) corner to its
// (0, +z) corner, and the collider and the drawn mesh use that same split, so what is drawn is what
// machines stand on.
//
// Soil is moved only between interior samples (the border row stays where it was), so every change keeps
// its volume exactly: raising one interior sample by d adds d × cellSize² under the surface.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/math.h"

namespace gw {

class HeightField : public Behaviour {
public:
    int columns = 33;
    int rows = 33;
    float cellSize = 0.25f;
    float baseHeight = 0;  // where a fresh grid starts, flat
    // A fresh grid can stand as a bank: its border row at edgeHeight, rising in a straight slope over the
    // `skirt` metres inside its edge to baseHeight (no skirt: flat all over).
    float edgeHeight = 0;
    float skirt = 0;
    // Heights stay within these (the collider's fixed bounds, so it never has to be rebuilt).
    float lowest = -4;
    float highest = 4;

    void OnCreate() override;

    // Fresh at baseHeight (with its skirt) with the current columns × rows (at least 2 × 2, at most
    // 1025 × 1025).
    void Reset();
    bool ready() const { return !heights_.empty(); }
    int sampleColumns() const { return columns_; }
    int sampleRows() const { return rows_; }
    float cell() const { return cell_; }
    float Height(int i, int j) const { return heights_[Index(i, j)]; }
    // Kept within [lowest, highest]; counts as a change.
    void SetHeight(int i, int j, float h);
    const std::vector<float>& heights() const { return heights_; }
    bool Inside(int i, int j) const { return i >= 0 && j >= 0 && i < columns_ && j < rows_; }
    bool Interior(int i, int j) const { return i > 0 && j > 0 && i < columns_ - 1 && j < rows_ - 1; }

    // The surface height at local (x, z) on its triangles; nothing outside the grid.
    std::optional<float> SurfaceAt(float x, float z) const;
    // The local surface normal at a sample (from its neighbours).
    Vec3 NormalAt(int i, int j) const;
    // The soil between the surface and the plane y = level, in local cubic metres (negative below it).
    double VolumeAbove(float level) const;
    // The height a sample had when the grid was made fresh (Reset), and the soil added since (negative:
    // taken away), in local cubic metres.
    float FreshHeight(int i, int j) const { return fresh_[Index(i, j)]; }
    double VolumeAdded() const;
    // World point to local grid coordinates and back.
    Vec3 ToLocal(Vec3 world) const { return transform().InverseTransformPoint(world); }

    // Takes up to `volume` m³ from a bowl of `radius` round local (x, z), deepest in the middle, never
    // below `floor`; returns what it took.
    double Dig(float x, float z, float radius, double volume, float floor);
    // Drops `volume` m³ on local (x, z) over a small disc; returns what was placed (short only where the
    // grid's top bound stops it). Settle() then lets it run down.
    double Deposit(float x, float z, float radius, double volume);
    // One pass of soil sliding down wherever a slope is steeper than `reposeDeg`: each step of too-steep
    // slope gives half its excess to the lower side. Only the samples changed since the last pass and
    // their neighbours are looked at, so a settled field costs nothing. Returns the largest height moved
    // (0 once settled).
    float Settle(float reposeDeg);
    bool settled() const { return unsettled_.empty(); }

    // Every change bumps the revision; the changed samples since ClearChanged() lie in [i0, i1] × [j0, j1].
    struct Region {
        int i0 = 0, j0 = 0, i1 = -1, j1 = -1;
        bool empty() const { return i1 < i0 || j1 < j0; }
    };
    std::uint64_t revision() const { return revision_; }
    Region changed() const { return changed_; }
    void ClearChanged() { changed_ = {}; }

private:
    std::size_t Index(int i, int j) const {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(i);
    }
    void Touch(int i, int j);
    double Weighted(const std::vector<float>& h, float level) const;
    std::vector<float> heights_;
    std::vector<float> fresh_;
    int columns_ = 0, rows_ = 0;
    float cell_ = 0.25f;
    std::uint64_t revision_ = 0;
    Region changed_;
    Region unsettled_;  // changed since the last Settle pass
};

}  // namespace gw
