/*
 * Holds a grid of heights that can be dug, heaped up and left to slide, and answers for its
 * surface, normals and volume. Reset builds the grid from the public settings. Edits then write
 * heights_ and report each sample through Touch, which widens the changed and unsettled regions
 * and bumps the revision. Settle consumes the unsettled region and refills it with whatever it
 * moves, so it is meant to be called repeatedly. Dig, Deposit and Settle leave the outermost
 * samples alone, which keeps their volume sums simple.
 */
#include "platform/core/height_field.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace gw {

namespace {
constexpr int kMaxSamples = 1025;
}

void HeightField::OnCreate() {
    // A grid that was already built, perhaps with edits in it, is kept.
    if (!ready()) Reset();
}

void HeightField::Reset() {
    // Two samples per axis are the least that enclose a square, and later code divides by
    // distances between samples.
    const int c = std::clamp(columns, 2, kMaxSamples), r = std::clamp(rows, 2, kMaxSamples);
    if (c != columns || r != rows)
        log::Error("Height field {}: {} x {} samples is outside 2..{}; using {} x {}", gameObject().path(),
                  columns, rows, kMaxSamples, c, r);
    cell_ = std::isfinite(cellSize) && cellSize > 0.001f ? cellSize : 0.25f;
    // Written as a negation so that NaN bounds fail too. The public fields themselves are
    // corrected because later edits clamp against them, and std::clamp needs its bounds in order.
    if (!(lowest <= highest) || !std::isfinite(lowest) || !std::isfinite(highest)) {
        lowest = -4;
        highest = 4;
    }
    columns_ = c;
    rows_ = r;
    const float flat = std::clamp(std::isfinite(baseHeight) ? baseHeight : 0.0f, lowest, highest);
    heights_.assign(static_cast<std::size_t>(c) * static_cast<std::size_t>(r), flat);
    if (std::isfinite(skirt) && skirt > 0 && std::isfinite(edgeHeight)) {
        const float edge = std::clamp(edgeHeight, lowest, highest);
        for (int j = 0; j < r; ++j)
            for (int i = 0; i < c; ++i) {
                // Number of samples to the nearest edge, 0 on the edge itself.
                const int in = std::min({i, j, c - 1 - i, r - 1 - j});
                // Rises from 0 at the edge to 1 at skirt distance: with cells of 0.25 and a skirt
                // of 1, the first five samples give 0, 0.25, 0.5, 0.75 and 1.
                const float t = std::min(static_cast<float>(in) * cell_ / skirt, 1.0f);
                heights_[Index(i, j)] = edge + (flat - edge) * t;
            }
    }
    // Copied after the skirt is shaped, so VolumeAdded starts at zero.
    fresh_ = heights_;
    // The whole grid counts as changed, while the fresh slopes aren't queued for sliding.
    changed_ = {0, 0, c - 1, r - 1};
    unsettled_ = {};
    ++revision_;
}

namespace {
void Grow(HeightField::Region& r, int i, int j) {
    // An empty region has no corners worth comparing, so the first sample becomes the whole box.
    // Bounds are inclusive: (3, 4) followed by (1, 6) gives columns 1 to 3 and rows 4 to 6.
    if (r.empty()) {
        r = {i, j, i, j};
        return;
    }
    r.i0 = std::min(r.i0, i);
    r.j0 = std::min(r.j0, j);
    r.i1 = std::max(r.i1, i);
    r.j1 = std::max(r.j1, j);
}
}  // namespace

// The two regions are kept apart because Settle clears only unsettled_. The revision counts
// touched samples, so one edit may raise it many times.
void HeightField::Touch(int i, int j) {
    Grow(changed_, i, j);
    Grow(unsettled_, i, j);
    ++revision_;
}

void HeightField::SetHeight(int i, int j, float h) {
    // NaN has to be turned away here, because std::clamp would let it through.
    if (!Inside(i, j) || !std::isfinite(h)) return;
    heights_[Index(i, j)] = std::clamp(h, lowest, highest);
    Touch(i, j);
}

std::optional<float> HeightField::SurfaceAt(float x, float z) const {
    if (!ready()) return std::nullopt;
    const float u = x / cell_, v = z / cell_;
    // The negated test also rejects NaN, which fails every comparison.
    if (!(u >= 0 && v >= 0 && u <= static_cast<float>(columns_ - 1) && v <= static_cast<float>(rows_ - 1)))
        return std::nullopt;
    // On the far edge u equals columns_ - 1; stepping back one square keeps i + 1 in the grid and
    // makes fu 1.
    const int i = std::min(static_cast<int>(u), columns_ - 2);
    const int j = std::min(static_cast<int>(v), rows_ - 2);
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
    const float h00 = Height(i, j), h10 = Height(i + 1, j), h01 = Height(i, j + 1), h11 = Height(i + 1, j + 1);
    // The square's two triangles meet on the line from (i + 1, j) to (i, j + 1).
    if (fu + fv <= 1) return h00 + fu * (h10 - h00) + fv * (h01 - h00);
    // The far triangle is measured from its own corner h11. With heights 0, 1, 1 and 4 for h00,
    // h10, h01 and h11, the point (0.75, 0.75) gives 4 - 0.75 - 0.75 = 2.5.
    return h11 + (1 - fu) * (h01 - h11) + (1 - fv) * (h10 - h11);
}

Vec3 HeightField::NormalAt(int i, int j) const {
    // Inside, the slope spans two cells; on an edge the missing neighbour is replaced by the
    // sample itself and the span is one cell, which the divisor follows.
    const int il = std::max(i - 1, 0), ir = std::min(i + 1, columns_ - 1);
    const int jl = std::max(j - 1, 0), jr = std::min(j + 1, rows_ - 1);
    const float dx = (Height(ir, j) - Height(il, j)) / (static_cast<float>(ir - il) * cell_);
    const float dz = (Height(i, jr) - Height(i, jl)) / (static_cast<float>(jr - jl) * cell_);
    return Vec3{-dx, 1, -dz}.normalized();
}

// The result is signed: ground below the level counts as negative volume.
double HeightField::VolumeAbove(float level) const {
    return Weighted(heights_, level);
}

double HeightField::VolumeAdded() const {
    // Measured against the shape Reset left, so it is negative when more was removed than added.
    return Weighted(heights_, 0) - Weighted(fresh_, 0);
}

double HeightField::Weighted(const std::vector<float>& h, float level) const {
    // Each sample's share of the triangles round it: a corner of the grid is in one or two, an edge in
    // three, the inside in six, each of area cell² / 2 split three ways.
    double sum = 0;
    for (int j = 0; j < rows_; ++j) {
        for (int i = 0; i < columns_; ++i) {
            int triangles = 6;
            const bool edgeI = i == 0 || i == columns_ - 1, edgeJ = j == 0 || j == rows_ - 1;
            // Corners on a square's dividing line belong to both its triangles, the other two to
            // one.
            if (edgeI && edgeJ)
                triangles = (i == 0) == (j == 0) ? 1 : 2;  // the split runs through two opposite corners
            else if (edgeI || edgeJ)
                triangles = 3;
            sum += static_cast<double>(h[Index(i, j)] - level) * triangles;
        }
    }
    // Half a cell's area split three ways gives the 6. An inside sample therefore stands for
    // exactly one cell's area, and a 3 x 3 grid sums to 1 + 1 + 2 + 2 + 4 * 3 + 6 = 24, or four
    // cells.
    return sum * static_cast<double>(cell_) * cell_ / 6.0;
}

// Returns the volume really taken, which falls short when the ground in reach is down to the
// floor. Callers should carry on with that number rather than the one they asked for.
double HeightField::Dig(float x, float z, float radius, double volume, float floor) {
    if (!ready() || !(volume > 0) || !std::isfinite(x) || !std::isfinite(z)) return 0;
    const double area = static_cast<double>(cell_) * cell_;
    floor = std::max(floor, lowest);
    double taken = 0;
    // At least one and a half cells, so that a small tool between samples still reaches some.
    float r = std::max(radius, cell_ * 1.5f);
    // A bowl deepest in the middle; where it reaches its floor the rest comes from a wider one.
    for (int widen = 0; widen < 6 && taken < volume * 0.999999; ++widen, r *= 1.5f) {
        // The range stops short of the edge samples, which stand for less than a full cell and
        // would upset the height times area sums below.
        const int i0 = std::max(1, static_cast<int>(std::floor((x - r) / cell_)));
        const int i1 = std::min(columns_ - 2, static_cast<int>(std::ceil((x + r) / cell_)));
        const int j0 = std::max(1, static_cast<int>(std::floor((z - r) / cell_)));
        const int j1 = std::min(rows_ - 2, static_cast<int>(std::ceil((z + r) / cell_)));
        for (int pass = 0; pass < 4 && taken < volume * 0.999999; ++pass) {
            double weights = 0;
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const float dx = static_cast<float>(i) * cell_ - x, dz = static_cast<float>(j) * cell_ - z;
                    // 1 in the middle, 0.75 at half the radius and 0 at the rim.
                    const float w = 1 - (dx * dx + dz * dz) / (r * r);
                    if (w > 0 && Height(i, j) > floor) weights += w;
                }
            // Everything under this bowl is at the floor, so further passes are useless and a
            // wider bowl is tried.
            if (weights <= 0) break;
            // Scales the bowl to hold just what is still missing: 1 unit of volume, a cell area of
            // 0.25 and weights summing to 4 give k = 1, the drop in the middle.
            const double k = (volume - taken) / (area * weights);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const float dx = static_cast<float>(i) * cell_ - x, dz = static_cast<float>(j) * cell_ - z;
                    const float w = 1 - (dx * dx + dz * dz) / (r * r);
                    const float h = Height(i, j);
                    if (w <= 0 || h <= floor) continue;
                    // A sample stops at the floor; what it couldn't give is spread over the others
                    // in the next pass.
                    const auto down = static_cast<float>(std::min(k * w, static_cast<double>(h - floor)));
                    heights_[Index(i, j)] = h - down;
                    // Counts the height as stored, after rounding to float, so the total agrees
                    // with the grid.
                    taken += static_cast<double>(h - heights_[Index(i, j)]) * area;
                    Touch(i, j);
                }
        }
    }
    return taken;
}

// The counterpart of Dig, but it raises a flat disc evenly instead of shaping a bowl. It returns
// the volume placed, which is less than asked when the samples in reach are full.
double HeightField::Deposit(float x, float z, float radius, double volume) {
    if (!ready() || !(volume > 0) || !std::isfinite(x) || !std::isfinite(z)) return 0;
    const double area = static_cast<double>(cell_) * cell_;
    // Onto the nearest inside sample at least, wherever the throw lands.
    x = std::clamp(x, cell_, static_cast<float>(columns_ - 2) * cell_);
    z = std::clamp(z, cell_, static_cast<float>(rows_ - 2) * cell_);
    double placed = 0;
    // The nearest sample can be up to about 0.71 cells away, half a square's diagonal, so 0.75 is
    // enough to catch one.
    float r = std::max(radius, cell_ * 0.75f);
    // Where the disc reaches the top bound, the rest goes on a wider one.
    for (int widen = 0; widen < 8 && placed < volume * 0.999999; ++widen, r *= 1.5f) {
        const int i0 = std::max(1, static_cast<int>(std::floor((x - r) / cell_)));
        const int i1 = std::min(columns_ - 2, static_cast<int>(std::ceil((x + r) / cell_)));
        const int j0 = std::max(1, static_cast<int>(std::floor((z - r) / cell_)));
        const int j1 = std::min(rows_ - 2, static_cast<int>(std::ceil((z + r) / cell_)));
        for (int pass = 0; pass < 4 && placed < volume * 0.999999; ++pass) {
            int n = 0;
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const float dx = static_cast<float>(i) * cell_ - x, dz = static_cast<float>(j) * cell_ - z;
                    if (dx * dx + dz * dz <= r * r && Height(i, j) < highest) ++n;
                }
            if (n == 0) break;
            // Shared equally: 0.5 of volume over 4 samples of area 0.25 raises each by 0.5.
            // Samples capped at the top leave a remainder for the next pass.
            const double up = (volume - placed) / (area * n);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    const float dx = static_cast<float>(i) * cell_ - x, dz = static_cast<float>(j) * cell_ - z;
                    const float h = Height(i, j);
                    if (dx * dx + dz * dz > r * r || h >= highest) continue;
                    heights_[Index(i, j)] = std::min(static_cast<float>(h + up), highest);
                    placed += static_cast<double>(heights_[Index(i, j)] - h) * area;
                    Touch(i, j);
                }
        }
    }
    return placed;
}

// Does one pass and returns the largest height moved; 0 means that nothing slid.
float HeightField::Settle(float reposeDeg) {
    if (!ready() || unsettled_.empty()) return 0;
    // Greatest height difference allowed between direct neighbours: 45 degrees with cells of 0.25
    // allows 0.25. The clamp keeps the angle away from 90, where the tangent blows up.
    const float straight = std::tan(std::clamp(reposeDeg, 1.0f, 89.0f) * kDeg2Rad) * cell_;
    const float diagonal = straight * std::sqrt(2.0f);
    // What changed and one sample round it; what this pass moves is looked at again in the next.
    const int i0 = std::max(1, unsettled_.i0 - 1), i1 = std::min(columns_ - 2, unsettled_.i1 + 1);
    const int j0 = std::max(1, unsettled_.j0 - 1), j1 = std::min(rows_ - 2, unsettled_.j1 + 1);
    // Cleared before the sliding starts, because Touch gathers the region for the next pass in it.
    unsettled_ = {};
    float moved = 0;
    // Rounding leaves slopes a hair over the limit; those are settled.
    constexpr float kSlack = 1e-5f;
    auto slide = [&](int ia, int ja, int ib, int jb, float limit) {
        float& a = heights_[Index(ia, ja)];
        float& b = heights_[Index(ib, jb)];
        const float diff = a - b;
        if (std::fabs(diff) <= limit + kSlack) return;
        // Each side takes half the excess: heights 2 and 1 with a limit of 0.5 become 1.75 and
        // 1.25. The sum is kept, and so is the volume. Both heights move towards each other, so
        // neither can leave the bounds.
        const float m = (std::fabs(diff) - limit) * 0.5f * (diff > 0 ? 1.0f : -1.0f);
        a -= m;
        b += m;
        moved = std::max(moved, std::fabs(m));
        Touch(ia, ja);
        Touch(ib, jb);
    };
    // Every pair of inside neighbours in the region once: along x, along z and both diagonals.
    for (int j = std::max(1, j0 - 1); j <= j1; ++j) {
        // A pair is handled from one of its two samples only, so the loop starts a row and a
        // column early. It also runs a column past the region, for diagonals that lead back into
        // it.
        for (int i = std::max(1, i0 - 1); i <= i1 + 1 && i < columns_ - 1; ++i) {
            if (i + 1 < columns_ - 1) slide(i, j, i + 1, j, straight);
            if (j + 1 < rows_ - 1) {
                slide(i, j, i, j + 1, straight);
                if (i + 1 < columns_ - 1) slide(i, j, i + 1, j + 1, diagonal);
                if (i - 1 > 0) slide(i, j, i - 1, j + 1, diagonal);
            }
        }
    }
    return moved;
}

// Lists the settings only; the heights and later edits aren't among the registered fields.
REGISTER_COMPONENT(HeightField, columns, rows, cellSize, baseHeight, edgeHeight, skirt, lowest, highest);

}  // namespace gw
